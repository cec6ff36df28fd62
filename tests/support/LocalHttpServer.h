#pragma once

#include <httplib.h>

#include <map>
#include <string>
#include <thread>

namespace tessera::test {

// A loopback HTTP server on a free port that answers GET requests for fixed
// paths with fixed bodies (404 for anything else). Tests that link it also
// link tessera_httplib.
class LocalHttpServer {
public:
    // path -> {content type, body}
    using Routes = std::map<std::string, std::pair<std::string, std::string>>;

    explicit LocalHttpServer(Routes routes) : routes_(std::move(routes)) {
        for (const auto& [path, answer] : routes_) {
            const auto* a = &answer;
            server_.Get(path, [a](const httplib::Request&, httplib::Response& res) {
                res.set_content(a->second, a->first);
            });
        }
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~LocalHttpServer() {
        server_.stop();
        thread_.join();
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    Routes routes_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace tessera::test
