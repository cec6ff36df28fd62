// The real server program: killed with SIGKILL in the middle of scripted
// play and started again on the same data directory, what it stored must
// always be one consistent moment of the game, and a recent one; and a second
// program on a directory in use must refuse to start.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
using bot::BotMessage;
using Clock = std::chrono::steady_clock;

constexpr const char* kWorld = "CRASHTEST";
constexpr const char* kBlock = "Dirt";
constexpr int kKillAtRandomUpTo = 2500;  // ms of play before the kill
constexpr int kRounds = 4;
// The server stores what changed at least once a second; the margin covers
// scheduling on a loaded machine, not a slower save.
constexpr double kMaxLostSeconds = 1.75;

uint16_t FreePort() {
    asio::io_context io;
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

// One run of the server binary; killed with SIGKILL unless stopped first.
class ServerProcess {
public:
    // A non-zero `softFileLimit` is the child's soft limit of open files, as
    // a login shell or service manager commonly leaves it; a non-zero
    // `hardFileLimit` lowers its hard limit too.
    ServerProcess(const std::string& dataDir, const std::string& assets, const std::string& log,
                  rlim_t softFileLimit = 0, rlim_t hardFileLimit = 0) {
        port = FreePort();
        // Everything the child needs is made before the fork: other threads
        // may hold the allocator's lock at that moment.
        const std::string p = std::to_string(port);
        pid = fork();
        if (pid == 0) {
            if (softFileLimit > 0) {
                rlimit files{};
                getrlimit(RLIMIT_NOFILE, &files);
                if (hardFileLimit > 0) files.rlim_max = std::min(hardFileLimit, files.rlim_max);
                files.rlim_cur = std::min(softFileLimit, files.rlim_max);
                setrlimit(RLIMIT_NOFILE, &files);
            }
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execl(TESSERA_SERVER_BINARY, TESSERA_SERVER_BINARY, "--port", p.c_str(), "--http-port", "0",
                  "--bind", "127.0.0.1", "--data-dir", dataDir.c_str(), "--assets", assets.c_str(),
                  "--fast-hash", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ServerProcess() { Kill(); }

    void Kill() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // SIGTERM: the server saves everything and exits.
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    pid_t pid = -1;
    uint16_t port = 0;
};

// A bot that records every inventory change and pickup it is told about.
struct Player {
    std::string name;
    std::unique_ptr<BotClient> bot;
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, int>> blockCounts;  // the block's count over time
    std::vector<int> drops;                                      // pickups not yet asked for
};

class ServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.path);
        std::filesystem::copy_file(FixtureDir() + "/items.json", assets.path / "items.json");
        std::ofstream(assets.path / "gamedata.json") << "{}";
        block = *catalog.FindByName(kBlock);
        seed = catalog.Get(block).seedID;
        ASSERT_GE(catalog.gemID, 0);
        log = (dir.path / "server.log").string();
        dataDir = (dir.path / "data").string();
    }
    void TearDown() override {
        if (HasFailure()) {
            std::ifstream in(log);
            std::cerr << "server log:\n" << in.rdbuf();
        }
    }

    std::unique_ptr<ServerProcess> Start(rlim_t softFileLimit = 0, rlim_t hardFileLimit = 0) {
        auto server =
            std::make_unique<ServerProcess>(dataDir, assets.Str(), log, softFileLimit, hardFileLimit);
        for (int i = 0; i < 100; ++i) {
            asio::io_context io;
            asio::ip::tcp::socket s(io);
            std::error_code ec;
            s.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server->port), ec);
            if (!ec) return server;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        ADD_FAILURE() << "the server did not start";
        return server;
    }

    void Enter(Player& p, uint16_t port, bool registering) {
        p.bot = std::make_unique<BotClient>(clientThread.io);
        p.bot->Connect("127.0.0.1", port);
        ASSERT_EQ(p.bot->Auth(p.name, "password-" + p.name, !registering), 0);
        p.bot->RequestWorld(kWorld);
        auto data = p.bot->WaitFor(static_cast<int>(ServerPackets::tempWorldData));
        ASSERT_TRUE(data.has_value());
        world = GameHarness::DecodeWorld(Sent{data->id, data->body, data->udp});
        while (auto spawn = p.bot->WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
            if (spawn->Open().ReadInt() == p.bot->myId) break;
        }
        p.bot->SetHandler([&p, this](const BotMessage& m) {
            std::lock_guard lock(p.mutex);
            Packet r = m.Open();
            if (m.id == static_cast<int>(ServerPackets::editInventoryData)) {
                int item = r.ReadInt();
                int count = r.ReadInt();
                if (item == block) p.blockCounts.emplace_back(Clock::now(), count);
            } else if (m.id == static_cast<int>(ServerPackets::createDroppedItem)) {
                p.drops.push_back(r.ReadInt());
            }
        });
    }

    // Empty tiles (both layers) within reach of the door and clear of its
    // players, one per player, so the bots only ever touch their own tiles.
    std::vector<std::pair<int, int>> Spots() {
        int door = catalog.mainDoorID;
        int dx = -1, dy = -1;
        for (size_t i = 0; i < world.fg.size(); ++i) {
            if (world.fg[i].first == door) {
                dx = static_cast<int>(i) % world.width;
                dy = static_cast<int>(i) / world.width;
            }
        }
        std::vector<std::pair<int, int>> spots;
        for (int y = dy - 1; y <= dy + 1; ++y) {
            for (int x = dx - 2; x <= dx + 2; ++x) {
                if (x < 0 || y < 0 || x >= world.width || y >= world.height || std::abs(x - dx) < 1) continue;
                size_t i = static_cast<size_t>(y * world.width + x);
                if (world.fg[i].first == 0 && world.bg[i].first == 0) spots.emplace_back(x, y);
            }
        }
        return spots;
    }

    static void Edit(BotClient& b, int item, std::pair<int, int> at) {
        Packet p(ClientPackets::editWorldData);
        p.Write(static_cast<int32_t>(item));
        p.Write(engine::Vector2(static_cast<float>(at.first) + 0.5f, static_cast<float>(at.second) + 0.5f));
        b.Send(p);
    }

    // Places the block, punches it until it breaks and takes what it left,
    // paced under the server's edit limit; the rover also leaves and comes
    // back and changes its bio, the moments that used to save an account alone.
    void Play(Player& p, std::pair<int, int> spot, bool rover, const std::atomic<bool>& stop) {
        int health = catalog.HealthOf(block);
        auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(110)); };
        for (int cycle = 0; !stop; ++cycle) {
            Edit(*p.bot, block, spot);
            pause();
            for (int i = 0; i < health && !stop; ++i) {
                Edit(*p.bot, ItemCatalog::kFist, spot);
                pause();
            }
            std::vector<int> drops;
            {
                std::lock_guard lock(p.mutex);
                drops.swap(p.drops);
            }
            for (int id : drops) {
                Packet take(ClientPackets::takeDroppedItem);
                take.Write(static_cast<int32_t>(id));
                take.Write(static_cast<int32_t>(0));
                take.Write(static_cast<int32_t>(0));
                take.Write(engine::Vector2(static_cast<float>(spot.first), static_cast<float>(spot.second)));
                p.bot->Send(take);
            }
            if (rover && !stop) {
                Packet bio(ClientPackets::changeBio);
                bio.Write("cycle " + std::to_string(cycle));
                p.bot->Send(bio);
                Packet leave(ClientPackets::leaveWorld);
                leave.Write(static_cast<int32_t>(1));
                p.bot->Send(leave);
                p.bot->RequestWorld(kWorld);
                pause();
            }
        }
    }

    struct Totals {
        long long units = 0;  // the block and its seed, wherever they are
        long long gems = 0;
    };
    // Reads the stored state the way a restarted server would find it.
    Totals Stored(std::map<std::string, int>& blockHeld) {
        Store store(dataDir);
        Totals t;
        auto count = [&](int item, long long n) {
            if (item == block || (seed >= 0 && item == seed)) t.units += n;
            if (item == catalog.gemID) t.gems += n;
        };
        // A world nothing has changed yet is not stored: a restarted server
        // generates it again, the same for the same name.
        std::optional<World> w = store.LoadWorld(kWorld);
        if (!w) w = WorldGenerator(catalog, GameData{}).Generate(kWorld);
        {
            for (int layer = 0; layer < 2; ++layer) {
                for (int y = 0; y < w->Height(); ++y) {
                    for (int x = 0; x < w->Width(); ++x)
                        count(w->At(layer, x, y).id, 1);
                }
            }
            for (const auto& [id, drop] : w->Drops())
                count(drop.itemID, drop.quantity);
        }
        for (Player* p : {&anchor, &rover}) {
            std::optional<AccountRecord> a = store.FindAccount(p->name);
            EXPECT_TRUE(a.has_value());
            if (!a) continue;
            Inventory inv = Inventory::FromStorageJson(a->inventory);
            count(block, inv.Count(block));
            if (seed >= 0) count(seed, inv.Count(seed));
            count(catalog.gemID, inv.Count(catalog.gemID));
            blockHeld[p->name] = inv.Count(block);
        }
        return t;
    }

    TempDir dir;
    TempDir assets;
    std::string log, dataDir;
    ItemCatalog catalog = FixtureCatalog();
    int block = 0, seed = -1;
    ClientThread clientThread;
    GameHarness::ClientWorld world;
    Player anchor{"Anchor"}, rover{"Rover"};
};

