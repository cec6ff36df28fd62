#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "ServerHarness.h"

// Peers that do not play by the rules: clients that stop reading, sockets
// that are opened and left idle, and datagrams from the wrong port. Each must
// cost the server little and never lock honest players out.

namespace tessera::server::test {
namespace {

using bot::BotClient;
using Clock = std::chrono::steady_clock;

constexpr int kId(ServerPackets id) {
    return static_cast<int>(id);
}

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A blocking stream client over plain sockets with a tiny receive buffer,
// so that a client that stops reading backs up the server's queue quickly.
class RawClient {
public:
    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient() {
        if (fd >= 0) ::close(fd);
    }

    bool Open(uint16_t port, int receiveBuffer = 0) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    }

    // Sends one framed message; false once the server has closed the stream.
    bool Send(Packet& p) {
        p.WriteLength();
        const auto& bytes = p.ToArray();
        size_t at = 0;
        while (at < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads frames until one with `id` arrives; returns its body after the id.
    std::optional<std::vector<uint8_t>> ReadUntil(int id, double timeoutSeconds = 5.0) {
        auto start = Clock::now();
        while (SecondsSince(start) < timeoutSeconds) {
            while (pending.size() >= 4) {
                Packet head{std::span<const uint8_t>(pending.data(), 4)};
                auto length = static_cast<size_t>(head.ReadInt());
                if (pending.size() < 4 + length) break;
                std::vector<uint8_t> body(pending.begin() + 4,
                                          pending.begin() + 4 + static_cast<long>(length));
                pending.erase(pending.begin(), pending.begin() + 4 + static_cast<long>(length));
                Packet p{std::span<const uint8_t>(body)};
                if (p.ReadInt() == id) return std::vector<uint8_t>(body.begin() + 4, body.end());
            }
            if (!Fill(0.1)) return std::nullopt;
        }
        return std::nullopt;
    }

    // True once the server has ended the stream (whatever it sent before is
    // read and thrown away).
    bool WaitClosed(double timeoutSeconds) {
        auto start = Clock::now();
        while (SecondsSince(start) < timeoutSeconds) {
            pending.clear();
            if (!Fill(0.1)) return closed;
        }
        return false;
    }

    int fd = -1;

private:
    // Waits up to `seconds` for bytes; false when the stream ended or failed.
    bool Fill(double seconds) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return true;
        uint8_t buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            closed = true;
            return false;
        }
        pending.insert(pending.end(), buffer, buffer + n);
        return true;
    }

    std::vector<uint8_t> pending;
    bool closed = false;
};

Packet AuthPacket(const std::string& name, bool isLogin = false, const std::string& password = "") {
    Packet p(ClientPackets::authUser);
    p.Write(name);
    p.Write(password.empty() ? "password-" + name : password);
    p.Write(std::string_view("a@b.c"));
    p.Write(isLogin);
    p.Write(std::string_view("KRV16"));
    p.Write(std::string_view("device"));
    return p;
}

// Logs in (or registers) and waits at most a second for the answer; the
// reply code, or -1 when none came in time.
int AuthWithinASecond(BotClient& client, const std::string& name, bool isLogin) {
    Packet p = AuthPacket(name, isLogin);
    client.Send(p);
    auto reply = client.WaitFor(kId(ServerPackets::authUser), 1.0);
    if (!reply) return -1;
    Packet r = reply->Open();
    r.ReadString();
    r.ReadString();
    return r.ReadInt();
}

Packet JoinPacket(const std::string& world) {
    Packet p(ClientPackets::welcomeReceived);
    p.Write(static_cast<int32_t>(0));
    p.Write(std::string_view("ignored"));
    p.Write(world);
    p.Write(std::string_view("en-US"));
    return p;
}

class HostilePeers : public ::testing::Test {
protected:
    void StartServer(NetConfig config, PasswordHash::Cost hashCost = PasswordHash::Cost::Minimum) {
        server = std::make_unique<ServerHarness>(dir.Str(), config, hashCost);
    }

    // A fresh client is welcomed and registered within a second each and
    // enters a world: the server still serves.
    void ExpectFreshLogin(const std::string& name, const std::string& from = "") {
        BotClient fresh(clientThread.io);
        ASSERT_NO_THROW(fresh.Connect("127.0.0.1", server->Port(), 1.0, from));
        EXPECT_EQ(AuthWithinASecond(fresh, name, false), 0);
        fresh.RequestWorld("FRESH");
        EXPECT_TRUE(fresh.WaitFor(kId(ServerPackets::tempWorldData)).has_value());
    }

