/*
 * Plays back timed input from a text script. Parse turns each line into an entry of a list sorted
 * by time, and Pump, called once per frame with the current time, queues the events of the entries
 * now due into Input. Releases and drags span frames, so they wait in lists of their own between
 * calls. Attach registers Pump as an event source, which makes its events take effect in the same
 * frame's BeginFrame.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
// Any whitespace separates words, including the carriage return of a Windows line ending.
std::vector<std::string> Split(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The whole word must be a number, so "1.5s" fails. The self-comparison rejects NaN, which would
// break the ordering by time.
bool ToDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out == out;
}

// Needs words i and i + 1; on failure out is left untouched.
bool ToPoint(const std::vector<std::string>& w, size_t i, Vector2& out) {
    double x = 0, y = 0;
    if (i + 1 >= w.size() || !ToDouble(w[i], x) || !ToDouble(w[i + 1], y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

InputEvent Event(InputEvent::Type type, Vector2 position = {}) {
    InputEvent e;
    e.type = type;
    e.position = position;
    return e;
}
}  // namespace

// False only when the file cannot be opened. Malformed lines still give true and are found in
// errors_.
bool InputScript::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Errorf("Could not read the input script {}", path);
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    Parse(buffer.str());
    return true;
}

// Returns the number of rejected lines; the good ones are kept regardless. Lines are added to
// those already loaded, so several texts can be combined.
int InputScript::Parse(std::string_view text) {
    int bad = 0;
    int number = 0;
    size_t pos = 0;
    // The last line sets pos to size + 1, which ends the loop even without a final newline.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        // A # cuts the line wherever it stands, even inside typed text or a quoted label.
        std::string_view content = raw.substr(0, raw.find('#'));
        auto w = Split(content);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const char* why) {
            errors_.push_back("input script line " + std::to_string(number) + ": " + why);
            Log::Warning(errors_.back());
            ++bad;
        };
        Line line;
        if (w.size() < 3 || w[0] != "at" || !ToDouble(w[1], line.time) || line.time < 0) {
            fail("expected 'at SECONDS ACTION'");
            continue;
        }
        const std::string& action = w[2];
        bool ok = true;
        // Each branch checks its word count too, so a known action with too few or too many words
        // ends in the final else and is reported.
        if (action == "key" && w.size() == 5) {
            auto key = ParseKeyCode(w[4]);
            ok = key.has_value() && (w[3] == "down" || w[3] == "up" || w[3] == "press");
            if (ok) {
                line.event.key = *key;
                // A press leaves the event type open; Pump makes both a down and an up event from
                // it.
                if (w[3] == "press") {
                    line.kind = Line::Kind::KeyPress;
                } else {
                    line.event.type = w[3] == "down" ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                }
            }
        } else if (action == "click" && w.size() == 5) {
            ok = ToPoint(w, 3, line.from);
            line.kind = Line::Kind::Click;
        } else if (action == "move" && w.size() == 5) {
            ok = ToPoint(w, 3, line.event.position);
            line.event.type = InputEvent::Type::PointerMove;
        } else if (action == "mouse" && w.size() == 6 && (w[3] == "down" || w[3] == "up")) {
            ok = ToPoint(w, 4, line.event.position);
            line.event.type = w[3] == "down" ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
        } else if (action == "drag" && (w.size() == 7 || w.size() == 8)) {
            line.kind = Line::Kind::Drag;
            // Seconds, used when the line gives no duration of its own.
            line.duration = 0.25;
            ok = ToPoint(w, 3, line.from) && ToPoint(w, 5, line.to) &&
                 (w.size() == 7 || (ToDouble(w[7], line.duration) && line.duration >= 0));
        } else if (action == "touch" && w.size() == 7 && (w[3] == "down" || w[3] == "move" || w[3] == "up")) {
            double finger = 0;
            ok = ToDouble(w[4], finger) && ToPoint(w, 5, line.event.position);
            line.event.fingerId = static_cast<int>(finger);
            line.event.type = w[3] == "down"   ? InputEvent::Type::TouchDown
                              : w[3] == "move" ? InputEvent::Type::TouchMove
                                               : InputEvent::Type::TouchUp;
        } else if (action == "type" && w.size() >= 4) {
            // The text is the rest of the line after "type ", spaces included.
            size_t at = content.find("type");
            // Only "at" and a number precede the action, so the first "type" found is the action
            // itself. One space after it is removed and further ones are kept: two spaces before
            // hi give " hi".
            std::string_view rest = content.substr(at + 4);
            if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r'))
                rest.remove_suffix(1);
            line.event.type = InputEvent::Type::Text;
            line.event.text = std::string(rest);
        } else if (action == "wheel" && w.size() == 4) {
            double notches = 0;
            ok = ToDouble(w[3], notches);
            line.event.type = InputEvent::Type::Wheel;
            line.event.wheel = static_cast<float>(notches);
        } else if (action == "click-name" && w.size() >= 4) {
            // The label is the rest of the line, in double quotes when it has spaces.
            std::string_view rest = content.substr(content.find("click-name") + 10);
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
                rest.remove_prefix(1);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t'))
                rest.remove_suffix(1);
            // Needs two characters, so a lone quote is not taken for a pair. An empty pair of
            // quotes leaves no label and is refused.
            if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
                rest = rest.substr(1, rest.size() - 2);
            line.kind = Line::Kind::ClickName;
            line.path = std::string(rest);
            ok = !line.path.empty();
        } else if (action == "ui-tree" && w.size() == 4) {
            line.kind = Line::Kind::UiTree;
            line.path = w[3];
        } else if (action == "screenshot" && w.size() == 4) {
            line.kind = Line::Kind::Screenshot;
            line.path = w[3];
        } else if (action == "quit" && w.size() == 3) {
            line.kind = Line::Kind::Quit;
        } else {
            ok = false;
        }
        if (!ok) {
            fail("unknown or malformed action");
            continue;
        }
        lines_.push_back(std::move(line));
    }
    // Sorts only the lines not yet run, so next_ stays valid when more text is parsed midway.
    // Being stable, it keeps lines with equal times in written order.
    std::stable_sort(lines_.begin() + static_cast<long>(next_), lines_.end(),
                     [](const Line& a, const Line& b) { return a.time < b.time; });
    return bad;
}

void InputScript::Pump(double now) {
    // Releases scheduled for "the next frame" go first, so a press and its release never share one.
    for (const InputEvent& e : nextFrame_)
        Input::QueueEvent(e);
    nextFrame_.clear();

    for (auto it = drags_.begin(); it != drags_.end();) {
        // A drag begun at 2.0 for 0.25 s is at t = 0.4 when now is 2.1, so x from 100 to 200 gives
        // 140. A zero duration finishes at the first Pump after the press.
        double t = it->duration > 0 ? (now - it->start) / it->duration : 1.0;
        if (t >= 1.0) {
            Input::QueueEvent(Event(InputEvent::Type::PointerMove, it->to));
            // The button is released one Pump after the final move, so the pointer spends a frame
            // at the end point while still held.
            nextFrame_.push_back(Event(InputEvent::Type::MouseUp, it->to));
            it = drags_.erase(it);
        } else {
            // Keeps the pointer at the start point if now is earlier than the drag's start.
            float k = static_cast<float>(std::max(0.0, t));
            Input::QueueEvent(Event(InputEvent::Type::PointerMove, it->from + (it->to - it->from) * k));
            ++it;
        }
    }

    // Runs every line that is due, so a long frame catches up on several at once. The small margin
    // lets a time that rounding left just short of the line still count.
    while (next_ < lines_.size() && lines_[next_].time <= now + 1e-9) {
        const Line& line = lines_[next_++];
        switch (line.kind) {
            case Line::Kind::Event:
                Input::QueueEvent(line.event);
                break;
            case Line::Kind::Click:
                Input::QueueEvent(Event(InputEvent::Type::PointerMove, line.from));
                Input::QueueEvent(Event(InputEvent::Type::MouseDown, line.from));
                nextFrame_.push_back(Event(InputEvent::Type::MouseUp, line.from));
                break;
            case Line::Kind::KeyPress: {
                InputEvent down = line.event;
                down.type = InputEvent::Type::KeyDown;
                InputEvent up = line.event;
                up.type = InputEvent::Type::KeyUp;
                Input::QueueEvent(down);
                nextFrame_.push_back(up);
                break;
            }
            case Line::Kind::Drag:
                Input::QueueEvent(Event(InputEvent::Type::PointerMove, line.from));
                Input::QueueEvent(Event(InputEvent::Type::MouseDown, line.from));
                // Timed from now rather than line.time, so a late frame does not shorten the drag.
                // Drags were advanced above, so its first move comes with the next Pump.
                drags_.push_back({line.from, line.to, now, line.duration});
                break;
            case Line::Kind::ClickName: {
                // The label is looked up when the line runs, so it may name an element that did
                // not exist at load time. Without a locate callback or a match, the click is
                // skipped with a warning and the script goes on.
                const std::optional<Vector2> at = locate ? locate(line.path) : std::nullopt;
                if (!at) {
                    Log::Warningf("input script at {}: no shown element called \"{}\"", line.time, line.path);
                    break;
                }
                Input::QueueEvent(Event(InputEvent::Type::PointerMove, *at));
                Input::QueueEvent(Event(InputEvent::Type::MouseDown, *at));
                nextFrame_.push_back(Event(InputEvent::Type::MouseUp, *at));
                break;
            }
            case Line::Kind::Screenshot:
                // Called at once, while events queued earlier in this same Pump are still waiting
                // to be applied.
                if (onScreenshot) onScreenshot(line.path);
                break;
            case Line::Kind::UiTree:
                if (onUiTree) onUiTree(line.path);
                break;
            case Line::Kind::Quit:
                if (onQuit) onQuit();
                break;
        }
    }
}

// Pending releases and running drags count as unfinished, so a script ending in a click is done
// only one Pump later. An empty script is finished from the start.
bool InputScript::finished() const {
    return next_ >= lines_.size() && nextFrame_.empty() && drags_.empty();
}

void InputScript::Attach() {
    // Id 0 means not attached, so a second call adds no second source. The source captures this,
    // so it must be detached before the script is destroyed.
    if (sourceId_ == 0) sourceId_ = Input::AddEventSource([this] { Pump(Time::unscaledTime); });
}

// Can be repeated, and may be called from a callback inside Pump, because Input puts off erasing a
// source while sources run.
void InputScript::Detach() {
    if (sourceId_ != 0) Input::RemoveEventSource(sourceId_);
    sourceId_ = 0;
}

}  // namespace engine
