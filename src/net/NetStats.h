#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessera {

// The kernel's smoothed round trip of a connected stream socket, in microseconds; none when the
// socket is not an established stream or the system does not tell. Any thread.
std::optional<uint32_t> StreamRoundTripMicros(int socket);
// How many datagrams the kernel has dropped at this socket so far (a full receive buffer); none
// when the system does not tell. Any thread.
std::optional<uint32_t> ReceiveDropCount(int socket);

// What the client measures of its own connection, without asking the server: the stream's round
// trip and the share of incoming datagrams lost on this side (by the network simulation, by the
// kernel, or malformed). Datagrams lost on the way cannot be seen without changing what is sent.
// The network thread writes; any thread reads; everything is atomic, so the frame takes no lock.
class NetStats {
public:
    // Network thread: the latest round-trip sample; none while no stream is established.
    static void PublishRoundTrip(std::optional<uint32_t> micros);
    // Network thread: a datagram reached the transport (before any check or simulated loss).
    static void DatagramArrived();
    static void DatagramMalformed();
    // Network thread: datagrams the kernel dropped since the last sample.
    static void AddKernelDrops(uint64_t count);

    struct Figures {
        // Negative: unknown.
        int64_t roundTripMicros = -1;
        uint64_t arrived = 0, malformed = 0, kernelDropped = 0, simulationDropped = 0;

        // Lost among all that reached this host, in percent: the kernel's drops never reached the
        // transport, so they count in the whole as well.
        double LossPercent() const;
        double SimulationLossPercent() const;
    };
    // Counts since the program started; the simulation's drops come from its own counter.
    static Figures figures();

    // The overlay's text: the round trip and the loss, and while the network simulation is on, its
    // share of the loss and a second line with its settings. Formatted into storage of its own,
    // valid until the next call; main thread.
    static std::string_view OverlayLine();
};

}  // namespace tessera
