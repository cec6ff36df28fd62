#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Color.h"

namespace engine {

class Engine;

// Frames per second from the wall-clock moments frames were drawn, smoothed over about ten
// frames. Headless runs step the game clock by a fixed amount however long a frame really takes,
// so the game's delta time cannot tell how fast frames are produced.
class FrameRateMeter {
public:
    // A frame was drawn at `seconds` on a monotonic clock.
    void Tick(double seconds);
    // 0 until two frames have been seen.
    double framesPerSecond() const { return smoothedFrame_ > 0 ? 1.0 / smoothedFrame_ : 0.0; }
    double frameMilliseconds() const { return smoothedFrame_ * 1000.0; }

private:
    double last_ = -1;
    double smoothedFrame_ = 0;
};

// The F3 overlay: the measured frames per second and the time of each phase of the last frame, drawn over
// everything with a small built-in pixel font.
class DebugOverlay {
public:
    static void Install(Engine& engine);
    static void Toggle();
    static void SetVisible(bool visible);
    static bool visible();
    // The meter the overlay shows; it ticks on every drawn frame, shown or not.
    static const FrameRateMeter& frameRate();
    // More lines under the phases (the connection's figures), separated by '\n', asked for each
    // drawn frame while shown; its owner formats them into storage of its own. Empty: no line. An
    // empty function removes it.
    static void SetExtraLine(std::function<std::string_view()> line);

    // Draws text at output pixel (x, y) (top-left), each font pixel `scale` output pixels wide.
    // Knows digits, letters (upper case), space, '.', ':', '-', '%', '(' and ')'.
    static void DrawText(std::string_view text, float x, float y, float scale, const Color& color);
};

}  // namespace engine
