#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

// Plays a text file of timed input lines against the real input layer:
//   at 1.5 key down D          at 2 key up D          at 2.5 key press Space
//   at 2 click 640 360         at 3 drag 100 100 300 100 0.5
//   at 3 move 10 20            at 3 mouse down 10 20  at 3.2 mouse up 10 20
//   at 3 touch down 1 50 650   at 3 touch move 1 60 650   at 4 touch up 1 60 650
//   at 3 type HELLO WORLD      at 4 wheel 1           at 4 screenshot shots/world.png
//   at 5 click-name "Log In"   at 5 ui-tree shots/ui.json
//   at 9 quit
// click-name clicks the middle of the shown element of that name or button label (found through
// `locate` when the line fires; a line that finds nothing is reported and skipped); ui-tree writes
// the interface tree through `onUiTree`.
// Times are seconds since the run started; a line fires in the first frame at or after its time.
// Positions are output pixels from the top-left corner, as in a screenshot. A click or key press
// goes down in that frame and up in the next; a drag moves once per frame over its duration
// (default 0.25 s). '#' starts a comment. Bad lines are reported and skipped.
class InputScript {
public:
    struct Line {
        double time = 0;
        enum class Kind {
            Event,
            Click,
            ClickName,
            KeyPress,
            Drag,
            Screenshot,
            UiTree,
            Quit
        } kind = Kind::Event;
        InputEvent event;
        Vector2 from;
        Vector2 to;
        double duration = 0;
        std::string path;
    };

    bool LoadFile(const std::string& path);
    // Parses the whole text; returns the number of bad lines (each is also in errors()).
    int Parse(std::string_view text);
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<Line>& lines() const { return lines_; }

    std::function<void(const std::string& path)> onScreenshot;
    std::function<void()> onQuit;
    std::function<void(const std::string& path)> onUiTree;
    // Output pixel of the element to click for click-name, nothing when none is shown.
    std::function<std::optional<Vector2>(const std::string& label)> locate;

    // Queues everything due at `now` (seconds) into Input; call once per frame before Input's frame.
    void Pump(double now);
    bool finished() const;
    // Pumps on unscaled scene time at the start of every Input frame, until destroyed.
    void Attach();
    void Detach();

    InputScript() = default;
    ~InputScript() { Detach(); }
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

private:
    struct ActiveDrag {
        Vector2 from;
        Vector2 to;
        double start;
        double duration;
    };

    std::vector<Line> lines_;
    std::vector<std::string> errors_;
    size_t next_ = 0;
    std::vector<InputEvent> nextFrame_;
    std::vector<ActiveDrag> drags_;
    int sourceId_ = 0;
};

}  // namespace engine