TEST_F(ServerProgram, KilledAtRandomMomentsTheStoredItemsStayConsistentAndRecent) {
    std::map<std::string, int> held;
    Totals start;
    {
        auto server = Start();
        Enter(anchor, server->port, true);
        Enter(rover, server->port, true);
        anchor.bot.reset();
        rover.bot.reset();
        server->Stop();
        start = Stored(held);
    }
    ASSERT_GT(start.units, 0);
    const int rarity = std::max(1, catalog.Get(block).rarity);
    unsigned seedValue = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seedValue));
    std::mt19937 rng(seedValue);
    size_t changes = 0;  // inventory changes the bots saw: the play really ran

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto server = Start();
        for (Player* p : {&anchor, &rover}) {
            std::lock_guard lock(p->mutex);
            p->blockCounts = {{Clock::now(), held[p->name]}};
            p->drops.clear();
        }
        Enter(anchor, server->port, false);
        Enter(rover, server->port, false);
        auto spots = Spots();
        ASSERT_GE(spots.size(), 2u);

        std::atomic<bool> stop = false;
        std::thread a([&] { Play(anchor, spots[0], false, stop); });
        std::thread r([&] { Play(rover, spots[1], true, stop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + rng() % (kKillAtRandomUpTo - 300)));
        Clock::time_point killedAt = Clock::now();
        server->Kill();
        stop = true;
        a.join();
        r.join();
        anchor.bot.reset();
        rover.bot.reset();

        Totals now = Stored(held);
        // Breaking turns the block into itself, its seed, or 1..rarity gems;
        // nothing else happens to these items, so the stored totals must be
        // explained by whole breaks and nothing may appear from nowhere.
        long long lost = start.units - now.units;
        long long gained = now.gems - start.gems;
        EXPECT_GE(lost, 0) << "blocks or seeds were duplicated";
        EXPECT_GE(gained, lost) << "blocks vanished without turning into gems";
        EXPECT_LE(gained, lost * rarity) << "gems appeared from nowhere";

        // Each account holds what it held at most a second before the kill.
        for (Player* p : {&anchor, &rover}) {
            std::lock_guard lock(p->mutex);
            changes += p->blockCounts.size() - 1;
            std::set<int> recent;
            int before = p->blockCounts.front().second;
            for (auto [at, count] : p->blockCounts) {
                if (std::chrono::duration<double>(killedAt - at).count() > kMaxLostSeconds) {
                    before = count;
                } else {
                    recent.insert(count);
                }
            }
            recent.insert(before);
            EXPECT_TRUE(recent.count(held[p->name]) == 1)
                << p->name << " stored " << held[p->name] << " of the block, older than the last second";
        }
    }
    EXPECT_GT(changes, static_cast<size_t>(kRounds));
}

