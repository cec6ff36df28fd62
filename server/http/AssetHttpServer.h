#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tessera::server {

// What one peer may cost the HTTP server. A connection holds a serving
// thread for as long as it lasts, so every phase of it has a whole-time bound,
// not just a bound per read: a peer that drips a request byte by byte, or
// reads the answer that way, lets go of its thread in bounded time.
struct HttpLimits {
    int threads = 32;               // serving threads; more connections wait for one
    int perAddress = 8;             // open connections from one address; more are closed at once
    double requestSeconds = 3.0;    // to send a whole request, from the connection or the last answer
    double responseSeconds = 15.0;  // to take a whole answer
    int requestsPerConnection = 5;  // then the connection closes
    // Accepted connections waiting for a serving thread; beyond this a new
    // one is closed at once, so a flood while every thread is busy costs no
    // more descriptors than this.
    int waiting = 64;
};

// Serves the item atlas and the news pictures of the assets root over HTTP:
// GET /atlas.png and GET /news/<name>.png. No other path is readable.
class AssetHttpServer {
public:
    AssetHttpServer(std::string assetsRoot, std::string bindAddress, uint16_t port, HttpLimits limits = {});
    ~AssetHttpServer();
    AssetHttpServer(const AssetHttpServer&) = delete;
    AssetHttpServer& operator=(const AssetHttpServer&) = delete;

    // Binds and starts the serving thread; false when the port is taken.
    bool Start();
    void Stop();
    uint16_t Port() const { return port; }

private:
    class GuardedServer;
    std::string root;
    std::string bindAddress;
    uint16_t port;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
};

}  // namespace tessera::server
