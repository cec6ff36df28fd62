#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace tessera {

// The text of the chat log: lines are only ever appended, each after a line
// break (so the first line of an empty log starts with one), and only the
// newest kMaxLines are kept, so a long session's log costs the same to keep
// and to draw as a short one's. A line is one appended text, whatever breaks
// it holds itself.
class ChatLog {
public:
    static constexpr size_t kMaxLines = 200;

    void Append(const std::string& line);
    void Clear();
    // Starts again from a text set elsewhere, kept as one line.
    void Adopt(const std::string& text);

    const std::string& text() const { return text_; }
    size_t lineCount() const { return lengths_.size(); }

private:
    std::string text_;
    // Each kept line's length in text_, its leading break included; they sum
    // to text_.size().
    std::deque<size_t> lengths_;
};

}  // namespace tessera
