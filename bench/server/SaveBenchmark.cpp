// The cost of one periodic save: every changed account and world of a busy
// server written in one transaction. Players each drop an item and pick it up
// again between saves, so every account and every world has changed. The same
// run measures a bare SQLite transaction that updates as many rows of the same
// sizes through prepared statements, the floor any save has to pay.

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <unistd.h>
#include <filesystem>
#include <map>

#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/WorldGenerator.h"
#include "server/store/Store.h"

namespace {

using namespace tessera;
using namespace tessera::server;

// Keeps the newest pickup id each client was told about; sends nothing.
class PickupTransport : public Transport {
public:
    // The first int of a frame is skipped and the second tells the packet kind; for a dropped item
    // the int after it is kept. A later drop overwrites the client's entry, so the map holds at
    // most one id per client.
    void SendTcp(int clientID, const Frame& frame) override {
        Packet p{std::span<const uint8_t>(*frame)};
        p.ReadInt();
        if (p.ReadInt() == static_cast<int>(ServerPackets::createDroppedItem))
            lastDrop[clientID] = p.ReadInt();
    }
    void SendUdp(int, const Frame&) override {}
    void Close(int) override {}
    // Both callbacks run inline, so handed-over work and its completion are finished when the call
    // returns. The benchmark therefore has no thread to wait for and no event loop to pump.
    void RunBlocking(std::function<void()> work, std::function<void()> done) override {
        work();
        done();
    }
    std::map<int, int> lastDrop;
};

class TempData {
public:
    // The process id separates programs running at once, the counter separates instances within
    // one program, and the removal clears what an earlier process with the same id left. The
    // directory itself is not created here.
    TempData() {
        static int counter = 0;
        path = std::filesystem::temp_directory_path() /
               ("tessera-save-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
    }
    // The error_code overload reports a failed removal through its argument; an exception leaving
    // a destructor would end the program.
    ~TempData() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// Feeds a packet straight into the game's TCP handler, as if the client had sent it, so no socket
// is part of the measurement.
void Send(GameServer& game, int client, Packet& p) {
    game.OnTcpMessage(client, std::span<const uint8_t>(p.ToArray()));
}

constexpr int kPlayersPerWorld = 10;

// state.range(0) players, ten to a world.
void BM_SaveChangedAccountsAndWorlds(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    // Declared before the store, so destroyed after it: the files are removed once the store is
    // gone.
    TempData dir;
    ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_SERVER_FIXTURES) + "/items.json");
    // The fixture has to contain an item named Dirt, because the lookup result is dereferenced
    // directly.
    const int dirt = *catalog.FindByName("Dirt");
    Store store(dir.path.string());
    PickupTransport transport;
    double now = 100.0;
    GameConfig config;
    config.hashCost = PasswordHash::Cost::Minimum;
    // The game reads this local by reference, so its time moves only when the loop below advances
    // it.
    config.clock = [&now] { return now; };
    GameServer game(config, catalog, store, transport);
    for (int id = 1; id <= players; ++id) {
        // Dividing by 250 keeps the last part below 250 and gives each player a different address:
        // id 249 ends in 0 and 249, id 250 in 1 and 0.
        game.OnConnect(id, "10.0." + std::to_string(id / 250) + "." + std::to_string(id % 250));
        Packet auth(ClientPackets::authUser);
        auth.Write("player" + std::to_string(id));
        auth.Write(std::string_view("pw"));
        auth.Write(std::string_view("p@example.invalid"));
        auth.Write(false);
        auth.Write(std::string_view("KRV16"));
        auth.Write(std::string_view("bench"));
        Send(game, id, auth);
        Packet join(ClientPackets::welcomeReceived);
        join.Write(static_cast<int32_t>(id));
        join.Write(std::string_view("bench"));
        // Ids start at 1, hence the subtraction: players 1 to 10 join SAVE0 and player 11 is the
        // first in SAVE1.
        join.Write("SAVE" + std::to_string((id - 1) / kPlayersPerWorld));
        join.Write(std::string_view("en-US"));
        Send(game, id, join);
    }
    // Saves what logging in and joining changed before timing starts, so the first timed save
    // doesn't carry the setup.
    game.SaveChanges();
    for (auto _ : state) {
        state.PauseTiming();
        now += 1.0;
        // All drops are sent before the first pickup, and the next loop relies on the transport
        // having recorded the ids during these calls.
        for (int id = 1; id <= players; ++id) {
            Packet drop(ClientPackets::itemAction);
            drop.Write(static_cast<int32_t>(0));
            drop.Write(static_cast<int32_t>(dirt));
            drop.Write(static_cast<int32_t>(1));
            Send(game, id, drop);
        }
        for (int id = 1; id <= players; ++id) {
            Packet take(ClientPackets::takeDroppedItem);
            // Indexing the map gives 0 for a client that was told of no drop.
            take.Write(static_cast<int32_t>(transport.lastDrop[id]));
            take.Write(static_cast<int32_t>(0));
            take.Write(static_cast<int32_t>(0));
            take.Write(engine::Vector2(0.0f, 0.0f));
            Send(game, id, take);
        }
        state.ResumeTiming();
        game.SaveChanges();
    }
    state.counters["accounts"] = players;
    // Rounds up so that a partly filled world counts: 20 players give 29 / 10 = 2, and 25 would
    // give 3.
    state.counters["worlds"] = (players + kPlayersPerWorld - 1) / kPlayersPerWorld;
}
BENCHMARK(BM_SaveChangedAccountsAndWorlds)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The same rows written straight through SQLite: one world's tile layers and
// one starter inventory, copied from what the server stored.
void BM_BareSqliteTransaction(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    const int worlds = (players + kPlayersPerWorld - 1) / kPlayersPerWorld;
    TempData dir;
    std::string layer, inventory;
    {
        // The catalog, generator and world live only in this block; the timed part needs just the
        // two packed strings.
        ItemCatalog catalog = ItemCatalog::FromFile(std::string(TESSERA_SERVER_FIXTURES) + "/items.json");
        WorldGenerator generator(catalog, GameData{});
        World w = generator.Generate("SAVE0");
        layer = w.PackLayer(World::kForeground);
        inventory = Inventory::Starter(catalog).StorageJson();
    }
    // SQLite can create the database file but not its parent directory.
    std::filesystem::create_directories(dir.path);
    SQLite::Database db((dir.path / "bare.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
    db.exec("CREATE TABLE a (id INTEGER PRIMARY KEY, inventory TEXT)");
    db.exec("CREATE TABLE w (id INTEGER PRIMARY KEY, fg BLOB, bg BLOB, drops TEXT)");
    // The timed statements are updates, which would match nothing and still succeed without these
    // rows, so ids 0 to players - 1 must exist first.
    for (int i = 0; i < players; ++i)
        db.exec("INSERT INTO a (id, inventory) VALUES (" + std::to_string(i) + ", '')");
    for (int i = 0; i < worlds; ++i)
        db.exec("INSERT INTO w (id, fg, bg, drops) VALUES (" + std::to_string(i) + ", x'', x'', '')");
    // Prepared once, outside the loop, so parsing the SQL is not timed.
    SQLite::Statement account(db, "UPDATE a SET inventory = ? WHERE id = ?");
    SQLite::Statement world(db, "UPDATE w SET fg = ?, bg = ?, drops = ? WHERE id = ?");
    for (auto _ : state) {
        SQLite::Transaction transaction(db);
        for (int i = 0; i < players; ++i) {
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            account.reset();
            account.bind(1, inventory);
            account.bind(2, i);
            account.exec();
        }
        for (int i = 0; i < worlds; ++i) {
            world.reset();
            world.bind(1, layer.data(), static_cast<int>(layer.size()));
            world.bind(2, layer.data(), static_cast<int>(layer.size()));
            world.bind(3, std::string("[]"));
            world.bind(4, i);
            world.exec();
        }
        transaction.commit();
    }
    state.counters["accounts"] = players;
    state.counters["worlds"] = worlds;
}
BENCHMARK(BM_BareSqliteTransaction)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
