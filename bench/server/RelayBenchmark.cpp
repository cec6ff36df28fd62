// Load run: bots in one world (or spread over several) moving at a fixed rate over loopback, against the
// real server in this process. Reports relay latency (movement sent to the
// position seen by another bot), messages per second and the CPU spent by the
// server's threads apart from the bots' threads, beside a loopback UDP echo
// measured in the same run, and the positions delivered, superseded by a newer
// one of the same player and lost. Each load runs with relays sent on the game
// thread itself (relay_threads 0) and handed to relay sender threads.

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/udp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/net/NetServer.h"
#include "tools/bot/LoadRun.h"

namespace {

using namespace tessera::server;

// The bots' receiving threads; each serves a share of the bots' sockets.
constexpr int kBotThreads = 6;

// CPU seconds of this process's threads, split by thread name: the server's
// threads are named "tessera-game" and "tessera-relay"; all others (the bot
// sending loop and the bots' receiving threads) count as the bots' load.
struct CpuSplit {
    double server = 0.0;
    double relay = 0.0;  // part of `server`
    double bots = 0.0;
};

CpuSplit ReadCpuSplit() {
    CpuSplit split;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream file(entry.path() / "stat");
        std::string line;
        std::getline(file, line);
        size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double utime = 0.0, stime = 0.0;
        // Fields after the name: state is field 3; utime and stime are 14 and 15.
        for (int index = 3; index <= 15 && rest >> field; ++index) {
            if (index == 14) utime = std::stod(field);
            if (index == 15) stime = std::stod(field);
        }
        double seconds = (utime + stime) / tick;
        if (name.starts_with("tessera-relay")) {
            split.relay += seconds;
            split.server += seconds;
        } else if (name.starts_with("tessera-game")) {
            split.server += seconds;
        } else {
            split.bots += seconds;
        }
    }
    return split;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_UdpEchoBaseline(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state)
        times = tessera::bot::UdpEchoBaseline(5000);
    state.counters["p50_ms"] = Percentile(times, 0.5) * 1000.0;
    state.counters["p99_ms"] = Percentile(times, 0.99) * 1000.0;
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the kernel itself can do on loopback, with no game and no bots: one
// thread fans 20-byte datagrams (a position's size) out to 200 sockets from
// one socket for a second, every round a datagram from each of 199 others to
// each receiver, grouped by receiver as the server sends them; six threads
// drain the receivers with recvmmsg. segmented 0 sends one message per
// datagram in sendmmsg batches of 256; 1 sends each receiver's run as
// segmented sends of 64. gro 1 lets the receivers take a segmented send
// whole, as the bots' coalesced receive does. sent_per_cpu_s is the ceiling
// of one core: datagrams the sending thread got through per second of its CPU.
void BM_RawLoopbackFanout(benchmark::State& state) {
    const bool segmented = state.range(0) != 0;
    const bool gro = state.range(1) != 0;
    constexpr int kReceivers = 200, kThreads = 6;
    constexpr size_t kSize = 20, kSegments = 64, kBatch = 256;
    auto loopback = [] {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    };
    std::vector<int> receivers;
    std::vector<sockaddr_in> addresses;
    for (int i = 0; i < kReceivers; ++i) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = loopback();
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        int buffer = 1 << 20, on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        if (gro) ::setsockopt(fd, SOL_UDP, UDP_GRO, &on, sizeof on);
        receivers.push_back(fd);
        addresses.push_back(a);
    }
    int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from = loopback();
    ::bind(sender, reinterpret_cast<sockaddr*>(&from), sizeof from);

