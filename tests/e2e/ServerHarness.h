#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "GameHarness.h"
#include "server/game/GameServer.h"
#include "server/net/NetServer.h"
#include "tools/bot/BotClient.h"

namespace tessera::server::test {

// The real server (sockets, store, game rules) on a free loopback port,
// running its game thread in the background.
class ServerHarness {
public:
    explicit ServerHarness(const std::string& dataDir, int relayThreads = NetConfig{}.relayThreads)
        : ServerHarness(dataDir, WithRelayThreads(relayThreads)) {}
    // `netConfig` with its address and port replaced by a free loopback port.
    // Passwords are hashed at the cheapest cost unless a test needs the
    // hashing load of real logins.
    ServerHarness(const std::string& dataDir, NetConfig netConfig,
                  PasswordHash::Cost hashCost = PasswordHash::Cost::Minimum)
        : catalog(FixtureCatalog()) {
        store = std::make_unique<Store>(dataDir);
        netConfig.bindAddress = "127.0.0.1";
        netConfig.port = 0;
        net = std::make_unique<NetServer>(netConfig);
        GameConfig config;
        config.atlasUrl = "http://127.0.0.1:26951/atlas.png";
        config.hashCost = hashCost;
        game = std::make_unique<GameServer>(config, catalog, *store, *net);
        net->Attach(*game);
        thread = std::thread([this] { net->Run(); });
    }
    ~ServerHarness() { Stop(); }

    void Stop() {
        if (!thread.joinable()) return;
        net->Stop();
        thread.join();
    }
    uint16_t Port() const { return net->Port(); }
    static NetConfig WithRelayThreads(int relayThreads) {
        NetConfig config;
        config.relayThreads = relayThreads;
        return config;
    }

    ItemCatalog catalog;
    std::unique_ptr<Store> store;
    std::unique_ptr<NetServer> net;
    std::unique_ptr<GameServer> game;
    std::thread thread;
};

// An io_context on its own thread for test clients.
class ClientThread {
public:
    ClientThread() : work(asio::make_work_guard(io)), thread([this] { io.run(); }) {}
    ~ClientThread() {
        work.reset();
        io.stop();
        thread.join();
    }
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
};

// Connects `bot` to a server program that may still be starting up, trying
// again for up to ten seconds; false if it never listened.
inline bool ConnectWhenListening(bot::BotClient& bot, uint16_t port) {
    for (int i = 0; i < 100; ++i) {
        try {
            bot.Connect("127.0.0.1", port, 1.0);
            return true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

}  // namespace tessera::server::test
