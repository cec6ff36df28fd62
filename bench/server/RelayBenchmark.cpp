// Load run: bots in one world moving at a fixed rate over loopback, against the
// real server in this process. Reports relay latency (movement sent to the
// position seen by another bot), messages per second and the CPU share of the
// server's game thread, beside a loopback UDP echo measured in the same run.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "server/game/GameServer.h"
#include "server/net/NetServer.h"
#include "tools/bot/LoadRun.h"

namespace {

using namespace tessera::server;

double ThreadCpuSeconds(pthread_t thread) {
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0) return 0.0;
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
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

void BM_RelayLoad(benchmark::State& state) {
    const int bots = static_cast<int>(state.range(0));
    const double hz = static_cast<double>(state.range(1));
    auto dir = std::filesystem::temp_directory_path() / ("tessera-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_SERVER_FIXTURES) + "/items.json");
    tessera::bot::LoadReport report;
    double cpu = 0.0;
    std::vector<double> baseline = tessera::bot::UdpEchoBaseline(5000);
    for (auto _ : state) {
        Store store(dir.string());
        NetConfig netConfig;
        netConfig.bindAddress = "127.0.0.1";
        netConfig.port = 0;
        NetServer net(netConfig);
        GameConfig config;
        config.hashCost = PasswordHash::Cost::Minimum;
        GameServer game(config, catalog, store, net);
        net.Attach(game);
        std::thread serverThread([&net] { net.Run(); });

        tessera::bot::LoadOptions options;
        options.port = net.Port();
        options.count = bots;
        options.world = "LOAD";
        options.seconds = 5.0;
        options.moveHz = hz;
        options.quiet = true;
        // One busy receiving thread: sleeping receivers would make every relayed
        // datagram pay for a thread wake-up inside the server's send call.
        options.ioThreads = 1;
        // Logins and joins happen before the walk; only the walk is measured.
        double cpuStart = 0.0, cpuEnd = 0.0;
        pthread_t serverHandle = serverThread.native_handle();
        options.onWalkStart = [&] { cpuStart = ThreadCpuSeconds(serverHandle); };
        options.onWalkEnd = [&] { cpuEnd = ThreadCpuSeconds(serverHandle); };
        report = tessera::bot::RunLoad(options);
        cpu = cpuEnd - cpuStart;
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
    state.counters["expected_per_s"] = hz * bots * (bots - 1);
    state.counters["server_cpu_pct"] = report.seconds > 0 ? 100.0 * cpu / report.seconds : 0.0;
}

BENCHMARK(BM_UdpEchoBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
// The 200-bot run at 60 Hz asks for 200 x 199 x 60 = 2.4 million datagrams a
// second; the lower rates show where one game thread's fan-out saturates.
BENCHMARK(BM_RelayLoad)
    ->ArgNames({"bots", "hz"})
    ->Args({20, 60})
    ->Args({200, 2})
    ->Args({200, 10})
    ->Args({200, 60})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