    std::atomic<bool> stop = false;
    std::atomic<uint64_t> received = 0;
    std::vector<std::thread> drains;
    for (int t = 0; t < kThreads; ++t) {
        drains.emplace_back([&, t] {
            constexpr size_t kSlots = 32, kSlot = 4096;
            std::vector<char> buffer(kSlots * kSlot);
            std::array<mmsghdr, kSlots> headers{};
            std::array<iovec, kSlots> vectors{};
            std::array<std::array<char, CMSG_SPACE(sizeof(int))>, kSlots> controls{};
            std::vector<pollfd> polls;
            for (int i = t; i < kReceivers; i += kThreads)
                polls.push_back(pollfd{receivers[static_cast<size_t>(i)], POLLIN, 0});
            uint64_t count = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                if (::poll(polls.data(), polls.size(), 10) <= 0) continue;
                for (const pollfd& p : polls) {
                    if (!(p.revents & POLLIN)) continue;
                    for (size_t i = 0; i < kSlots; ++i) {
                        vectors[i] = iovec{buffer.data() + i * kSlot, kSlot};
                        headers[i].msg_hdr = msghdr{};
                        headers[i].msg_hdr.msg_iov = &vectors[i];
                        headers[i].msg_hdr.msg_iovlen = 1;
                        headers[i].msg_hdr.msg_control = controls[i].data();
                        headers[i].msg_hdr.msg_controllen = controls[i].size();
                    }
                    int got = ::recvmmsg(p.fd, headers.data(), kSlots, MSG_DONTWAIT, nullptr);
                    for (int i = 0; i < got; ++i) {
                        msghdr& h = headers[static_cast<size_t>(i)].msg_hdr;
                        size_t n = headers[static_cast<size_t>(i)].msg_len, segment = n;
                        for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
                            int size = 0;
                            if (c->cmsg_level != SOL_UDP || c->cmsg_type != UDP_GRO) continue;
                            std::memcpy(&size, CMSG_DATA(c), sizeof size);
                            if (size > 0) segment = static_cast<size_t>(size);
                        }
                        count += segment > 0 ? (n + segment - 1) / segment : 1;
                    }
                }
            }
            received += count;
        });
    }

    std::array<char, kSize> payload{};
    std::vector<mmsghdr> headers(kBatch);
    std::vector<iovec> vectors(kBatch * kSegments, iovec{payload.data(), kSize});
    std::vector<std::array<char, CMSG_SPACE(sizeof(uint16_t))>> controls(kBatch);
    uint64_t sent = 0;
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        // Per receiver, the datagrams of one round: from each of the others.
        const size_t perReceiver = kReceivers - 1;
        size_t count = 0;
        auto flush = [&] {
            size_t done = 0;
            while (done < count) {
                int n = ::sendmmsg(sender, headers.data() + done, static_cast<unsigned>(count - done), 0);
                if (n <= 0) break;
                for (size_t i = done; i < done + static_cast<size_t>(n); ++i)
                    sent += headers[i].msg_hdr.msg_iovlen;
                done += static_cast<size_t>(n);
            }
            count = 0;
        };
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
            for (size_t r = 0; r < addresses.size(); ++r) {
                for (size_t at = 0; at < perReceiver;) {
                    const size_t run = segmented ? std::min(kSegments, perReceiver - at) : 1;
                    msghdr& h = headers[count].msg_hdr;
                    h = msghdr{};
                    h.msg_name = &addresses[r];
                    h.msg_namelen = sizeof(sockaddr_in);
                    h.msg_iov = &vectors[count * kSegments];
                    h.msg_iovlen = run;
                    if (run > 1) {
                        h.msg_control = controls[count].data();
                        h.msg_controllen = controls[count].size();
                        cmsghdr* c = CMSG_FIRSTHDR(&h);
                        c->cmsg_level = SOL_UDP;
                        c->cmsg_type = UDP_SEGMENT;
                        c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
                        const uint16_t size = kSize;
                        std::memcpy(CMSG_DATA(c), &size, sizeof size);
                    }
                    at += run;
                    if (++count == kBatch) flush();
                }
            }
            flush();
        }
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = ThreadCpuSeconds() - cpu0;
    }
    // Let the receivers empty their queues before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    for (auto& t : drains)
        t.join();
    for (int fd : receivers)
        ::close(fd);
    ::close(sender);
    state.counters["sent_per_s"] = static_cast<double>(sent) / wall;
    state.counters["sent_per_cpu_s"] = cpu > 0 ? static_cast<double>(sent) / cpu : 0.0;
    state.counters["received_pct"] =
        sent > 0 ? 100.0 * static_cast<double>(received) / static_cast<double>(sent) : 0.0;
    state.counters["sender_cpu_pct"] = wall > 0 ? 100.0 * cpu / wall : 0.0;
}

