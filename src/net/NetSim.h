#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/MainThreadAction.h"
#include "protocol/NetSimSettings.h"

namespace tessera {

// The client's side of the simulation: what it receives waits the simulated
// delay before it is dispatched (the stream keeps its order; datagrams may
// overtake each other), and the loss applies to datagrams either way.
class NetSim {
public:
    // Installs the settings for every transport of this process (inactive
    // settings end the simulation). Main thread, before connecting.
    static void Configure(const NetSimSettings& settings);
    static const NetSimSettings& settings();
    static bool active();

    // Any thread. Hands a received message to the main-thread queue, at once
    // or after the simulated delay; `stream` messages leave in arrival order.
    static void Deliver(MainThreadAction action, bool stream);
    // Any thread: whether a datagram is lost, counted for the overlay.
    static bool DropIncomingDatagram();
    static bool DropOutgoingDatagram();

    struct Counters {
        uint64_t datagramsIn = 0, datagramsInLost = 0;
        uint64_t datagramsOut = 0, datagramsOutLost = 0;
    };
    static Counters counters();
    // The overlay's line: the simulated figures and the datagrams lost so far, in the overlay's
    // letters; empty while the simulation is off. Valid until the next call; main thread.
    static std::string_view OverlayLine();

    // Ends the delay thread, dispatching nothing more it holds. Tests and the end of the program.
    static void Stop();
};

}  // namespace tessera
