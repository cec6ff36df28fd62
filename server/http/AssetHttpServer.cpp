#include "server/http/AssetHttpServer.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace tessera::server {
namespace {

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

}  // namespace

AssetHttpServer::AssetHttpServer(std::string assetsRoot, std::string bindAddress_, uint16_t port_)
    : root(std::move(assetsRoot)),
      bindAddress(std::move(bindAddress_)),
      port(port_),
      server(std::make_unique<httplib::Server>()) {
    // The library's default also sets SO_REUSEPORT, which would let a second
    // server share the port and answer half of the requests.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
    });
    server->Get("/atlas.png", [this](const httplib::Request&, httplib::Response& res) {
        std::string body;
        if (!ReadFile(std::filesystem::path(root) / "atlas.png", body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, "image/png");
    });
    // Names are limited to letters, digits, '-' and '_', so no path can leave news/.
    server->Get(
        R"(/news/([A-Za-z0-9_\-]{1,64})\.png)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string body;
            if (!ReadFile(std::filesystem::path(root) / "news" / (req.matches[1].str() + ".png"), body)) {
                res.status = 404;
                return;
            }
            res.set_content(body, "image/png");
        });
}

AssetHttpServer::~AssetHttpServer() {
    Stop();
}

bool AssetHttpServer::Start() {
    if (port == 0) {
        int bound = server->bind_to_any_port(bindAddress);
        if (bound <= 0) return false;
        port = static_cast<uint16_t>(bound);
    } else if (!server->bind_to_port(bindAddress, port)) {
        return false;
    }
    thread = std::thread([this] { server->listen_after_bind(); });
    return true;
}

void AssetHttpServer::Stop() {
    if (thread.joinable()) {
        server->stop();
        thread.join();
    }
}

}  // namespace tessera::server