    TempDir dir;
    std::unique_ptr<ServerHarness> server;
    ClientThread clientThread;
};

// The number of players in the world who stop reading.
class SlowReaders : public HostilePeers, public ::testing::WithParamInterface<int> {};

TEST_P(SlowReaders, AreDroppedWhileTheirWorldKeepsBroadcasting) {
    // Every player of one world floods moves over the stream and none reads
    // what comes back; each relay to the others backs up their queues, so
    // the drops happen in the middle of the world's broadcasts, and the
    // drops' own leave messages go to players about to be dropped too.
    NetConfig config;
    const int kSlow = GetParam();
    // Small enough to fill within seconds, large enough for the spawns of a
    // join among all of them.
    config.maxQueuedBytes = std::max<size_t>(16 * 1024, 400 * static_cast<size_t>(kSlow));
    config.sendBufferBytes = 8 * 1024;
    StartServer(config);
    struct Slow {
        RawClient raw;
        engine::Vector2 door;
        bool open = true;
    };
    std::vector<std::unique_ptr<Slow>> slow;
    for (int i = 0; i < kSlow; ++i) {
        auto s = std::make_unique<Slow>();
        ASSERT_TRUE(s->raw.Open(server->Port(), 2048));
        auto welcome = s->raw.ReadUntil(kId(ServerPackets::welcome));
        ASSERT_TRUE(welcome.has_value());
        Packet w{std::span<const uint8_t>(*welcome)};
        w.ReadString();
        const int myId = w.ReadInt();
        Packet auth = AuthPacket("slow" + std::to_string(i));
        ASSERT_TRUE(s->raw.Send(auth));
        ASSERT_TRUE(s->raw.ReadUntil(kId(ServerPackets::authUser)).has_value());
        Packet join = JoinPacket("SWARM");
        ASSERT_TRUE(s->raw.Send(join));
        for (;;) {
            auto spawn = s->raw.ReadUntil(kId(ServerPackets::spawnPlayer));
            ASSERT_TRUE(spawn.has_value());
            Packet p{std::span<const uint8_t>(*spawn)};
            if (p.ReadInt() != myId) continue;
            p.ReadString();
            p.ReadInt();
            p.ReadString();
            s->door = p.ReadVector2();
            break;
        }
        slow.push_back(std::move(s));
    }

    // About 60 moves a second each, small steps around the door.
    auto start = Clock::now();
    int step = 0;
    // The last one left has nobody to hear from, so it may stay.
    while (server->net->Sessions() > 1 && SecondsSince(start) < 30.0) {
        ++step;
        for (auto& s : slow) {
            if (!s->open) continue;
            Packet move(ClientPackets::playerMovement);
            move.Write(engine::Vector3(s->door.x + 0.001f * static_cast<float>(step % 50), s->door.y, 0.0f));
            s->open = s->raw.Send(move);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_LE(server->net->Sessions(), 1u);
    int closed = 0;
    for (auto& s : slow)
        closed += s->raw.WaitClosed(2.0) ? 1 : 0;
    EXPECT_GE(closed, kSlow - 1);
    ExpectFreshLogin("fresh");
}

// A handful shows the drop inside a broadcast; 150 is the swarm a probe
// crashed the server with.
INSTANTIATE_TEST_SUITE_P(Players, SlowReaders, ::testing::Values(8, 150));

TEST_F(HostilePeers, IdleSocketsFromOneHostDoNotLockOthersOut) {
    const NetConfig defaults;
    // Both ends of every connection live in this process.
    const rlim_t needed = 2 * defaults.maxSessions + 256;
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < needed) {
        files.rlim_cur = std::min(needed, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < needed)
        GTEST_SKIP() << "needs " << needed << " open files, the limit is " << files.rlim_max;
    StartServer(NetConfig{});
    // One host opens every slot the server has and then says nothing.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (size_t i = 0; i < defaults.maxSessions; ++i) {
        auto raw = std::make_unique<RawClient>();
        ASSERT_TRUE(raw->Open(server->Port())) << "socket " << i;
        idle.push_back(std::move(raw));
    }
    // Another host (another loopback address) still gets in.
    ExpectFreshLogin("other", "127.0.0.2");
    // The flooding host keeps only its few connections that may still log in.
    EXPECT_TRUE(idle.back()->WaitClosed(2.0));
    EXPECT_FALSE(idle.front()->WaitClosed(0.2));
    auto start = Clock::now();
    while (server->net->Sessions() != defaults.maxUnloggedPerAddress && SecondsSince(start) < 2.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server->net->Sessions(), defaults.maxUnloggedPerAddress);
}

TEST_F(HostilePeers, ALoginFloodFromOneHostLeavesOtherHostsLoggingIn) {
    // Every attempt costs a real hash, as on a live server.
    StartServer(NetConfig{}, PasswordHash::Cost::Interactive);
    const uint16_t port = server->Port();
    for (const char* name : {"owner0", "owner1"}) {
        BotClient owner(clientThread.io);
        owner.Connect("127.0.0.1", port, 5.0, "127.0.0.3");
        ASSERT_EQ(owner.Auth(name, std::string("password-") + name, false), 0);
    }
    // One host registers new accounts and guesses the owners' passwords as
    // fast as the server lets it connect, never waiting for an answer.
    std::atomic<bool> stop = false;
    std::atomic<int> attempts = 0;
    std::thread flood([&] {
        std::deque<std::unique_ptr<RawClient>> open;
        for (int i = 0; !stop; ++i) {
            auto raw = std::make_unique<RawClient>();
            if (!raw->Open(port)) continue;
            Packet p = i % 2 == 0 ? AuthPacket("flood" + std::to_string(i))
                                  : AuthPacket(i % 4 == 1 ? "owner0" : "owner1", true, "guess");
            if (raw->Send(p)) ++attempts;
            open.push_back(std::move(raw));
            if (open.size() > 64) open.pop_front();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto until = Clock::now() + std::chrono::seconds(3);
    while (attempts < 200 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(attempts, 200);
    // Meanwhile the owners log in from their own host, and a newcomer from
    // a third one registers.
    for (const char* name : {"owner0", "owner1"}) {
        BotClient owner(clientThread.io);
        ASSERT_NO_THROW(owner.Connect("127.0.0.1", port, 1.0, "127.0.0.3"));
        EXPECT_EQ(AuthWithinASecond(owner, name, true), 0) << name;
    }
    {
        BotClient newcomer(clientThread.io);
        ASSERT_NO_THROW(newcomer.Connect("127.0.0.1", port, 1.0, "127.0.0.4"));
        EXPECT_EQ(AuthWithinASecond(newcomer, "newcomer", false), 0);
    }
    stop = true;
    flood.join();
}

TEST_F(HostilePeers, ConnectionsThatNeverLogInOrFallSilentAreClosed) {
    NetConfig config;
    config.loginSeconds = 0.5;
    config.idleSeconds = 1.5;
    StartServer(config);
    RawClient lurker;
    ASSERT_TRUE(lurker.Open(server->Port()));
    ASSERT_TRUE(lurker.ReadUntil(kId(ServerPackets::welcome)).has_value());

    BotClient silent(clientThread.io), talker(clientThread.io);
    silent.Connect("127.0.0.1", server->Port());
    talker.Connect("127.0.0.1", server->Port());
    ASSERT_EQ(silent.Auth("silent", "password-silent", false), 0);
    ASSERT_EQ(talker.Auth("talker", "password-talker", false), 0);

    auto start = Clock::now();
    EXPECT_TRUE(lurker.WaitClosed(5.0));
    // Logged in and talking, well past both limits.
    while (SecondsSince(start) < 3.0) {
        Packet chat(ClientPackets::sendChatMessage);
        chat.Write(std::string_view("still here"));
        talker.Send(chat);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(silent.WaitClosed(5.0));
    EXPECT_FALSE(talker.IsClosed());
}

TEST_F(HostilePeers, OnlyTheStreamsOwnPortClaimsItsDatagramAddress) {
    StartServer(NetConfig{});
    // Enters START; returns where the client was spawned.
    auto enter = [&](BotClient& c, const std::string& name, bool udp) {
        c.Connect("127.0.0.1", server->Port());
        if (udp) c.OpenUdp();
        EXPECT_EQ(c.Auth(name, "password-" + name, false), 0);
        c.RequestWorld("START");
        EXPECT_TRUE(c.WaitFor(kId(ServerPackets::tempWorldData)).has_value());
        while (auto spawn = c.WaitFor(kId(ServerPackets::spawnPlayer))) {
            Packet p = spawn->Open();
            if (p.ReadInt() != c.myId) continue;
            p.ReadString();
            p.ReadInt();
            p.ReadString();
            return p.ReadVector2();
        }
        ADD_FAILURE() << "no spawn for " << name;
        return engine::Vector2();
    };
    BotClient alice(clientThread.io), bob(clientThread.io);
    const engine::Vector2 door = enter(alice, "alice", false);
    enter(bob, "bob", true);
    bob.Drain();
    auto datagram = [](int id, std::optional<engine::Vector2> at) {
        Packet p;
        if (at) {
            p.Write(static_cast<int32_t>(ClientPackets::playerMovement));
            p.Write(engine::Vector3(at->x, at->y, 0.0f));
            p.WriteLength();
        }
        p.InsertInt(id);
        return p.ToArray();
    };
    auto positionsOfAlice = [&](double timeout) {
        std::vector<float> xs;
        while (auto m = bob.WaitFor(kId(ServerPackets::playerPosition), timeout)) {
            Packet p = m->Open();
            if (p.ReadInt() == alice.myId) xs.push_back(p.ReadVector2().x);
        }
        return xs;
    };

    // Another process on alice's host registers with her id before she
    // does and then moves her; one socket, so both leave the same port.
    asio::ip::udp::socket stranger(clientThread.io);
    stranger.open(asio::ip::udp::v4());
    stranger.bind(asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    const asio::ip::udp::endpoint target(asio::ip::make_address("127.0.0.1"), server->Port());
    stranger.send_to(asio::buffer(datagram(alice.myId, std::nullopt)), target);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stranger.send_to(asio::buffer(datagram(alice.myId, engine::Vector2(door.x + 0.5f, door.y))), target);
    EXPECT_TRUE(positionsOfAlice(0.5).empty());

    // Alice's own registration, from her stream's port, still counts.
    alice.OpenUdp();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    alice.SendUdpRaw(datagram(alice.myId, engine::Vector2(door.x + 0.25f, door.y)));
    auto seen = positionsOfAlice(1.0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], door.x + 0.25f);
}

}  // namespace
}  // namespace tessera::server::test
