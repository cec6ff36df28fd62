#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/MainThreadAction.h"

namespace tessera {

// A bad network on purpose, for trying the game as a far-away player would:
// what the client receives waits `latency` ± `jitter` milliseconds before it is
// dispatched (the stream keeps its order; datagrams may overtake each other),
// and `loss` percent of the datagrams either way are dropped. Off by default.
struct NetSimSettings {
    int latencyMs = 0;
    int jitterMs = 0;
    double lossPercent = 0;

    bool Active() const { return latencyMs > 0 || jitterMs > 0 || lossPercent > 0; }
    // "latency=80,jitter=20,loss=2" (any subset, any order); an error text for
    // anything else: unknown keys, negative or non-numeric values, loss above 100.
    static std::optional<NetSimSettings> Parse(std::string_view spec, std::string* error = nullptr);
    std::string Describe() const;
};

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
