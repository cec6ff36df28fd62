#pragma once

namespace engine {

// Turns the window system's events into input events for Input (positions in output pixels).
class SdlEventPump {
public:
    struct Result {
        bool quit = false;
        bool resized = false;
        bool focusLost = false;
    };
    // Drains the window system's queue. pixelScale converts window coordinates to output pixels
    // (above 1 on HiDPI screens); outputWidth/Height scale normalised touch positions.
    static Result Pump(float pixelScaleX, float pixelScaleY, int outputWidth, int outputHeight);
};

}  // namespace engine
