#pragma once

#include <string>

namespace engine {

// The sound output. With no audio device (or when asked to be silent, as headless runs are) it
// keeps working without making sound: sources still play for their clip's length. Open logs
// nothing; the game says once why it is silent.
class Audio {
public:
    // Opens the mixer with enough channels for many sources at once; false means silent.
    static bool Open(bool silent);
    static void Close();
    static bool silent();
    // Why the opened output is silent, for the one log line the game writes about it; empty with
    // sound and while the output is not open.
    static std::string silentReason();
    static int channelCount();
    // Sources playing right now.
    static int playingCount();
};

}  // namespace engine
