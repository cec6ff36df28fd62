#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tessera::server {

// Serves the item atlas and the news pictures of the assets root over HTTP:
// GET /atlas.png and GET /news/<name>.png. No other path is readable.
class AssetHttpServer {
public:
    AssetHttpServer(std::string assetsRoot, std::string bindAddress, uint16_t port);
    ~AssetHttpServer();
    AssetHttpServer(const AssetHttpServer&) = delete;
    AssetHttpServer& operator=(const AssetHttpServer&) = delete;

    // Binds and starts the serving thread; false when the port is taken.
    bool Start();
    void Stop();
    uint16_t Port() const { return port; }

private:
    std::string root;
    std::string bindAddress;
    uint16_t port;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
};

}  // namespace tessera::server
