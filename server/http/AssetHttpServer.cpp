#include "server/http/AssetHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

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

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// A socket whose reads and writes all end by one deadline, whatever the peer
// does; the library's own stream bounds each call alone.
class DeadlineStream : public httplib::Stream {
public:
    explicit DeadlineStream(int sock_) : sock(sock_) {}
    using httplib::Stream::write;

    void SetDeadline(Clock::time_point at) { deadline = at; }

    bool is_readable() const override { return Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }
    // Never blocking calls, so a peer that is slow to read cannot hold one
    // write past the deadline either; the library loops over partial writes.
    ssize_t read(char* ptr, size_t size) override {
        for (;;) {
            if (!Wait(POLLIN)) return -1;
            ssize_t n = ::recv(sock, ptr, size, MSG_DONTWAIT);
            if (n >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return n;
        }
    }
    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            if (!Wait(POLLOUT)) return -1;
            ssize_t n = ::send(sock, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return sock; }

    // The peer's address without the port; empty when it cannot be read.
    std::string PeerIp() const {
        std::string ip;
        int port = 0;
        Address(true, ip, port);
        return ip;
    }

private:
    bool Wait(short events) const {
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{sock, events, 0};
            int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60000)));
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
        }
    }
    void Address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t length = sizeof(addr);
        int r = remote ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &length)
                       : ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &length);
        if (r != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text));
            port = ntohs(in6->sin6_port);
        }
        ip = text;
    }

    int sock;
    Clock::time_point deadline = Clock::now();
};

// Set on the accepting thread while it closes a connection no serving thread
// can take.
thread_local bool refusing = false;

// The library's pool with a bound on the connections waiting for a thread.
// Its queue is a list of jobs that each own an accepted socket: one beyond
// the bound is run at once on the accepting thread with `refusing` set,
// which only closes the socket.
class BoundedPool : public httplib::TaskQueue {
public:
    BoundedPool(size_t threads, int maxWaiting_) : pool(threads), maxWaiting(maxWaiting_) {}

    void enqueue(std::function<void()> fn) override {
        if (waiting.fetch_add(1) >= maxWaiting) {
            waiting.fetch_sub(1);
            refusing = true;
            fn();
            refusing = false;
            return;
        }
        pool.enqueue([this, fn = std::move(fn)] {
            waiting.fetch_sub(1);
            fn();
        });
    }
    void shutdown() override { pool.shutdown(); }

private:
    httplib::ThreadPool pool;
    const int maxWaiting;
    std::atomic<int> waiting = 0;
};

}  // namespace

// The library's server with each connection run under HttpLimits: the
// per-address gate first, then each request with its own deadlines.
class AssetHttpServer::GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const HttpLimits& limits_) : limits(limits_) {
        int threads = std::max(1, limits.threads);
        int waiting = std::max(0, limits.waiting);
        new_task_queue = [threads, waiting] {
            return new BoundedPool(static_cast<size_t>(threads), waiting);
        };
        // Only GET is served; nothing needs a body.
        set_payload_max_length(4096);
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        if (refusing) {
            ::close(sock);
            return false;
        }
        DeadlineStream stream(sock);
        std::string ip = stream.PeerIp();
        bool admitted = Admit(ip);
        bool kept = false;
        if (admitted) {
            bool closed = false;
            for (int served = 0; served < limits.requestsPerConnection && !closed; ++served) {
                const bool last = served + 1 == limits.requestsPerConnection;
                // The head must arrive whole by this deadline; the answer gets
                // its own once the head is in (see the pre-routing handler).
                stream.SetDeadline(Clock::now() + Seconds(limits.requestSeconds));
                current = &stream;
                kept = process_request(stream, last, closed, [](httplib::Request&) {});
                current = nullptr;
                if (!kept) break;
            }
            Leave(ip);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return kept;
    }

    bool Admit(const std::string& ip) {
        std::lock_guard lock(mutex);
        int& open = perAddress[ip];
        if (open >= limits.perAddress) return false;
        ++open;
        return true;
    }
    void Leave(const std::string& ip) {
        std::lock_guard lock(mutex);
        auto it = perAddress.find(ip);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }

public:
    // Called on the serving thread between reading a request and answering it.
    static void StartAnswer(double seconds) {
        if (current) current->SetDeadline(Clock::now() + Seconds(seconds));
    }

private:
    static thread_local DeadlineStream* current;
    HttpLimits limits;
    std::mutex mutex;
    std::unordered_map<std::string, int> perAddress;
};

thread_local DeadlineStream* AssetHttpServer::GuardedServer::current = nullptr;

AssetHttpServer::AssetHttpServer(std::string assetsRoot, std::string bindAddress_, uint16_t port_,
                                 HttpLimits limits)
    : root(std::move(assetsRoot)),
      bindAddress(std::move(bindAddress_)),
      port(port_),
      server(std::make_unique<GuardedServer>(limits)) {
    const double answerSeconds = limits.responseSeconds;
    server->set_pre_routing_handler([answerSeconds](const httplib::Request&, httplib::Response&) {
        GuardedServer::StartAnswer(answerSeconds);
        return httplib::Server::HandlerResponse::Unhandled;
    });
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
