/*
 * Sends each log line to stderr, an open file and the registered capture buffers. Write holds the
 * sinks mutex for the whole round, so lines from different threads reach the sinks in one order. A
 * capture guards its own lines with a second mutex, taken while Write already holds the first;
 * taking them the other way round could deadlock.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {

struct Sinks {
    std::mutex mutex;
    bool toStderr = true;
    FILE* file = nullptr;
    std::vector<LogCapture*> captures;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

}  // namespace

void Log::Write(Level level, std::string_view line) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    const char* prefix = level == Level::Error     ? "error: "
                         : level == Level::Warning ? "warning: "
                         : level == Level::Debug   ? "debug: "
                                                   : "";
    // The precision argument bounds the print, because a string_view need not end in a null
    // character.
    if (s.toStderr && level != Level::Debug)
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
        // Flushed after each line, so a later crash of the process does not lose it in the stream
        // buffer.
        std::fflush(s.file);
    }
    // Captures get the bare line without its level prefix, debug lines included.
    for (LogCapture* c : s.captures)
        c->Add(line);
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(sinks().mutex);
    sinks().toStderr = enabled;
}

// The old file is closed first, so a failed open returns false and leaves no file sink at all.
bool Log::SetFile(const std::string& path) {
    Sinks& s = sinks();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

LogCapture::LogCapture() : state_(new State) {
    std::lock_guard lock(sinks().mutex);
    sinks().captures.push_back(this);
}

LogCapture::~LogCapture() {
    {
        // Unregistering waits for a Write in progress, so state_ is deleted only once no writer
        // can still reach this capture.
        std::lock_guard lock(sinks().mutex);
        auto& c = sinks().captures;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    delete state_;
}

void LogCapture::Add(std::string_view line) {
    std::lock_guard lock(state_->mutex);
    state_->lines.emplace_back(line);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts matching lines, not occurrences: "a b a" counts once for "a". An empty fragment matches
// every line.
size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<size_t>(
        std::count_if(state_->lines.begin(), state_->lines.end(),
                      [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
