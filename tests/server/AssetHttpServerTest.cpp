#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "GameHarness.h"
#include "server/http/AssetHttpServer.h"

namespace tessera::server {
namespace {

using test::TempDir;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AssetHttpServer, ServesTheAtlasAndNewsPicturesAndNothingElse) {
    TempDir root;
    WriteFile(root.path / "atlas.png", "ATLAS-BYTES");
    WriteFile(root.path / "news" / "welcome.png", "NEWS-BYTES");
    WriteFile(root.path / "items.json", "[]");
    WriteFile(root.path.parent_path() / "secret.png", "SECRET");
    AssetHttpServer server(root.Str(), "127.0.0.1", 0);
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.Port());

    auto atlas = client.Get("/atlas.png");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->status, 200);
    EXPECT_EQ(atlas->body, "ATLAS-BYTES");
    EXPECT_EQ(atlas->get_header_value("Content-Type"), "image/png");
    auto news = client.Get("/news/welcome.png");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->status, 200);
    EXPECT_EQ(news->body, "NEWS-BYTES");

    for (const char* path :
         {"/items.json", "/news/missing.png", "/news/../atlas.png", "/news/..%2F..%2Fsecret.png",
          "/../secret.png", "/news/%2e%2e/%2e%2e/secret.png"}) {
        auto res = client.Get(path);
        if (res) {
            EXPECT_EQ(res->status, 404) << path;
            EXPECT_NE(res->body, "SECRET") << path;
        }
    }
    server.Stop();
    std::filesystem::remove(root.path.parent_path() / "secret.png");
}

// A socket to the server from a chosen loopback address: Linux answers on all
// of 127/8, so each address stands for another host.
int ConnectFrom(const std::string& local, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, local.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
        ADD_FAILURE() << "cannot connect from " << local;
    }
    return fd;
}

void SendText(int fd, const std::string& text) {
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

// Everything the server sends until it closes, or until `seconds` pass
// without a byte; `closed` tells which.
std::string ReadAll(int fd, double seconds, bool& closed) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    std::string out;
    char buffer[4096];
    closed = false;
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
            continue;
        }
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return out;
    }
}

// A whole GET of the atlas from `local`, answered within `seconds` or not at all.
std::string FreshGet(const std::string& local, uint16_t port, double seconds) {
    int fd = ConnectFrom(local, port);
    SendText(fd, "GET /atlas.png HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n");
    bool closed = false;
    std::string reply = ReadAll(fd, seconds, closed);
    ::close(fd);
    return closed ? reply : "(no answer in time) " + reply;
}

// Connections that send a request head a line at a time and never finish it.
class Drip {
public:
    Drip(const std::vector<std::string>& from, uint16_t port) {
        for (const auto& local : from) {
            fds.push_back(ConnectFrom(local, port));
            SendText(fds.back(), "GET /atlas.png HTTP/1.1\r\nHost: test\r\n");
        }
        thread = std::thread([this] {
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                for (int fd : fds)
                    SendText(fd, "X-Slow: 1\r\n");
            }
        });
        // Give the server time to hand each one a thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~Drip() {
        stop = true;
        thread.join();
        for (int fd : fds)
            ::close(fd);
    }
    std::vector<int> fds;

private:
    std::atomic<bool> stop = false;
    std::thread thread;
};

class AssetHttpLimits : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(root.path / "atlas.png", "ATLAS-BYTES"); }
    TempDir root;
};

TEST_F(AssetHttpLimits, TwentySlowConnectionsLeaveTheAtlasReachable) {
    struct Case {
        const char* what;
        std::vector<std::string> from;
    };
    std::vector<Case> cases = {{"from one host", {}}, {"from twenty hosts", {}}};
    for (int i = 0; i < 20; ++i) {
        cases[0].from.push_back("127.0.0.1");
        cases[1].from.push_back("127.0.1." + std::to_string(10 + i));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AssetHttpServer server(root.Str(), "127.0.0.1", 0);
        ASSERT_TRUE(server.Start());
        Drip slow(c.from, server.Port());
        std::string reply = FreshGet("127.0.0.2", server.Port(), 1.0);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        EXPECT_NE(reply.find("ATLAS-BYTES"), std::string::npos) << reply;
    }
}

TEST_F(AssetHttpLimits, EveryPhaseOfAConnectionEndsInBoundedTime) {
    HttpLimits limits;
    limits.threads = 4;
    limits.perAddress = 2;
    limits.requestSeconds = 0.5;
    limits.responseSeconds = 0.5;
    // Far more than the socket buffers hold, so a peer that never reads
    // leaves the answer unfinished.
    WriteFile(root.path / "atlas.png", std::string(32 << 20, 'A'));
    AssetHttpServer server(root.Str(), "127.0.0.1", 0, limits);
    ASSERT_TRUE(server.Start());
    bool closed = false;
    {
        // A head that never ends is cut off although bytes keep coming.
        Drip slow({"127.0.2.1"}, server.Port());
        ReadAll(slow.fds[0], 3.0, closed);
        EXPECT_TRUE(closed) << "a dripping request kept its connection";
    }
    {
        // One address gets only its share of connections; the third is
        // closed at once.
        Drip two({"127.0.2.2", "127.0.2.2"}, server.Port());
        int third = ConnectFrom("127.0.2.2", server.Port());
        std::string reply = ReadAll(third, 0.4, closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(reply, "");
        ::close(third);
    }
    // Readers that never read hold every thread only until the answer's
    // deadline, then a fresh request is served.
    std::vector<int> readers;
    for (const char* local : {"127.0.2.3", "127.0.2.4", "127.0.2.5", "127.0.2.6"}) {
        readers.push_back(ConnectFrom(local, server.Port()));
        SendText(readers.back(), "GET /atlas.png HTTP/1.1\r\nHost: test\r\n\r\n");
    }
    std::string reply = FreshGet("127.0.2.7", server.Port(), 3.0);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply.substr(0, 200);
    for (int fd : readers)
        ::close(fd);
}

TEST_F(AssetHttpLimits, ConnectionsBeyondTheWaitingBoundAreClosedAtOnce) {
    HttpLimits limits;
    limits.threads = 1;
    limits.perAddress = 100;
    limits.requestSeconds = 1.0;
    limits.waiting = 2;
    AssetHttpServer server(root.Str(), "127.0.0.1", 0, limits);
    ASSERT_TRUE(server.Start());
    // The only serving thread is held by a request that never ends.
    Drip slow({"127.0.4.1"}, server.Port());
    std::vector<int> fds;
    for (int i = 0; i < 6; ++i) {
        fds.push_back(ConnectFrom("127.0.4." + std::to_string(10 + i), server.Port()));
        SendText(fds.back(), "GET /atlas.png HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n");
    }
    bool closed = false;
    // Past the first two, nobody waits: each is closed without an answer.
    for (size_t i = 2; i < fds.size(); ++i) {
        std::string reply = ReadAll(fds[i], 0.5, closed);
        EXPECT_TRUE(closed) << i;
        EXPECT_EQ(reply, "") << i;
    }
    // The two that waited are served once the thread is free again.
    for (size_t i = 0; i < 2; ++i) {
        std::string reply = ReadAll(fds[i], 3.0, closed);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << i << ": " << reply;
        EXPECT_NE(reply.find("ATLAS-BYTES"), std::string::npos) << i;
    }
    for (int fd : fds)
        ::close(fd);
}

}  // namespace
}  // namespace tessera::server