void BM_RelayLoad(benchmark::State& state) {
    const int bots = static_cast<int>(state.range(0));
    const double hz = static_cast<double>(state.range(1));
    const int worlds = static_cast<int>(state.range(2));
    const int relayThreads = static_cast<int>(state.range(3));
    const bool coalescedReceive = state.range(4) != 0;
    auto dir = std::filesystem::temp_directory_path() / ("tessera-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_SERVER_FIXTURES) + "/items.json");
    tessera::bot::LoadReport report;
    CpuSplit cpu;
    double relayed = 0.0, dropped = 0.0, superseded = 0.0;
    std::vector<double> baseline = tessera::bot::UdpEchoBaseline(5000);
    for (auto _ : state) {
        Store store(dir.string());
        NetConfig netConfig;
        netConfig.bindAddress = "127.0.0.1";
        netConfig.port = 0;
        netConfig.relayThreads = relayThreads;
        NetServer net(netConfig);
        GameConfig config;
        config.hashCost = PasswordHash::Cost::Minimum;
        GameServer game(config, catalog, store, net);
        net.Attach(game);
        std::thread serverThread([&net] {
            ::pthread_setname_np(::pthread_self(), "tessera-game");
            net.Run();
        });

        tessera::bot::LoadOptions options;
        options.port = net.Port();
        options.count = bots;
        options.world = "LOAD";
        options.worlds = worlds;
        options.coalescedReceive = coalescedReceive;
        options.seconds = 5.0;
        options.moveHz = hz;
        options.quiet = true;
        options.ioThreads = kBotThreads;
        // Logins and joins happen before the walk; only the walk is measured.
        CpuSplit cpuStart, cpuEnd;
        uint64_t relayedStart = 0, relayedEnd = 0, droppedStart = 0, droppedEnd = 0;
        uint64_t supersededStart = 0, supersededEnd = 0;
        options.onWalkStart = [&] {
            cpuStart = ReadCpuSplit();
            relayedStart = net.RelayedDatagrams();
            droppedStart = net.DroppedDatagrams();
            supersededStart = net.SupersededDatagrams();
        };
        options.onWalkEnd = [&] {
            cpuEnd = ReadCpuSplit();
            relayedEnd = net.RelayedDatagrams();
            droppedEnd = net.DroppedDatagrams();
            supersededEnd = net.SupersededDatagrams();
        };
        report = tessera::bot::RunLoad(options);
        relayed = static_cast<double>(relayedEnd - relayedStart);
        dropped = static_cast<double>(droppedEnd - droppedStart);
        superseded = static_cast<double>(supersededEnd - supersededStart);
        cpu.server = cpuEnd.server - cpuStart.server;
        cpu.relay = cpuEnd.relay - cpuStart.relay;
        cpu.bots = cpuEnd.bots - cpuStart.bots;
        net.Stop();
        serverThread.join();
    }
    std::filesystem::remove_all(dir);
    double p50 = report.Percentile(0.5), p99 = report.Percentile(0.99);
    double echo50 = Percentile(baseline, 0.5), echo99 = Percentile(baseline, 0.99);
    state.counters["bots_joined"] = report.joined;
    state.counters["relay_p50_ms"] = p50 * 1000.0;
    state.counters["relay_p99_ms"] = p99 * 1000.0;
    state.counters["echo_p50_ms"] = echo50 * 1000.0;
    state.counters["echo_p99_ms"] = echo99 * 1000.0;
    state.counters["p50_vs_echo"] = echo50 > 0 ? p50 / echo50 : 0.0;
    state.counters["sent_per_s"] = static_cast<double>(report.sent) / report.seconds;
    state.counters["received_per_s"] = static_cast<double>(report.received) / report.seconds;
    const double perWorld = static_cast<double>(bots) / worlds;
    state.counters["expected_per_s"] = hz * bots * (perWorld - 1);
    // Positions that arrived out of those the relay owed: every movement sent
    // goes to the other bots.
    double moves =
        static_cast<double>(report.sentByID[static_cast<int>(tessera::ClientPackets::playerMovement)]);
    double positions =
        static_cast<double>(report.receivedByID[static_cast<int>(tessera::ServerPackets::playerPosition)]);
    state.counters["received_pct"] =
        moves > 0 && perWorld > 1 ? 100.0 * positions / (moves * (perWorld - 1)) : 0.0;
    // Of the positions owed: those that arrived, those a newer position of
    // the same player replaced while the receiver's queue was behind (state,
    // so not lost), and the rest, lost on the way.
    const double owed = static_cast<double>(report.positionsExpected);
    const double delivered = static_cast<double>(report.relayLatencies.size());
    state.counters["delivered_pct"] = owed > 0 ? 100.0 * delivered / owed : 0.0;
    state.counters["superseded_pct"] = owed > 0 ? 100.0 * superseded / owed : 0.0;
    state.counters["lost_pct"] = owed > 0 ? 100.0 * std::max(0.0, owed - delivered - superseded) / owed : 0.0;
    double seconds = report.seconds > 0 ? report.seconds : 1.0;
    // Handed to the kernel by the relay threads (0 when the game thread sends).
    state.counters["relayed_per_s"] = relayed / seconds;
    state.counters["relay_dropped_per_s"] = dropped / seconds;
    // Percent of one core; several threads may add up to more than 100.
    state.counters["server_cpu_pct"] = 100.0 * cpu.server / seconds;
    state.counters["relay_cpu_pct"] = 100.0 * cpu.relay / seconds;
    state.counters["bots_cpu_pct"] = 100.0 * cpu.bots / seconds;
}

BENCHMARK(BM_UdpEchoBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLoopbackFanout)
    ->ArgNames({"segmented", "gro"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The 200-bot run at 60 Hz asks for 200 x 199 x 60 = 2.4 million datagrams a
// second in one world, 200 x 19 x 60 = 228,000 in ten; the lower rates show
// where the fan-out saturates. relay_threads 0 is the default: the game thread
// sends a turn's relays together and merges a behind receiver's positions;
// above 0 relay threads send them in order. gro 1 has the bots take a
// segmented send whole (see BotClient::ReceiveCoalesced), so the kernel's
// splitting of it on loopback is not charged to the server's core.
BENCHMARK(BM_RelayLoad)
    ->ArgNames({"bots", "hz", "worlds", "relay_threads", "gro"})
    ->ArgsProduct({{20}, {60}, {1}, {0, 4}, {0}})
    ->ArgsProduct({{200}, {2}, {1}, {0, 4}, {0}})
    ->ArgsProduct({{200}, {60}, {1, 10}, {0, 4}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