// A buyer spends its orbels on a cheap pack as fast as the server allows and
// the server is killed at a random moment: after the restart the account holds
// coins and items of the same number of whole purchases, at least as many as
// the buyer was told about.
TEST_F(ServerProgram, APurchaseInterruptedByAKillIsWholeOrAbsentAfterTheRestart) {
    constexpr int kCost = 10, kHat = 12, kHats = 2;
    std::ofstream(assets.path / "gamedata.json")
        << R"({"packs":[{"id":4,"categoryID":0,"title":"Hat Pack","cost":10,"itemIDs":[12],"itemCounts":[2]}]})";
    unsigned seedValue = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seedValue));
    std::mt19937 rng(seedValue);
    long long stored = 0;  // purchases found after the restarts: the buying really ran
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string name = "Buyer" + std::to_string(round);
        auto server = Start();
        BotClient buyer(clientThread.io);
        buyer.Connect("127.0.0.1", server->port);
        ASSERT_EQ(buyer.Auth(name, "pw-" + name, false), 0);
        std::atomic<int> acknowledged = 0;
        buyer.SetHandler([&](const BotMessage& m) {
            if (m.id == static_cast<int>(ServerPackets::sendOrbelCount)) ++acknowledged;
        });
        const long long starting = GameConfig{}.starterOrbels;
        ASSERT_GE(starting, 20 * kCost);
        std::atomic<bool> stop = false;
        std::thread buying([&] {
            while (!stop) {
                Packet buy(ClientPackets::buyPack);
                buy.Write(static_cast<int32_t>(4));
                buyer.Send(buy);
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng() % 900));
        server->Kill();
        stop = true;
        buying.join();
        buyer.SetHandler(nullptr);

        Store store(dataDir);
        std::optional<AccountRecord> a = store.FindAccount(name);
        ASSERT_TRUE(a.has_value());
        const long long spent = starting - a->orbels;
        ASSERT_GE(spent, 0);
        EXPECT_EQ(spent % kCost, 0) << "a part of a price was taken";
        const long long bought = spent / kCost;
        EXPECT_EQ(Inventory::FromStorageJson(a->inventory).Count(kHat), bought * kHats)
            << "coins and items of different purchases were stored";
        EXPECT_GE(bought, acknowledged.load()) << "a purchase the buyer was told about is gone";
        stored += bought;
    }
    EXPECT_GT(stored, 0);
}

