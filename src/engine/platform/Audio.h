#pragma once

namespace engine {

// The sound output. With no audio device (or when asked to be silent, as headless runs are) it
// keeps working without making sound: sources still play for their clip's length.
class Audio {
public:
    // Opens the mixer with enough channels for many sources at once; false means silent.
    static bool Open(bool silent);
    static void Close();
    static bool silent();
    static int channelCount();
    // Sources playing right now.
    static int playingCount();
};

}  // namespace engine
