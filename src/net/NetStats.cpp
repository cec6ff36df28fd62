/*
 * Collects connection figures in process-wide atomics and formats them for the overlay. Two
 * functions query a socket through Linux socket options and return nothing elsewhere; the Publish
 * and Add calls store samples, and figures() gathers them with the simulation's own loss counter.
 * OverlayLine works from one such set of figures.
 */
#include "net/NetStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "net/NetSim.h"

#if defined(__linux__)
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace tessera {
namespace {

std::atomic<int64_t> roundTrip{-1};
std::atomic<uint64_t> arrived{0}, malformed{0}, kernelDropped{0};

// Capped at 100, since the counters are read one after another and a part can briefly run ahead of
// its whole. An empty whole gives 0.
double Percent(uint64_t part, uint64_t whole) {
    return whole ? 100.0 * static_cast<double>(std::min(part, whole)) / static_cast<double>(whole) : 0.0;
}

}  // namespace

std::optional<uint32_t> StreamRoundTripMicros(int socket) {
#if defined(__linux__) && defined(TCP_INFO)
    tcp_info info{};
    socklen_t length = sizeof info;
    if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return std::nullopt;
    // The kernel sets length to what it filled in; a shorter structure that ends before this field
    // counts as unknown.
    if (length < offsetof(tcp_info, tcpi_rtt) + sizeof info.tcpi_rtt) return std::nullopt;
    // Before the handshake ends, and after the stream closes, the figure means nothing.
    if (info.tcpi_state != TCP_ESTABLISHED) return std::nullopt;
    return info.tcpi_rtt;
#else
    (void)socket;
    return std::nullopt;
#endif
}

std::optional<uint32_t> ReceiveDropCount(int socket) {
#if defined(__linux__) && defined(SO_MEMINFO)
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof memory;
    if (getsockopt(socket, SOL_SOCKET, SO_MEMINFO, memory, &length) != 0) return std::nullopt;
    // The same check for the array: the drop count's slot must have been written.
    if (length < (SK_MEMINFO_DROPS + 1) * sizeof(uint32_t)) return std::nullopt;
    return memory[SK_MEMINFO_DROPS];
#else
    (void)socket;
    return std::nullopt;
#endif
}

void NetStats::PublishRoundTrip(std::optional<uint32_t> micros) {
    roundTrip = micros ? static_cast<int64_t>(*micros) : -1;
}
void NetStats::DatagramArrived() {
    ++arrived;
}
void NetStats::DatagramMalformed() {
    ++malformed;
}
void NetStats::AddKernelDrops(uint64_t count) {
    kernelDropped += count;
}

double NetStats::Figures::LossPercent() const {
    // With 95 arrived, 5 dropped by the kernel, 1 malformed and 4 dropped by the simulation, this
    // is 10 of 100, or 10%; the simulation's share is 4%.
    return Percent(simulationDropped + malformed + kernelDropped, arrived + kernelDropped);
}
double NetStats::Figures::SimulationLossPercent() const {
    return Percent(simulationDropped, arrived + kernelDropped);
}

// Each counter is loaded on its own, so the set is not a snapshot of a single instant.
NetStats::Figures NetStats::figures() {
    Figures f;
    f.roundTripMicros = roundTrip.load();
    f.arrived = arrived.load();
    f.malformed = malformed.load();
    f.kernelDropped = kernelDropped.load();
    f.simulationDropped = NetSim::counters().datagramsInLost;
    return f;
}

std::string_view NetStats::OverlayLine() {
    static char buffer[192];
    size_t used = 0;
    auto append = [&]<typename... Args>(fmt::format_string<Args...> format, Args&&... args) {
        const auto r =
            fmt::format_to_n(buffer + used, sizeof buffer - used, format, std::forward<Args>(args)...);
        // The reported size is the untruncated one; capping it keeps `used` within the buffer, and
        // text that does not fit is cut off.
        used += std::min(r.size, sizeof buffer - used);
    };
    const Figures f = figures();
    // 850 microseconds shows as 0.85 MS, 23400 as 23.4 MS.
    if (f.roundTripMicros < 0)
        append("RTT -- MS");
    else if (f.roundTripMicros < 1000)
        append("RTT {:.2f} MS", static_cast<double>(f.roundTripMicros) / 1000.0);  // a loopback or LAN peer
    else
        append("RTT {:.1f} MS", static_cast<double>(f.roundTripMicros) / 1000.0);
    append("  LOSS {:.1f}%", f.LossPercent());
    if (NetSim::active()) append(" (SIM {:.1f}%)\n{}", f.SimulationLossPercent(), NetSim::OverlayLine());
    return {buffer, used};
}

}  // namespace tessera
