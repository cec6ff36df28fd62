// Memory of idle connections: opens many stream connections to the real
// server in this process, waits until each has had its welcome, and reports
// the heap the server holds per connection that then says nothing. The same
// run measures the heap of as many bare loopback socket pairs for comparison.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "server/game/GameServer.h"
#include "server/net/NetServer.h"
#include "server/store/Store.h"

namespace {

using namespace tessera::server;

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

int ConnectTo(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the welcome's length prefix and body have arrived.
bool ReadWelcome(int fd) {
    uint8_t buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    return n >= 8;
}

void BM_IdleConnectionHeap(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    const auto dir =
        std::filesystem::temp_directory_path() / ("tessera-bench-idle-" + std::to_string(::getpid()));
    ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_SERVER_FIXTURES) + "/items.json");
    double perConnection = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Store store(dir.string());
        NetConfig netConfig;
        netConfig.bindAddress = "127.0.0.1";
        netConfig.port = 0;
        netConfig.relayThreads = 0;
        // Every connection comes from one address here.
        netConfig.maxPerAddress = netConfig.maxUnloggedPerAddress = static_cast<size_t>(connections) + 1;
        NetServer net(netConfig);
        GameConfig config;
        config.hashCost = PasswordHash::Cost::Minimum;
        GameServer game(config, catalog, store, net);
        net.Attach(game);
        std::thread serverThread([&net] { net.Run(); });

        std::vector<int> fds;
        // One connection first, so that set-up done on the first accept is
        // not counted against the rest.
        fds.push_back(ConnectTo(net.Port()));
        ReadWelcome(fds.back());
        const size_t before = HeapInUse();
        for (int i = 0; i < connections; ++i) {
            int fd = ConnectTo(net.Port());
            if (fd < 0 || !ReadWelcome(fd)) {
                state.SkipWithError("connection refused");
                break;
            }
            fds.push_back(fd);
        }
        const size_t after = HeapInUse();
        perConnection = (static_cast<double>(after) - static_cast<double>(before)) / connections;
        for (int fd : fds)
            ::close(fd);
        net.Stop();
        serverThread.join();
    }
    std::filesystem::remove_all(dir);
    state.counters["heap_per_idle_connection_bytes"] = perConnection;
}
BENCHMARK(BM_IdleConnectionHeap)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same number of bare loopback connections, accepted by a
// plain listener, costs this much heap in this process.
void BM_BareConnectionHeap(benchmark::State& state) {
    const int connections = static_cast<int>(state.range(0));
    double perConnection = 0.0;
    for (auto _ : state) {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        ::listen(listener, 4096);
        socklen_t length = sizeof(at);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
        std::vector<int> fds;
        const size_t before = HeapInUse();
        for (int i = 0; i < connections; ++i) {
            fds.push_back(ConnectTo(ntohs(at.sin_port)));
            fds.push_back(::accept(listener, nullptr, nullptr));
        }
        const size_t after = HeapInUse();
        perConnection = (static_cast<double>(after) - static_cast<double>(before)) / connections;
        for (int fd : fds)
            ::close(fd);
        ::close(listener);
    }
    state.counters["heap_per_idle_connection_bytes"] = perConnection;
}
BENCHMARK(BM_BareConnectionHeap)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
