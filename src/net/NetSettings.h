#pragma once

#include <string>

namespace tessera {

// Where the game server is. The app fills it from --server / --port.
struct NetSettings {
    // A numeric IPv4 address: the datagram endpoint is parsed from it.
    std::string server = "127.0.0.1";
    int port = 26950;
    // Messages come from a recording being replayed: no socket is opened and
    // no connection check runs, so nothing tears the replayed session down.
    bool replay = false;

    // True when `server` is a numeric IPv4 address and `port` is 1 to 65535.
    bool Valid() const;
};

}  // namespace tessera
