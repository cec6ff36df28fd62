/*
 * Keeps the log as one string beside a queue of line lengths, so old lines can be cut from the
 * front without searching for breaks.
 */
#include "ui/ChatLog.h"

namespace tessera {

void ChatLog::Append(const std::string& line) {
    text_.reserve(text_.size() + line.size() + 1);
    text_ += '\n';
    text_ += line;
    lengths_.push_back(line.size() + 1);
    if (lengths_.size() <= kMaxLines) return;
    size_t drop = 0;
    while (lengths_.size() > kMaxLines) {
        drop += lengths_.front();
        lengths_.pop_front();
    }
    // One erase for all dropped lines shifts the remaining text only once.
    text_.erase(0, drop);
}

void ChatLog::Clear() {
    text_.clear();
    lengths_.clear();
}

void ChatLog::Adopt(const std::string& text) {
    Clear();
    if (text.empty()) return;
    text_ = text;
    lengths_.push_back(text.size());
}

}  // namespace tessera
