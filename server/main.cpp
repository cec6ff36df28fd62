#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>

#include "engine/core/Log.h"
#include "server/game/GameServer.h"
#include "server/game/ItemCatalog.h"
#include "server/game/TextRules.h"
#include "server/http/AssetHttpServer.h"
#include "server/net/NetServer.h"
#include "server/store/DataDirLock.h"
#include "server/store/Store.h"

namespace {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessera-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tessera-server";
    return "tessera-data";
}

// Descriptors the server needs beside its game connections: the HTTP
// server's connections and listener, the store's files, the sockets and the
// event loop's own.
constexpr size_t kReservedDescriptors = 256;

// Every game connection holds a descriptor, and the soft limit a shell or
// service manager commonly leaves (1024) is far below the session bound: the
// server would stop accepting, and the HTTP server with it, long before the
// bound refuses anyone. The soft limit is raised as far as the bound needs;
// where the hard limit is lower still, the bound shrinks to fit under it, so a
// flood meets closed connections instead of a server that cannot accept.
size_t FitSessionsToDescriptors(size_t maxSessions) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return maxSessions;
    const rlim_t wanted = static_cast<rlim_t>(maxSessions + kReservedDescriptors);
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= wanted) return maxSessions;
    const size_t fit = files.rlim_cur > 2 * kReservedDescriptors
                           ? static_cast<size_t>(files.rlim_cur) - kReservedDescriptors
                           : static_cast<size_t>(files.rlim_cur) / 2;
    engine::Log::Warningf("Only {} open files allowed; at most {} connections", files.rlim_cur, fit);
    return fit;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tessera::server;
    CLI::App app{"Tessera game server"};
    int port = 26950;
    int httpPort = 26951;
    std::string publicHost = "127.0.0.1";
    std::string bind = "0.0.0.0";
    std::string dataDir = DefaultDataDir();
    std::string assets = TESSERA_DEFAULT_ASSETS_DIR;
    std::vector<std::string> operators;
    bool fastHash = false;
    app.add_option("--port", port, "TCP and UDP game port")->check(CLI::Range(0, 65535));
    app.add_option("--http-port", httpPort, "HTTP port for the atlas and news pictures")
        ->check(CLI::Range(0, 65535));
    app.add_option("--public-host", publicHost, "host name clients use to reach this server");
    app.add_option("--bind", bind, "address to listen on");
    app.add_option("--data-dir", dataDir, "where accounts and worlds are stored");
    app.add_option("--assets", assets, "generated assets root (items.json, atlas.png, news/)");
    app.add_option("--op", operators, "user name allowed to use operator commands (repeatable)");
    app.add_flag("--fast-hash", fastHash, "cheapest Argon2id settings (tests and load runs only)");
    int relayThreads = NetConfig{}.relayThreads;
    app.add_option("--relay-threads", relayThreads,
                   "threads sending relayed datagrams beside the game thread (0: the game thread sends)")
        ->check(CLI::Range(0, 64));
    std::string netSimSpec;
    app.add_option("--net-sim", netSimSpec,
                   "simulate a bad network: latency=MS,jitter=MS,loss=PERCENT (loss on datagrams only)");
    CLI11_PARSE(app, argc, argv);
    tessera::NetSimSettings netSim;
    if (!netSimSpec.empty()) {
        std::string error;
        std::optional<tessera::NetSimSettings> parsed = tessera::NetSimSettings::Parse(netSimSpec, &error);
        if (!parsed) {
            std::fprintf(stderr, "--net-sim: %s\n", error.c_str());
            return 2;
        }
        netSim = *parsed;
    }

    // Signals are taken by one waiting thread, so shutdown runs as ordinary code.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        ItemCatalog catalog = ItemCatalog::FromFile((std::filesystem::path(assets) / "items.json").string());
        GameData data = GameData::FromFile((std::filesystem::path(assets) / "gamedata.json").string());
        catalog.ApplyGameData(data);
        // Before anything in the directory is opened or written.
        DataDirLock lock(dataDir);
        Store store(dataDir);
        NetConfig netConfig;
        netConfig.bindAddress = bind;
        netConfig.port = static_cast<uint16_t>(port);
        // What a crash may lose: every save is a whole consistent moment, so
        // its interval is the most play a kill can take back.
        netConfig.saveSeconds = 1.0;
        netConfig.maxSessions = FitSessionsToDescriptors(netConfig.maxSessions);
        netConfig.netSim = netSim;
        netConfig.relayThreads = relayThreads;
        if (netSim.Active()) engine::Log::Info("Network simulation: " + netSim.Describe());
        NetServer net(netConfig);
        AssetHttpServer http(assets, bind, static_cast<uint16_t>(httpPort));
        if (!http.Start()) {
            engine::Log::Errorf("Cannot listen for HTTP on port {}", httpPort);
            return 1;
        }
        GameConfig gameConfig;
        gameConfig.httpBaseUrl = "http://" + publicHost + ":" + std::to_string(http.Port()) + "/";
        gameConfig.atlasUrl = gameConfig.httpBaseUrl + "atlas.png";
        gameConfig.data = data;
        {
            std::vector<std::string> problems;
            gameConfig.recipes = tessera::server::Recipes::FromFile(
                (std::filesystem::path(assets) / "recipes.txt").string(), catalog, &problems);
            for (const auto& problem : problems)
                engine::Log::Warning(problem);
        }
        gameConfig.hashCost = fastHash ? PasswordHash::Cost::Minimum : PasswordHash::Cost::Interactive;
        for (const auto& name : operators)
            gameConfig.operators.insert(tessera::server::TextRules::Lower(name));
        GameServer game(gameConfig, catalog, store, net);
        net.Attach(game);

        std::thread waiter([&net, signals] {
            int received = 0;
            sigwait(&signals, &received);
            engine::Log::Infof("Signal {}: saving and stopping", received);
            net.Stop();
        });
        engine::Log::Infof("Tessera server on port {} (HTTP {}), {} items, data in {}", net.Port(),
                           http.Port(), catalog.Count(), dataDir);
        net.Run();
        http.Stop();
        // Run() returned through Stop() from the signal, or the waiter is still
        // blocked: wake it so it can be joined.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
        engine::Log::Info("Server stopped");
    } catch (const DataDirBusy& e) {
        engine::Log::Errorf("Cannot start: {}", e.what());
        return 1;
    } catch (const std::exception& e) {
        engine::Log::Errorf("Server failed: {}", e.what());
        return 1;
    }
    return 0;
}