TEST_F(ServerProgram, ASecondServerOnTheSameDataDirectoryRefusesToStart) {
    auto first = Start();
    std::string secondLog = (dir.path / "second.log").string();
    ServerProcess second(dataDir, assets.Str(), secondLog);
    int status = 0;
    ASSERT_EQ(waitpid(second.pid, &status, 0), second.pid);
    second.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(secondLog);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("another server is already using the data directory " + dataDir), std::string::npos)
        << text;
    // The first one still serves, and once it is gone the directory is free.
    Enter(anchor, first->port, true);
    anchor.bot.reset();
    first->Kill();
    auto third = Start();
    Enter(anchor, third->port, false);
}

// `perHost` connections from each of `hosts` loopback addresses (127.2.0.1
// and on), left silent; their descriptors are added to `sockets`.
void ConnectFromManyHosts(uint16_t port, int hosts, int perHost, std::vector<int>& sockets) {
    for (int h = 0; h < hosts; ++h) {
        for (int i = 0; i < perHost; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockets.push_back(fd);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F020000u + static_cast<uint32_t>(h + 1));
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)), 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)), 0) << h << " " << i;
        }
    }
}

// Started under the usual soft limit of 1024 open files, the server still
// takes as many connections as its session bound promises: many hosts each
// holding their few unlogged connections do not leave it unable to accept.
TEST_F(ServerProgram, ManyHostsConnectionsBeyondTheUsualFileLimitLeaveALoginWorking) {
    constexpr int kHosts = 160, kPerHost = 8;  // 1280 connections, a few under every bound but the file limit
    const rlim_t needed = kHosts * kPerHost + 256;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < needed) {
        files.rlim_cur = std::min(needed, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // The child's hard limit is this process's: it must have room above 1024.
    if (files.rlim_cur < needed || files.rlim_max < 4096 + 512)
        GTEST_SKIP() << "needs " << needed << " open files here and a hard limit of at least 4608";
    auto server = Start(1024);
    std::vector<int> sockets;
    ConnectFromManyHosts(server->port, kHosts, kPerHost, sockets);
    ASSERT_EQ(sockets.size(), static_cast<size_t>(kHosts * kPerHost));
    // Welcomed within a second, and logged in within another.
    BotClient fresh(clientThread.io);
    ASSERT_NO_THROW(fresh.Connect("127.0.0.1", server->port, 1.0, "127.0.0.5"));
    Packet auth(ClientPackets::authUser);
    auth.Write(std::string_view("fresh"));
    auth.Write(std::string_view("password-fresh"));
    auth.Write(std::string_view("a@b.c"));
    auth.Write(false);
    auth.Write(std::string_view("KRV16"));
    auth.Write(std::string_view("device"));
    fresh.Send(auth);
    auto reply = fresh.WaitFor(static_cast<int>(ServerPackets::authUser), 1.0);
    ASSERT_TRUE(reply.has_value());
    Packet r = reply->Open();
    r.ReadString();
    r.ReadString();
    EXPECT_EQ(r.ReadInt(), 0);
    for (int fd : sockets)
        close(fd);
}

// Under a hard limit below what the session bound needs, the bound shrinks to
// fit: a flood of more connections than there are descriptors is met with
// welcomes and closed connections, never with connections left unanswered
// because the server can no longer accept.
TEST_F(ServerProgram, UnderALowHardFileLimitEveryConnectionIsWelcomedOrClosed) {
    constexpr int kHosts = 90, kPerHost = 8;  // 720 connections, more than the 700 files allowed
    constexpr rlim_t kLimit = 700;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t needed = kHosts * kPerHost + 64;
    if (files.rlim_cur < needed) {
        files.rlim_cur = std::min(needed, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < needed) GTEST_SKIP() << "needs " << needed << " open files here";
    auto server = Start(kLimit, kLimit);
    std::vector<int> sockets;
    ConnectFromManyHosts(server->port, kHosts, kPerHost, sockets);
    ASSERT_EQ(sockets.size(), static_cast<size_t>(kHosts * kPerHost));
    std::vector<pollfd> waiting;
    for (int fd : sockets)
        waiting.push_back(pollfd{fd, POLLIN, 0});
    size_t welcomed = 0, closed = 0;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (!waiting.empty() && Clock::now() < until) {
        if (poll(waiting.data(), waiting.size(), 100) <= 0) continue;
        std::erase_if(waiting, [&](const pollfd& p) {
            if (p.revents == 0) return false;
            char byte = 0;
            (recv(p.fd, &byte, 1, MSG_DONTWAIT) > 0 ? welcomed : closed) += 1;
            return true;
        });
    }
    EXPECT_TRUE(waiting.empty()) << waiting.size() << " connections got neither a welcome nor a close";
    EXPECT_GT(welcomed, 0u);
    EXPECT_GT(closed, 0u);
    for (int fd : sockets)
        close(fd);
    server->Kill();
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Only 700 open files allowed"), std::string::npos) << text.substr(0, 400);
}

}  // namespace
}  // namespace tessera::server::test
