/*
 * Exercises the game server from the outside: tests feed it connections and client packets through
 * GameHarness, then judge it by the packets it sends back, what ends up in the store and how many
 * players each world holds. Tests move time by raising h.now, which gets requests past the rate
 * limits. Take empties a client's outbox while Of only looks at it, so a Take before an action
 * makes later counts cover that action alone. Setting holdBlocking parks slow work, such as
 * password checks, until FinishHeld, which lets a test change sessions or the database in between.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "engine/core/Log.h"

namespace tessera::server {
namespace {

using test::GameHarness;
using test::Sent;

// Reduces packets to their ids in send order, so one comparison checks both which packets went out
// and their sequence.
std::vector<int> Ids(const std::vector<Sent>& sent) {
    std::vector<int> ids;
    for (const auto& s : sent)
        ids.push_back(s.id);
    return ids;
}

// Alice stays in game on client 1 while client 2 makes the failing attempts on a single
// connection, so a refusal must leave that connection able to try again. The cases also fix which
// check wins: a wrong password gives 3 and an old protocol gives 4, although Alice being in game
// would give 6. A taken name gives 1 even though its password "x" is too short to register with.
TEST(GameServerLogin, EveryReplyCode) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    h.game->OnConnect(2, "127.0.0.1");
    h.game->OnConnect(3, "127.0.0.1");
    EXPECT_EQ(h.Auth(1, "Alice", "password-1", false), 0);  // registered and logged in
    struct Case {
        const char* what;
        const char* name;
        const char* password;
        bool isLogin;
        const char* version;
        int code;
    } cases[] = {
        {"name taken ignoring case", "ALICE", "x", false, "KRV16", 1},
        {"no such account", "nobody", "x", true, "KRV16", 2},
        {"wrong password", "alice", "password-2", true, "KRV16", 3},
        {"old protocol", "alice", "password-1", true, "KRV15", 4},
        {"empty password", "alice", "", true, "KRV16", 5},
        {"empty name", "  ", "password-1", false, "KRV16", 5},
        {"already in game", "alice", "password-1", true, "KRV16", 6},
    };
    for (const auto& c : cases) {
        h.now += 10.0;  // stay clear of the login rate limit
        EXPECT_EQ(h.Auth(2, c.name, c.password, c.isLogin, c.version), c.code) << c.what;
    }
    // Once Alice leaves, the same login succeeds.
    h.game->OnDisconnect(1);
    // The earlier attempts still count towards the limit, so the clock moves on before the login
    // that has to succeed.
    h.now += 10.0;
    EXPECT_EQ(h.Auth(3, "alice", "password-1", true), 0);
}

// Reads the login packets field by field, which makes this test the record of their layout. A
// field added, dropped or moved on the server shows up here as a wrong value or as unread bytes.
TEST(GameServerLogin, SuccessSendsAccountWorldListCatalogAndInventoryInOrder) {
    GameHarness h;
    // Has to exist before the login, since the check at the end searches the lines logged while
    // the password was being handled.
    engine::LogCapture capture;
    h.game->OnConnect(1, "127.0.0.1");
    auto welcome = h.transport.Take(1);
    ASSERT_EQ(welcome.size(), 1u);
    ASSERT_EQ(welcome[0].id, static_cast<int>(ServerPackets::welcome));
    Packet w = welcome[0].Open();
    w.ReadString();
    EXPECT_EQ(w.ReadInt(), 1);
    EXPECT_EQ(w.ReadString(), "http://127.0.0.1:1/atlas.png");

    ASSERT_EQ(h.Auth(1, "Bob_1", "hunter2!", false), 0);
    auto sent = h.transport.Take(1);
    // The ids are written as plain numbers so that renumbering the enum fails here: 15 is the
    // account reply, 31 the world list, 6 the item catalog and 9 the inventory.
    EXPECT_EQ(Ids(sent), (std::vector<int>{15, 31, 6, 9}));

    Packet reply = sent[0].Open();
    EXPECT_EQ(reply.ReadString(), "Bob_1");
    EXPECT_EQ(reply.ReadString(), "hunter2!");  // echoed for the client's credential store
    EXPECT_EQ(reply.ReadInt(), 0);
    // The field after the result code is the bio, which a new account has no set value for here.
    reply.ReadString();
    EXPECT_EQ(reply.ReadInt(), 1);  // level
    EXPECT_EQ(reply.ReadInt(), 0);  // role
    EXPECT_EQ(reply.ReadLong(), 500);
    reply.ReadString();
    EXPECT_EQ(reply.ReadString(), "");  // no owned worlds yet
    // Nothing may follow the owned worlds; an extra field on the server would leave bytes over.
    EXPECT_EQ(reply.UnreadLength(), 0);

    // The catalog packet is a count followed by one length-prefixed JSON record per item, in
    // catalog order, so record i must carry the name of item i.
    Packet items = sent[2].Open();
    ASSERT_EQ(items.ReadInt(), h.catalog.Count());
    for (int i = 0; i < h.catalog.Count(); ++i) {
        int length = items.ReadInt();
        auto bytes = items.ReadBytes(length);
        auto record = nlohmann::json::parse(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(record["name"], h.catalog.Get(i).name);
    }
    EXPECT_EQ(items.UnreadLength(), 0);

    Packet inv = sent[3].Open();
    // The first inventory string is compressed JSON with one entry for each catalog item, whether
    // or not the player owns it. The list can therefore be indexed by catalog position, and a new
    // account has quantity 1 at position 7.
    auto json = nlohmann::json::parse(Compress::DecompressString(inv.ReadString()));
    EXPECT_EQ(json["items"].size(), static_cast<size_t>(h.catalog.Count()));
    EXPECT_EQ(json["items"][7]["quantity"], 1);
    // The second string only has to decompress without error; its content is not checked.
    EXPECT_NO_THROW(Compress::DecompressString(inv.ReadString()));

    // The password never reaches the log.
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.find("hunter2!"), std::string::npos) << line;
}

// Guards against a login that reads the account when the password check starts and hands out that
// copy when it ends. The first session changes the account in between, so such a copy would be
// stale and could later overwrite the newer data.
TEST(GameServerLogin, ALoginFinishingAfterTheOldSessionEndedGetsItsLatestData) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    // A second connection logs in while the first is still playing; the
    // password check takes a while.
    h.game->OnConnect(2, "127.0.0.1");
    h.transport.holdBlocking = true;
    // The result of Auth is ignored because the check is parked and no reply has been sent yet.
    h.Auth(2, "alice", "secret-alice", true);
    ASSERT_EQ(h.transport.held.size(), 1u);
    Packet bio(ClientPackets::changeBio);
    bio.Write(std::string_view("written by the first session"));
    h.Message(1, bio);
    // The old session must end before the check finishes; with Alice still in game the login would
    // be answered with 6 instead of 0.
    h.game->OnDisconnect(1);
    h.transport.holdBlocking = false;
    h.transport.FinishHeld();

    auto replies = h.transport.Of(2, ServerPackets::authUser);
    ASSERT_EQ(replies.size(), 1u);
    Packet r = replies[0].Open();
    r.ReadString();
    r.ReadString();
    ASSERT_EQ(r.ReadInt(), 0);
    // The bio was changed after the login was requested, so seeing it here proves the account is
    // read when the login completes.
    EXPECT_EQ(r.ReadString(), "written by the first session");
}

TEST(GameServerLogin, ARegistrationWithAShortPasswordOrNoAddressIsRefusedAndToldWhy) {
    GameHarness h;
    // Connects a fresh client, drops its welcome packet and sends a registration built by hand,
    // because the Auth helper is not given an e-mail address in these tests. Returns what the
    // server sent in answer.
    auto registerWith = [&](int client, const std::string& password, const std::string& email) {
        h.game->OnConnect(client, "127.0.0.1");
        h.transport.Take(client);
        Packet p(ClientPackets::authUser);
        p.Write(std::string_view("newcomer"));
        p.Write(password);
        p.Write(email);
        // False asks for a registration; true would be a login.
        p.Write(false);
        p.Write(std::string_view("KRV16"));
        p.Write(std::string_view("device"));
        h.Message(client, p);
        return h.transport.Take(client);
    };
    // Each case breaks one rule only: seven characters with a good address, then eleven characters
    // with an address that has no at sign. The reason text therefore shows which check refused it.
    const struct {
        const char* what;
        const char* password;
        const char* email;
        const char* reason;
    } refused[] = {
        {"seven characters", "1234567", "new@example.com", "Your password needs at least 8 characters."},
        {"no at sign", "long-enough", "newcomer.example.com",
         "Your e-mail address must look like name@example.com."},
    };
    // Each attempt uses its own connection: clients 1 and 2 for the refusals and 3 for the
    // registration that succeeds.
    int client = 1;
    for (const auto& c : refused) {
        h.now += 10.0;
        const std::vector<Sent> sent = registerWith(client++, c.password, c.email);
        // The reason comes last, so it is drawn over the reply's warning.
        ASSERT_EQ(Ids(sent), (std::vector<int>{static_cast<int>(ServerPackets::authUser),
                                               static_cast<int>(ServerPackets::sendNotification)}))
            << c.what;
        Packet notice = sent[1].Open();
        EXPECT_EQ(notice.ReadString(), "<color=red>Warning") << c.what;
        EXPECT_EQ(notice.ReadString(), c.reason) << c.what;
        Packet reply = sent[0].Open();
        reply.ReadString();
        reply.ReadString();
        // Code 4 is also the answer to an old protocol version, so the notification is what tells
        // the player the actual cause.
        EXPECT_EQ(reply.ReadInt(), 4) << c.what;
        EXPECT_FALSE(h.store->FindAccount("newcomer").has_value()) << c.what << ": no account made";
    }
    // Fixed, the same registration goes through.
    h.now += 10.0;
    const std::vector<Sent> sent = registerWith(client, "long-enough", "new@example.com");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].id, static_cast<int>(ServerPackets::authUser));
    EXPECT_TRUE(h.store->FindAccount("newcomer").has_value());
}

// The login is parked after the request and the database is damaged before it completes, so the
// error strikes in the finishing step, where no client message is being handled that could report
// it.
TEST(GameServerLogin, AStorageFailureWhileFinishingALoginIsAFailedLogin) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    h.transport.holdBlocking = true;
    h.Auth(1, "alice", "alice-password", false);
    ASSERT_EQ(h.transport.held.size(), 1u);
    {
        // A second connection opens the same database file. The inner scope closes it before the
        // server carries on.
        SQLite::Database db(h.temp->Str() + "/tessera.db", SQLite::OPEN_READWRITE);
        // The accounts table is left alone, so the failure has to come from a step that needs the
        // worlds table.
        db.exec("DROP TABLE worlds");
    }
    ASSERT_NO_THROW(h.transport.FinishHeld());
    auto replies = h.transport.Of(1, ServerPackets::authUser);
    ASSERT_EQ(replies.size(), 1u);
    Packet r = replies[0].Open();
    EXPECT_EQ(r.ReadString(), "alice");
    EXPECT_EQ(r.ReadString(), "alice-password");
    EXPECT_EQ(r.ReadInt(), 4);
    // A failed reply stops after the code, unlike a successful one, which goes on with the bio,
    // level and the rest.
    EXPECT_EQ(r.UnreadLength(), 0);
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::sendInventoryData).empty());
    // Not half logged in: world requests are still ignored.
    h.transport.Take(1);
    h.Join(1, "START");
    EXPECT_TRUE(h.transport.Take(1).empty());
}

// Join and chat are dropped without any answer before login, and the join must not create a player
// entry in the world either.
TEST(GameServerLogin, MessagesBeforeLoginChangeNothing) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    h.transport.Take(1);
    h.Join(1, "START");
    h.Chat(1, "hello");
    EXPECT_TRUE(h.transport.Take(1).empty());
    EXPECT_EQ(h.game->PlayersIn("START"), 0);
}

TEST(GameServerWorlds, JoinSendsWorldThenPickupsThenSpawnsForEveryone) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    auto first = h.transport.Take(1);
    // Packet 30 carries the world. It is searched for by id because login packets and others come
    // before it in the outbox.
    auto data = std::find_if(first.begin(), first.end(), [](const Sent& s) { return s.id == 30; });
    ASSERT_NE(data, first.end());
    auto world = GameHarness::DecodeWorld(*data);
    EXPECT_EQ(world.name, "START");
    // Both layers are flat lists with exactly one entry per cell, so the client can find a tile
    // from its position and the width.
    EXPECT_EQ(static_cast<int>(world.fg.size()), world.width * world.height);
    EXPECT_EQ(static_cast<int>(world.bg.size()), world.width * world.height);
    // A newly generated world has no damaged tiles, so each one carries the full health the
    // catalog gives its item.
    for (const auto& [id, health] : world.fg)
        EXPECT_EQ(health, h.catalog.HealthOf(id));
    EXPECT_EQ(world.color.size(), 7u);
    EXPECT_EQ(world.color[0], '#');
    EXPECT_EQ(world.theme, "forest");
    EXPECT_GT(world.value, 0);
    // The player's own spawn must come last, after the world and its pickups, so that there is a
    // world to be placed in.
    EXPECT_EQ(first.back().id, static_cast<int>(ServerPackets::spawnPlayer));

    // The name is trimmed and upper-cased before the lookup: "  start " must lead into Alice's
    // START and not create a second world.
    h.Enter(2, "bob", "  start ");
    auto second = h.transport.Take(2);
    std::vector<int> spawned;
    for (const auto& s : second) {
        if (s.id != 2) continue;
        Packet p = s.Open();
        spawned.push_back(p.ReadInt());
        std::string name = p.ReadString();
        // The fields are read only to move past them in order; the unread length below then proves
        // that the packet has exactly this layout.
        p.ReadInt();
        p.ReadString();
        p.ReadVector2();
        p.ReadVector2();
        p.ReadVector2();
        std::string costumes = p.ReadString();
        EXPECT_EQ(costumes.front(), ':');
        p.ReadString();
        p.ReadInt();
        EXPECT_EQ(p.UnreadLength(), 0);
    }
    EXPECT_EQ(spawned, (std::vector<int>{1, 2}));  // the one already there, then bob himself
    // Alice's outbox was emptied after her own join, so the single spawn found here is Bob's, and
    // she is not sent her own again.
    auto toAlice = h.transport.Of(1, ServerPackets::spawnPlayer);
    ASSERT_EQ(toAlice.size(), 1u);
    EXPECT_EQ(toAlice[0].Open().ReadInt(), 2);
    EXPECT_EQ(h.game->PlayersIn("START"), 2);
}

TEST(GameServerWorlds, BadNamesGetReplyThreeAndNoWorld) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    ASSERT_EQ(h.Auth(1, "alice", "alice-password", false), 0);
    // An inner space is refused, although spaces around a name are trimmed away. The letter
    // outside ASCII is split from "BER" because B and E are hex digits and would otherwise be read
    // as part of the escape. The last name is 26 letters long.
    for (const char* name : {"", "has space",
                             "\xC3\x9c"
                             "BER",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
        // Clears the previous round, so that exactly one reply is counted for each name.
        h.transport.Take(1);
        h.now += 10.0;
        h.Join(1, name);
        auto replies = h.transport.Of(1, ServerPackets::reply);
        ASSERT_EQ(replies.size(), 1u) << name;
        EXPECT_EQ(replies[0].Open().ReadInt(), 3);
        EXPECT_TRUE(h.transport.Of(1, ServerPackets::tempWorldData).empty());
    }
}

TEST(GameServerWorlds, EveryJoinRequestIsAnsweredEvenWhenTooFrequent) {
    // A client waits on its loading screen until the world or reply 3 comes.
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    ASSERT_EQ(h.Auth(1, "alice", "alice-password", false), 0);
    h.transport.Take(1);
    const int requests = 12;
    // The clock is not moved between requests, so some must hit the limit. Alternating the names
    // makes each accepted join a real change of world.
    for (int i = 0; i < requests; ++i)
        h.Join(1, i % 2 == 0 ? "ONE" : "TWO");
    auto worlds = h.transport.Of(1, ServerPackets::tempWorldData);
    int refused = 0;
    for (const auto& r : h.transport.Of(1, ServerPackets::reply)) {
        // Only code 3 is a refusal. Switching worlds also sends code 1 for leaving the old one,
        // and counting that would answer some requests twice.
        if (r.Open().ReadInt() == 3) ++refused;
    }
    EXPECT_FALSE(worlds.empty());
    EXPECT_GT(refused, 0);
    // Each request ends in exactly one world or one refusal, so the two counts add up to 12; a
    // lower sum means a client left waiting.
    EXPECT_EQ(static_cast<int>(worlds.size()) + refused, requests);
}

TEST(GameServerWorlds, LeavingAndSwitchingWorldsTellTheOthers) {
    GameHarness h;
    h.Enter(1, "alice", "ONE");
    h.Enter(2, "bob", "ONE");
    h.transport.Take(1);
    h.transport.Take(2);
    h.now += 10.0;
    h.Join(2, "TWO");  // a join while in a world leaves the old one first
    auto bob = h.transport.Take(2);
    ASSERT_GE(bob.size(), 2u);
    // The reply with code 1 confirms that Bob has left ONE and must precede everything about TWO,
    // or the client would clear away the new world.
    EXPECT_EQ(bob[0].id, static_cast<int>(ServerPackets::reply));
    EXPECT_EQ(bob[0].Open().ReadInt(), 1);
    auto gone = h.transport.Of(1, ServerPackets::disconnectUser);
    ASSERT_EQ(gone.size(), 1u);
    // The packet names the player who left, here client 2, so the others can remove the right
    // figure.
    EXPECT_EQ(gone[0].Open().ReadInt(), 2);
    EXPECT_EQ(h.game->PlayersIn("ONE"), 1);
    EXPECT_EQ(h.game->PlayersIn("TWO"), 1);

    Packet leave(ClientPackets::leaveWorld);
    leave.Write(static_cast<int32_t>(1));
    h.Message(1, leave);
    auto replies = h.transport.Of(1, ServerPackets::reply);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].Open().ReadInt(), 1);
    EXPECT_EQ(h.game->PlayersIn("ONE"), 0);
}

// Worlds that were only visited are not written, which works because generation depends on the
// name and can be repeated. A change makes the world worth storing.
TEST(GameServerWorlds, VisitedWorldsAreStoredOnlyOnceSomethingInThemChanges) {
    GameHarness h;
    h.Enter(1, "alice", "FIRST");
    for (const char* name : {"SECOND", "THIRD"}) {
        h.now += 10.0;
        h.Join(1, name);
    }
    h.now += 10.0;
    // Going back to FIRST means it was left and entered again, and even that must not count as a
    // change.
    h.Join(1, "FIRST");
    h.game->SaveChanges();
    for (const char* name : {"FIRST", "SECOND", "THIRD"})
        EXPECT_FALSE(h.store->LoadWorld(name).has_value()) << name;
    // A pickup dropped in the world is stored with it, and the world comes
    // back as it was generated around it.
    const int dirt = *h.catalog.FindByName("Dirt");
    Packet drop(ClientPackets::itemAction);
    drop.Write(static_cast<int32_t>(0));
    drop.Write(static_cast<int32_t>(dirt));
    drop.Write(static_cast<int32_t>(1));
    h.Message(1, drop);
    h.game->SaveChanges();
    std::optional<World> stored = h.store->LoadWorld("FIRST");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->Drops().size(), 1u);
    EXPECT_EQ(stored->Drops().begin()->second.itemID, dirt);
    // A separate generator with default settings must produce the same tiles from the name alone.
    // If it did not, a world left unstored would look different on the next visit.
    World generated = WorldGenerator(h.catalog, GameData{}).Generate("FIRST");
    EXPECT_EQ(stored->TileListText(World::kForeground), generated.TileListText(World::kForeground));
    EXPECT_FALSE(h.store->LoadWorld("SECOND").has_value());
}

// Dave is logged in but in no world, so he receives the list without being counted in it. BUSY
// holds two players and QUIET one, which gives "BUSY:2|QUIET:1".
TEST(GameServerWorlds, WorldListShowsActiveWorldsWithCounts) {
    GameHarness h;
    h.Enter(1, "alice", "BUSY");
    h.Enter(2, "bob", "BUSY");
    h.Enter(3, "carol", "QUIET");
    h.game->OnConnect(4, "127.0.0.1");
    ASSERT_EQ(h.Auth(4, "dave", "dave-password", false), 0);
    auto list = h.transport.Of(4, ServerPackets::sendActiveWorlds);
    ASSERT_EQ(list.size(), 1u);
    Packet p = list[0].Open();
    EXPECT_EQ(p.ReadString(), "BUSY");
    EXPECT_EQ(p.ReadString(), "BUSY:2|QUIET:1");
}

TEST(GameServerRelays, MovesGoToOthersOverDatagramsSizesToOthersAnimationsToAll) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    // Brings Alice to x 12 first, so the move under test is a step of only 0.5.
    h.Walk(1, 12.0f, 33.25f);
    h.transport.Take(1);
    h.transport.Take(2);

    h.Move(1, 12.5f, 33.25f);
    auto moves = h.transport.Take(2);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].id, static_cast<int>(ServerPackets::playerPosition));
    EXPECT_TRUE(moves[0].udp);
    Packet m = moves[0].Open();
    EXPECT_EQ(m.ReadInt(), 1);
    auto pos = m.ReadVector2();
    EXPECT_FLOAT_EQ(pos.x, 12.5f);
    EXPECT_FLOAT_EQ(pos.y, 33.25f);
    EXPECT_TRUE(h.transport.Take(1).empty());  // never echoed to the mover

    Packet size(ClientPackets::playerSize);
    // The negative x has to arrive unchanged, so the relay must not clamp sizes to positive
    // values.
    size.Write(engine::Vector3(-1.0f, 1.0f, 1.0f));
    h.Message(1, size);
    EXPECT_TRUE(h.transport.Take(1).empty());
    auto sizes = h.transport.Of(2, ServerPackets::playerSize);
    ASSERT_EQ(sizes.size(), 1u);
    Packet s = sizes[0].Open();
    EXPECT_EQ(s.ReadInt(), 1);
    EXPECT_FLOAT_EQ(s.ReadVector2().x, -1.0f);

    Packet anim(ClientPackets::changeAnimation);
    anim.Write(static_cast<int32_t>(1));
    h.Message(1, anim);
    // Unlike moves and sizes, an animation also goes back to its sender, so both clients get
    // exactly one.
    EXPECT_EQ(h.transport.Of(1, ServerPackets::changeAnimation).size(), 1u);
    EXPECT_EQ(h.transport.Of(2, ServerPackets::changeAnimation).size(), 1u);
}

// A message that ends before its fields do must be reported by a false result, even from a player
// who is logged in and in a world.
TEST(GameServerRelays, TruncatedMessagesAreRejected) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    std::vector<uint8_t> bodies[] = {
        {3, 0, 0, 0, 7, 0, 0, 0},  // editWorldData without its point
        {5, 0, 0, 0, 9, 0, 0, 0},  // chat whose text length runs past the end
        {1, 0},                    // not even an identifier
    };
    for (const auto& body : bodies)
        EXPECT_FALSE(h.game->OnTcpMessage(1, body));
}

TEST(GameServerChat, LinesAndBubblesReachTheWorldWithTagsRemoved) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    h.transport.Take(1);
    h.transport.Take(2);
    // Removing tags once is not enough: taking "<b>" out of "<<b>b>there" joins the rest into
    // "<b>there", a new tag. Stripping has to go on until none is left, which gives "hi there".
    h.Chat(1, "<color=red>hi</color> <<b>b>there");
    for (int client : {1, 2}) {
        auto lines = h.transport.Of(client, ServerPackets::sendChatMessage);
        ASSERT_EQ(lines.size(), 1u);
        std::string line = lines[0].Open().ReadString();
        EXPECT_NE(line.find("alice"), std::string::npos);
        // The chat line has the sender's name and other text around the message, so it is
        // searched; the bubble holds the message alone and is compared exactly.
        EXPECT_NE(line.find("hi there"), std::string::npos);
        EXPECT_EQ(line.find("color=red"), std::string::npos);
        EXPECT_EQ(line.find("<b>"), std::string::npos);
        auto bubbles = h.transport.Of(client, ServerPackets::sendChatBubble);
        ASSERT_EQ(bubbles.size(), 1u);
        Packet b = bubbles[0].Open();
        EXPECT_EQ(b.ReadInt(), 1);
        EXPECT_EQ(b.ReadString(), "hi there");
        EXPECT_GT(b.ReadFloat(), 0.0f);
    }
}

// All 50 messages are sent without moving the clock. At least one must get through, so that normal
// chat works, and fewer than ten.
TEST(GameServerChat, FloodingIsLimited) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.transport.Take(1);
    for (int i = 0; i < 50; ++i)
        h.Chat(1, "spam");
    auto lines = h.transport.Of(1, ServerPackets::sendChatMessage);
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LT(lines.size(), 10u);
}

TEST(GameServerChat, BioIsStrippedStoredAndSentToTheWorld) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    h.transport.Take(2);
    Packet bio(ClientPackets::changeBio);
    bio.Write(std::string_view("<size=300%>builder</size>"));
    h.Message(1, bio);
    auto updates = h.transport.Of(2, ServerPackets::updateClientData);
    ASSERT_EQ(updates.size(), 1u);
    Packet u = updates[0].Open();
    EXPECT_EQ(u.ReadInt(), 1);
    EXPECT_EQ(u.ReadString(), "builder");
    // The stored bio is already the stripped one, without a call to SaveChanges, so the tags
    // cannot come back when the account is loaded again.
    EXPECT_EQ(h.store->FindAccount("alice")->bio, "builder");
}

TEST(GameServerChat, ChangeAuthDataChecksThePassword) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.transport.Take(1);
    Packet wrong(ClientPackets::changeAuthData);
    wrong.Write(std::string_view("not-it"));
    wrong.Write(std::string_view("newpass"));
    // With 0 in this field the second string becomes the new password.
    wrong.Write(static_cast<int32_t>(0));
    h.Message(1, wrong);
    auto notes = h.transport.Of(1, ServerPackets::sendNotification);
    ASSERT_EQ(notes.size(), 1u);
    Packet n = notes[0].Open();
    n.ReadString();
    EXPECT_EQ(n.ReadString(), "Password doesn't match");
    // The store keeps only a hash, so the unchanged password is shown by verifying the old one
    // against it.
    EXPECT_TRUE(PasswordHash::Verify(h.store->FindAccount("alice")->passwordHash, "secret-alice"));

    h.now += 10.0;
    Packet right(ClientPackets::changeAuthData);
    right.Write(std::string_view("secret-alice"));
    right.Write(std::string_view("newpass"));
    right.Write(static_cast<int32_t>(0));
    h.Message(1, right);
    // Two, because Of leaves packets in place: the earlier refusal is counted along with the new
    // notice.
    EXPECT_EQ(h.transport.Of(1, ServerPackets::sendNotification).size(), 2u);
    std::string hash = h.store->FindAccount("alice")->passwordHash;
    EXPECT_TRUE(PasswordHash::Verify(hash, "newpass"));
    EXPECT_FALSE(PasswordHash::Verify(hash, "secret-alice"));
}

}  // namespace
}  // namespace tessera::server

namespace tessera::server {
namespace {

// The new password must not live on in memory when it could not be written, or the running server
// and the store would disagree about which one is valid.
TEST(GameServerChat, ChangeAuthDataThatCannotBeStoredIsReportedAndTakenBack) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.transport.Take(1);
    h.transport.holdBlocking = true;
    Packet change(ClientPackets::changeAuthData);
    change.Write(std::string_view("secret-alice"));
    change.Write(std::string_view("newpass"));
    change.Write(static_cast<int32_t>(0));
    h.Message(1, change);
    ASSERT_EQ(h.transport.held.size(), 1u);
    {
        SQLite::Database db(h.temp->Str() + "/tessera.db", SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE accounts");
    }
    ASSERT_NO_THROW(h.transport.FinishHeld());
    auto notes = h.transport.Of(1, ServerPackets::sendNotification);
    ASSERT_EQ(notes.size(), 1u);
    Packet n = notes[0].Open();
    n.ReadString();
    EXPECT_EQ(n.ReadString(), "An error occured");
    // The old password is still the one the server checks against.
    h.transport.holdBlocking = false;
    // Removes the first error notice, so the one counted below belongs to the second attempt.
    h.transport.Take(1);
    h.now += 10.0;
    // Sends the same request again, with the old password as proof. Had the server kept the new
    // one, the answer would be "Password doesn't match"; failing at storage once more shows that
    // the old password passed the check.
    h.Message(1, change);
    notes = h.transport.Of(1, ServerPackets::sendNotification);
    ASSERT_EQ(notes.size(), 1u);
    Packet again = notes[0].Open();
    again.ReadString();
    EXPECT_EQ(again.ReadString(), "An error occured");
}

TEST(GameServerRelays, FishingLinesReachTheOthersAndCraftRequestsAreNotLines) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    h.transport.Take(1);
    h.transport.Take(2);
    // Packet 20 is used both for crafting, with two integers, and for casting a line, with a
    // point. Read as float bits, 1 and 2 would be about 1.4e-45 and 2.8e-45, a point next to the
    // origin, and that must not reach Bob as a line.
    Packet craft(20);
    craft.Write(static_cast<int32_t>(1));
    craft.Write(static_cast<int32_t>(2));
    h.Message(1, craft);
    EXPECT_TRUE(h.transport.Take(2).empty());

    Packet start(20);
    start.Write(engine::Vector2(10.5f, 20.5f));
    h.Message(1, start);
    Packet stop(21);
    stop.Write(static_cast<int32_t>(0));
    h.Message(1, stop);
    auto got = h.transport.Take(2);
    ASSERT_EQ(got.size(), 2u);
    // The start is relayed as 40 with the sender's id and the point, the stop as 41 with the
    // sender's id.
    EXPECT_EQ(got[0].id, 40);
    Packet s = got[0].Open();
    EXPECT_EQ(s.ReadInt(), 1);
    EXPECT_FLOAT_EQ(s.ReadVector2().y, 20.5f);
    EXPECT_EQ(got[1].id, 41);
    EXPECT_EQ(got[1].Open().ReadInt(), 1);
    // Alice's outbox was emptied before the craft request, so this covers all three packets: her
    // own line is not sent back to her.
    EXPECT_TRUE(h.transport.Take(1).empty());
}

}  // namespace
}  // namespace tessera::server

namespace tessera::server {
namespace {

TEST(GameServerWorlds, AStorageFailureEndsOnlyTheConnectionThatMetIt) {
    GameHarness h;
    h.Enter(1, "alice", "START");
    h.Enter(2, "bob", "START");
    {
        // Another program breaks the database under the running server.
        SQLite::Database db(h.temp->Str() + "/tessera.db", SQLite::OPEN_READWRITE);
        // START is already loaded and stays playable from memory; only loading or saving a world
        // runs into the missing table.
        db.exec("DROP TABLE worlds");
    }
    h.transport.Take(1);
    h.transport.Take(2);
    // Built by hand and passed straight to OnTcpMessage, because the test needs its return value.
    Packet join(ClientPackets::welcomeReceived);
    join.Write(static_cast<int32_t>(1));
    join.Write(std::string_view("alice"));
    join.Write(std::string_view("ELSEWHERE"));
    join.Write(std::string_view("en-US"));
    join.ToArray();
    // Starts as true so that the false expected below can only come from the call itself.
    bool kept = true;
    ASSERT_NO_THROW(kept = h.game->OnTcpMessage(1, std::span<const uint8_t>(join.ToArray())));
    EXPECT_FALSE(kept);
    // A false result asks the caller to end the connection, so the test does that here as the
    // transport would.
    ASSERT_NO_THROW(h.game->OnDisconnect(1));

    // The game goes on for everyone else.
    h.now += 10.0;
    h.Chat(2, "still here");
    EXPECT_EQ(h.transport.Of(2, ServerPackets::sendChatMessage).size(), 1u);
    // The last player leaving cannot save the world, yet still leaves fully.
    ASSERT_NO_THROW(h.game->OnDisconnect(2));
    // Bob must be taken out of the world although saving it failed, or he would be counted as
    // present after his connection is gone.
    EXPECT_EQ(h.game->PlayersIn("START"), 0);
}

TEST(GameServerWorlds, StoredItemsTheCatalogLacksAreEmptiedOnLoad) {
    GameHarness h;
    // A world of 4 by 3 cells. At takes the layer, x and y, with 0 for the foreground and 1 for
    // the background.
    World odd("ODD", 4, 3);
    odd.At(0, 1, 1) = {999, 5};
    odd.At(1, 2, 2) = {-3, 1};
    odd.At(0, 3, 0) = {2, 1};  // damaged dirt
    odd.AddDrop(999, 1, engine::Vector2(1.0f, 1.0f));
    odd.AddDrop(2, 3, engine::Vector2(2.0f, 1.0f));
    // Stored before Alice enters, so that her join loads this world instead of generating one.
    h.store->SaveWorld(odd);
    h.Enter(1, "alice", "ODD");
    auto data = h.transport.Of(1, ServerPackets::tempWorldData);
    ASSERT_EQ(data.size(), 1u);
    auto w = GameHarness::DecodeWorld(data[0]);
    ASSERT_EQ(w.width, 4);
    // Cells are numbered y * width + x: the unknown item 999 at (1, 1) is entry 5, and -3 at (2,
    // 2) is entry 10 of the background. Both must have become 0.
    EXPECT_EQ(w.fg[1 * 4 + 1].first, 0);
    EXPECT_EQ(w.bg[2 * 4 + 2].first, 0);
    // The dirt at (3, 0) is entry 3. It was stored with health 1 and comes back with full health,
    // so tile damage does not outlast a reload.
    EXPECT_EQ(w.fg[3], (std::pair<int, int>{2, h.catalog.HealthOf(2)}));
    auto drops = h.transport.Of(1, ServerPackets::createDroppedItem);
    // Only the dirt pickup is left, with its amount of 3; the one holding item 999 is dropped
    // rather than sent to a client that could not show it.
    ASSERT_EQ(drops.size(), 1u);
    Packet d = drops[0].Open();
    d.ReadInt();
    EXPECT_EQ(d.ReadInt(), 2);
    EXPECT_EQ(d.ReadInt(), 3);
}

}  // namespace
}  // namespace tessera::server
