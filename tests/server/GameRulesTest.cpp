/*
 * Plays through the rules of a shared world and compares what each client is told about them:
 * breaking and placing blocks, pickups, signs, claims, item actions, costumes, commands and
 * saving. Every test starts from the same fixture, with alice, bob and the operator opuser as
 * clients 1, 2 and 3 in one world, and emptied outboxes. A typical test acts as one client, then
 * reads the packets another client received, since that shows the change was broadcast. Results
 * gather until Clear, so a count covers everything since the last one. Each test has its own
 * harness and temporary store, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"

namespace tessera::server {
namespace {

using test::GameHarness;
using test::Sent;

// Two players standing at the main door of a fresh world.
class GameRules : public ::testing::Test {
protected:
    // Alice enters first and her copy of the world is decoded to find the main door, from which
    // the tests work out their coordinates. Client 3 uses the name on the harness's operator list,
    // which gives it the operator commands.
    void SetUp() override {
        h.Enter(1, "alice", "START");
        auto sent = h.transport.Take(1);
        for (const auto& s : sent) {
            if (s.id == static_cast<int>(ServerPackets::tempWorldData)) world = GameHarness::DecodeWorld(s);
        }
        // Stops here if no world arrived, since a width of zero would make the divisions below
        // invalid.
        ASSERT_GT(world.width, 0);
        int door = *h.catalog.FindByName("Main Door");
        for (size_t i = 0; i < world.fg.size(); ++i) {
            if (world.fg[i].first == door) {
                doorX = static_cast<int>(i) % world.width;
                doorY = static_cast<int>(i) / world.width;
            }
        }
        h.Enter(2, "bob", "START");
        h.Enter(3, "opuser", "START");
        Clear();
    }
    // Also moves the clock by one second, which counts toward any test that measures time.
    void Clear() {
        for (int c : {1, 2, 3})
            h.transport.Take(c);
        h.now += 1.0;
    }
    // Reads the snapshot taken in SetUp, so later edits do not show here. The coordinates must lie
    // inside the world, as there is no bounds check.
    int FgAt(int x, int y) const { return world.fg[static_cast<size_t>(y * world.width + x)].first; }
    // Points name tiles the way the client does: the tile plus one half.
    void EditTile(int client, int item, int x, int y) {
        h.Edit(client, item, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    }
    struct Edit {
        int id, health;
        engine::Vector2 pos;
        int layer;
    };
    // Decodes the edits received since the last Clear, oldest first. Id 0 means the tile is now
    // empty; layer 0 is the foreground and 1 the background.
    std::vector<Edit> Edits(int client) {
        std::vector<Edit> out;
        for (const auto& s : h.transport.Of(client, ServerPackets::editWorldData)) {
            Packet p = s.Open();
            Edit e;
            e.id = p.ReadInt();
            e.health = p.ReadInt();
            e.pos = p.ReadVector2();
            e.layer = p.ReadInt();
            p.ReadInt();
            out.push_back(e);
        }
        return out;
    }
    // Gives the newest count reported for the item since the last Clear, or -1 if there was no
    // report. That differs from 0, which says the player was told that none are left.
    int CountReported(int client, int item) {
        int last = -1;
        for (const auto& s : h.transport.Of(client, ServerPackets::editInventoryData)) {
            Packet p = s.Open();
            if (p.ReadInt() == item) last = p.ReadInt();
        }
        return last;
    }
    void Command(int client, const std::string& text) { h.Chat(client, text); }
    std::vector<std::string> Lines(int client) {
        std::vector<std::string> out;
        for (const auto& s : h.transport.Of(client, ServerPackets::sendChatMessage))
            out.push_back(s.Open().ReadString());
        return out;
    }

    // Must stay above grass and dirt: members are initialised in the order they are declared, and
    // those two look up names in this harness's catalog.
    GameHarness h;
    GameHarness::ClientWorld world;
    int doorX = -1, doorY = -1;
    const int grass = *h.catalog.FindByName("Grass");
    const int dirt = *h.catalog.FindByName("Dirt");
};

TEST_F(GameRules, PunchesDamageThenBreakAndEveryoneSeesIt) {
    int x = doorX + 1, y = doorY - 1;
    ASSERT_EQ(FgAt(x, y), grass);
    int full = h.catalog.HealthOf(grass);
    // One punch takes one point of health, so as many punches as the block has health break it.
    for (int i = 1; i <= full; ++i)
        EditTile(1, ItemCatalog::kFist, x, y);
    for (int client : {1, 2}) {
        auto edits = Edits(client);
        ASSERT_EQ(static_cast<int>(edits.size()), full);
        for (int i = 0; i < full - 1; ++i) {
            EXPECT_EQ(edits[static_cast<size_t>(i)].id, grass);
            // With a full health of 3 the reports are 2, then 1, and the third punch sends id 0
            // instead of a health of 0.
            EXPECT_EQ(edits[static_cast<size_t>(i)].health, full - 1 - i);
        }
        EXPECT_EQ(edits.back().id, 0);
        EXPECT_FLOAT_EQ(edits.back().pos.x, static_cast<float>(x));
        EXPECT_FLOAT_EQ(edits.back().pos.y, static_cast<float>(y));
        EXPECT_EQ(edits.back().layer, 0);
        EXPECT_EQ(h.transport.Of(client, ServerPackets::createDroppedItem).size(), 1u);
    }
}

TEST_F(GameRules, ABrokenBlocksDropIsPickedUpByANearbyPlayer) {
    int x = doorX + 1, y = doorY - 1;
    for (int i = 0; i < h.catalog.HealthOf(grass); ++i)
        EditTile(1, ItemCatalog::kFist, x, y);
    // Read from bob's outbox although alice broke the block, because bob is the one who picks it
    // up.
    auto drops = h.transport.Of(2, ServerPackets::createDroppedItem);
    ASSERT_EQ(drops.size(), 1u);
    Packet d = drops[0].Open();
    int dropID = d.ReadInt();
    int item = d.ReadInt();
    int quantity = d.ReadInt();
    engine::Vector2 at = d.ReadVector2();
    // A broken block may leave itself or gems, so the test accepts either and uses whatever the
    // packet named from here on.
    EXPECT_TRUE(item == grass || item == h.catalog.gemID) << item;
    EXPECT_GT(quantity, 0);
    Clear();

    Packet take(ClientPackets::takeDroppedItem);
    take.Write(static_cast<int32_t>(dropID));
    take.Write(static_cast<int32_t>(item));
    take.Write(static_cast<int32_t>(999));  // the client's idea of the amount is not trusted
    take.Write(at);
    h.Message(2, take);
    EXPECT_EQ(CountReported(2, item), quantity);
    // All three clients must be told, the taker included, or the pickup would stay on somebody's
    // screen.
    for (int client : {1, 2, 3}) {
        auto removed = h.transport.Of(client, ServerPackets::removeDroppedItem);
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0].Open().ReadInt(), dropID);
    }
    // A second take of the same pickup gives nothing.
    Clear();
    // The same packet is sent again with the same pickup id, and even a refusal must not be
    // answered.
    h.Message(2, take);
    EXPECT_TRUE(h.transport.Take(2).empty());
}

TEST_F(GameRules, AWalkFasterThanTheRelayLimitEndsWhereThePlayerStopped) {
    // A client with a high frame rate walks twenty tiles.
    int tx = doorX < world.width / 2 ? doorX + 20 : doorX - 20;
    // Searches downward from the top row for the first solid tile of the target column. Y grows
    // upward, so a player standing on that tile is at top + 1.
    int top = world.height - 1;
    while (top > 0 && FgAt(tx, top) == 0)
        --top;
    // At walking speed, some 135 moves a second, the last hundred of them
    // delivered in one bunch.
    const int steps = 600;
    // 20 tiles at 4.5 tiles a second take about 4.44 seconds, which over 600 moves is some 7.4
    // milliseconds each.
    const double stepSeconds = 20.0 / 4.5 / steps;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        // The clock stops for the last 100 moves, so they all arrive at one instant and the relay
        // limit holds back the final position.
        if (i <= steps - 100) h.now += stepSeconds;
        h.Move(1, static_cast<float>(doorX) + t * static_cast<float>(tx - doorX),
               static_cast<float>(top + 1));
    }
    auto relayed = h.transport.Of(2, ServerPackets::playerPosition);
    ASSERT_FALSE(relayed.empty());
    // Fewer relayed than sent proves that the limit was reached; otherwise the rest of the test
    // would show nothing.
    ASSERT_LT(relayed.size(), static_cast<size_t>(steps));
    Clear();

    // Where the player stopped reaches the others on the next tick, once.
    h.game->Tick();
    auto flushed = h.transport.Of(2, ServerPackets::playerPosition);
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_TRUE(flushed[0].udp);
    Packet m = flushed[0].Open();
    EXPECT_EQ(m.ReadInt(), 1);
    EXPECT_FLOAT_EQ(m.ReadVector2().x, static_cast<float>(tx));
    // The player who moved is not sent his own position.
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::playerPosition).empty());
    Clear();
    // With no new move, a second tick has nothing left to send.
    h.game->Tick();
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::playerPosition).empty());

    // Reach is judged from there too: the tile underfoot can be punched.
    EditTile(1, ItemCatalog::kFist, tx, top);
    auto edits = Edits(2);
    ASSERT_EQ(edits.size(), 1u);
    // An exact comparison is fine, since whole numbers of this size are held exactly in a float.
    EXPECT_EQ(edits[0].pos.x, static_cast<float>(tx));
    EXPECT_EQ(edits[0].pos.y, static_cast<float>(top));
}

TEST_F(GameRules, PickupsOutOfReachStayOnTheGround) {
    int x = doorX + 1, y = doorY - 1;
    for (int i = 0; i < h.catalog.HealthOf(grass); ++i)
        EditTile(1, ItemCatalog::kFist, x, y);
    Packet d = h.transport.Of(2, ServerPackets::createDroppedItem).at(0).Open();
    int dropID = d.ReadInt();
    // Bob ends nine tiles from the broken block. He walks there in short steps so that the moves
    // look like those of a walking player, not one long jump.
    h.Walk(2, static_cast<float>(doorX + 10), static_cast<float>(doorY));
    Clear();
    Packet take(ClientPackets::takeDroppedItem);
    take.Write(static_cast<int32_t>(dropID));
    take.Write(static_cast<int32_t>(0));
    take.Write(static_cast<int32_t>(0));
    take.Write(engine::Vector2(0, 0));
    h.Message(2, take);
    // The pickup was not removed for bob, who asked for it by its valid id, so distance alone
    // decided.
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::removeDroppedItem).empty());
}

TEST_F(GameRules, DamagedTilesHealWhenLeftAlone) {
    int x = doorX + 1, y = doorY - 1;
    EditTile(1, ItemCatalog::kFist, x, y);
    Clear();
    // Clear has already added a second, so this tick comes 3 seconds after the punch and must not
    // heal yet. The next one comes at 8 seconds, so the healing delay lies between the two.
    h.now += 2.0;
    h.game->Tick();
    EXPECT_TRUE(Edits(2).empty());
    h.now += 5.0;
    h.game->Tick();
    auto edits = Edits(2);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].id, grass);
    EXPECT_EQ(edits[0].health, h.catalog.HealthOf(grass));
}

TEST_F(GameRules, BedrockTheDoorAndFarTilesCannotBeBroken) {
    for (int i = 0; i < 10; ++i) {
        EditTile(1, ItemCatalog::kFist, doorX, doorY);          // the main door
        EditTile(1, ItemCatalog::kFist, doorX, doorY - 1);      // bedrock under it
        EditTile(1, ItemCatalog::kFist, doorX + 9, doorY - 1);  // out of reach
        // Spaces the rounds a second apart, so that the punches are not all made at one instant.
        h.now += 1.0;
    }
    // Not even a damage report may be sent: these punches are refused outright rather than merely
    // failing to break the tile.
    EXPECT_TRUE(Edits(1).empty());
    EXPECT_TRUE(Edits(2).empty());
}

TEST_F(GameRules, PlacingUsesOneHeldBlockAndNeverGoesInsideAPlayer) {
    int x = doorX + 2, y = doorY;
    ASSERT_EQ(FgAt(x, y), 0);
    EditTile(1, dirt, x, y);
    auto edits = Edits(2);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].id, dirt);
    EXPECT_EQ(edits[0].health, h.catalog.HealthOf(dirt));
    // A new account starts with 20 dirt, so one placed block leaves 19.
    EXPECT_EQ(CountReported(1, dirt), 19);
    Clear();

    // Bob stands on the next free tile: nothing can be placed there.
    h.Move(2, static_cast<float>(doorX - 2) + 0.2f, static_cast<float>(doorY));
    EditTile(1, dirt, doorX - 2, doorY);
    EXPECT_TRUE(Edits(1).empty());
    // No count was reported, so the refused placement did not use up a block either.
    EXPECT_EQ(CountReported(1, dirt), -1);

    // An item the player does not hold is never placed.
    EditTile(1, *h.catalog.FindByName("Copper Ore"), doorX + 1, doorY);
    EXPECT_TRUE(Edits(1).empty());
}

TEST_F(GameRules, BackgroundKindsGoOnTheBackgroundLayer) {
    int wall = *h.catalog.FindByName("Cave Background");
    // The operator gives himself the item, as it has to be held before it can be placed.
    Command(3, "/give Cave Background 2");
    EXPECT_EQ(CountReported(3, wall), 2);
    Clear();
    EditTile(3, wall, doorX + 2, doorY + 1);
    auto edits = Edits(1);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].id, wall);
    // The kind of the item picks the layer; the edit request itself carries only an item and a
    // point.
    EXPECT_EQ(edits[0].layer, 1);
}

TEST_F(GameRules, SignsArePlacedEditedCleanedAndRemovedWhenBroken) {
    int sign = *h.catalog.FindByName("Sign");
    int x = doorX + 1, y = doorY;
    EditTile(1, sign, x, y);
    auto added = h.transport.Of(2, ServerPackets::signData);
    // Placing a sign sends sign data to the others on top of the tile edit.
    ASSERT_EQ(added.size(), 1u);
    Clear();

    Packet edit(ClientPackets::editSignText);
    edit.Write(engine::Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    // The text carries markup tags, a bar and a caret. All of them are stripped, which leaves
    // "Helloworld".
    edit.Write(std::string_view("<b>Hello|wor^ld</b>"));
    h.Message(1, edit);
    auto replaced = h.transport.Of(2, ServerPackets::signData);
    ASSERT_EQ(replaced.size(), 1u);
    Packet r = replaced[0].Open();
    auto pos = r.ReadVector2();
    EXPECT_FLOAT_EQ(pos.x, static_cast<float>(x));
    EXPECT_EQ(r.ReadString(), "Helloworld");
    // The number after the text tells what happened to the sign: 2 when its text is replaced here,
    // and 1 below when the sign is removed.
    EXPECT_EQ(r.ReadInt(), 2);
    Clear();

    // A late joiner reads the sign in the world data.
    h.Enter(4, "dave", "START");
    std::string signs;
    for (const auto& s : h.transport.Of(4, ServerPackets::tempWorldData))
        signs = GameHarness::DecodeWorld(s).signs;
    // Each sign is written as a bar, x, y and a caret before the text. Bars and carets are
    // separators here, so one left inside the text would break the list for a client joining
    // later.
    EXPECT_EQ(signs, "|" + std::to_string(x) + ":" + std::to_string(y) + ":^Helloworld");
    Clear();

    for (int i = 0; i < h.catalog.HealthOf(sign); ++i)
        EditTile(1, ItemCatalog::kFist, x, y);
    auto removed = h.transport.Of(2, ServerPackets::signData);
    ASSERT_EQ(removed.size(), 1u);
    Packet m = removed[0].Open();
    m.ReadVector2();
    m.ReadString();
    EXPECT_EQ(m.ReadInt(), 1);
}

TEST_F(GameRules, ClaimingCostsTheValueAndLocksOthersOut) {
    Command(1, "/claim");
    for (int client : {1, 2}) {
        auto replies = h.transport.Of(client, ServerPackets::reply);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Open().ReadInt(), 2);
    }
    auto coins = h.transport.Of(1, ServerPackets::sendOrbelCount);
    ASSERT_EQ(coins.size(), 1u);
    // A new account holds 500 orbels, and the claim costs the value that the world packet gave.
    EXPECT_EQ(coins[0].Open().ReadLong(), 500 - world.value);
    auto account = h.transport.Of(1, ServerPackets::updateAccountData);
    ASSERT_EQ(account.size(), 1u);
    Packet a = account[0].Open();
    // The balance, two numbers and the friends text come before the owned worlds, so they are read
    // and dropped to reach that field.
    a.ReadLong();
    a.ReadInt();
    a.ReadInt();
    a.ReadString();
    EXPECT_EQ(a.ReadString(), "START");
    Clear();

    // Bob and alice punch the same tile. His punch must cause no edit for anyone, and hers must
    // still work because she owns the world.
    EditTile(2, ItemCatalog::kFist, doorX + 1, doorY - 1);
    EXPECT_TRUE(Edits(1).empty());
    EditTile(1, ItemCatalog::kFist, doorX + 1, doorY - 1);
    EXPECT_EQ(Edits(2).size(), 1u);

    Command(2, "/claim");
    // The world already has an owner, so a second claim is not confirmed with a reply.
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::reply).empty());
    h.Enter(4, "dave", "START");
    for (const auto& s : h.transport.Of(4, ServerPackets::tempWorldData)) {
        auto w = GameHarness::DecodeWorld(s);
        // A claimed world reports a value of 0, along with the name of its owner.
        EXPECT_EQ(w.value, 0);
        EXPECT_EQ(w.owner, "alice");
    }
}

TEST_F(GameRules, ItemActionsCheckCountsAndFlags) {
    int stone = *h.catalog.FindByName("Stone");
    int sticky = *h.catalog.FindByName("Sticky Block");
    // Action 0 drops the items as a pickup, 1 destroys them and 2 turns them into gems.
    auto act = [&](int client, int action, int item, int amount) {
        Packet p(ClientPackets::itemAction);
        p.Write(static_cast<int32_t>(action));
        p.Write(static_cast<int32_t>(item));
        p.Write(static_cast<int32_t>(amount));
        h.Message(client, p);
        h.now += 1.0;
    };
    act(1, 0, dirt, 5);
    // 5 of the 20 starting dirt are dropped, so 15 remain.
    EXPECT_EQ(CountReported(1, dirt), 15);
    auto drops = h.transport.Of(2, ServerPackets::createDroppedItem);
    ASSERT_EQ(drops.size(), 1u);
    Packet d = drops[0].Open();
    d.ReadInt();
    EXPECT_EQ(d.ReadInt(), dirt);
    EXPECT_EQ(d.ReadInt(), 5);
    Clear();

    // Each of these is ignored without any packet: 16 is more than the 15 held, a negative amount
    // must not add items, the fist cannot be turned into gems, and action 7 does not exist.
    act(1, 0, dirt, 16);  // more than held
    act(1, 1, dirt, -3);
    act(1, 2, ItemCatalog::kFist, 1);
    act(1, 7, dirt, 1);  // no such action
    EXPECT_TRUE(h.transport.Take(1).empty());

    Command(3, "/give Sticky Block 3");
    Clear();
    act(3, 1, sticky, 1);  // not trashable
    act(3, 0, sticky, 1);  // not droppable
    // The operator holds three of them, so it is the item's flags that stop both actions and not a
    // missing count.
    EXPECT_TRUE(h.transport.Take(3).empty());

    // Taking exactly the whole stack is allowed and is reported as 0.
    act(1, 1, dirt, 15);
    EXPECT_EQ(CountReported(1, dirt), 0);
    Clear();
    act(1, 2, stone, 3);  // rarity 2 gives 2 gems each
    // 20 stone less 3 leaves 17, and 3 at a rarity of 2 give 6 gems. The total equals the gain
    // because a new account has no gems.
    EXPECT_EQ(CountReported(1, stone), 17);
    EXPECT_EQ(CountReported(1, h.catalog.gemID), 3 * h.catalog.Get(stone).rarity);
}

TEST_F(GameRules, AWorldKeepsABoundedNumberOfPickups) {
    // An operator litters the world one item at a time.
    Command(3, "/give Dirt 999");
    Command(3, "/give Stone 999");
    Clear();
    const int littered = GameServer::kMaxDropsPerWorld + 50;
    for (int i = 0; i < littered; ++i) {
        Packet p(ClientPackets::itemAction);
        p.Write(static_cast<int32_t>(0));
        p.Write(static_cast<int32_t>(i % 2 == 0 ? dirt : *h.catalog.FindByName("Stone")));
        p.Write(static_cast<int32_t>(1));
        h.Message(3, p);
        h.now += 1.0;
    }
    // The oldest pickups went away quietly for everyone as new ones came.
    auto created = h.transport.Of(2, ServerPackets::createDroppedItem);
    auto removed = h.transport.Of(2, ServerPackets::removeDroppedItem);
    ASSERT_EQ(static_cast<int>(created.size()), littered);
    // The world takes in 50 more than it may keep, so 50 are removed, beginning with the first one
    // created.
    ASSERT_EQ(removed.size(), 50u);
    Packet first = created[0].Open();
    Packet gone = removed[0].Open();
    EXPECT_EQ(gone.ReadInt(), first.ReadInt());
    // The flag after the id is set for these removals, where nobody picked the item up.
    EXPECT_TRUE(gone.ReadBool());

    // A late joiner gets only what is still lying there.
    h.game->OnConnect(4, "127.0.0.1");
    ASSERT_EQ(h.Auth(4, "dave", "dave-password", false), 0);
    h.Join(4, "START");
    // The newcomer is sent the pickups still lying there, exactly as many as the limit allows.
    EXPECT_EQ(static_cast<int>(h.transport.Of(4, ServerPackets::createDroppedItem).size()),
              GameServer::kMaxDropsPerWorld);
}

TEST_F(GameRules, WearingTogglesTheSlotForTheWorld) {
    int hat = *h.catalog.FindByName("Red Hat");
    Packet wearUnheld(ClientPackets::wearCostume);
    wearUnheld.Write(static_cast<int32_t>(hat));
    h.Message(1, wearUnheld);
    // Alice does not hold the hat, so nobody is told that she wears it.
    EXPECT_TRUE(h.transport.Of(2, ServerPackets::editCostumeData).empty());

    Command(3, "/give " + std::to_string(hat));
    // The same request is sent twice: the first puts the hat on and the second takes it off, which
    // is reported as item 0.
    for (int expected : {hat, 0}) {
        Clear();
        Packet wear(ClientPackets::wearCostume);
        wear.Write(static_cast<int32_t>(hat));
        h.Message(3, wear);
        auto changes = h.transport.Of(1, ServerPackets::editCostumeData);
        ASSERT_EQ(changes.size(), 1u);
        Packet c = changes[0].Open();
        EXPECT_EQ(c.ReadInt(), 3);
        EXPECT_EQ(c.ReadInt(), expected);
        // Slots are counted from item type 3, so an item of type 5 would go into slot 2.
        EXPECT_EQ(c.ReadInt(), h.catalog.Get(hat).typeID - 3);
    }
}

TEST_F(GameRules, CommandsAnswerAndOperatorOnesStayOperatorOnly) {
    Command(1, "/frobnicate");
    auto lines = Lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Unknown command"), std::string::npos);
    // Only the player who typed the command gets the answer.
    EXPECT_TRUE(Lines(2).empty());
    Clear();

    Command(1, "/noclip");
    Command(1, "/give Dirt 50");
    // Alice is not an operator, so neither command takes effect: no status is sent and no dirt
    // count is reported.
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::setStatus).empty());
    EXPECT_EQ(CountReported(1, dirt), -1);
    Clear();

    Command(3, "/noclip");
    auto status = h.transport.Of(3, ServerPackets::setStatus);
    ASSERT_EQ(status.size(), 1u);
    Packet s = status[0].Open();
    // The status names the player it applies to, then carries a number and whether it is on.
    EXPECT_EQ(s.ReadInt(), 3);
    EXPECT_EQ(s.ReadInt(), 0);
    EXPECT_TRUE(s.ReadBool());
    Clear();

    Command(1, "/friend BOB");
    auto account = h.transport.Of(1, ServerPackets::updateAccountData);
    ASSERT_EQ(account.size(), 1u);
    Packet a = account[0].Open();
    a.ReadLong();
    a.ReadInt();
    a.ReadInt();
    // The name is matched without regard to case, and the list shows the account's own spelling.
    EXPECT_EQ(a.ReadString(), "bob");
    Clear();
    Command(1, "/friend bob");
    Command(1, "/friend nobody");
    EXPECT_TRUE(h.transport.Of(1, ServerPackets::updateAccountData).empty());
    // Adding somebody who is already a friend and adding an unknown name each answer with a line
    // of chat, and neither changes the account.
    EXPECT_EQ(Lines(1).size(), 2u);
}

}  // namespace
}  // namespace tessera::server

namespace tessera::server {
namespace {

TEST_F(GameRules, PeriodicSavesWriteChangedWorldsAndAccounts) {
    EditTile(1, dirt, doorX + 2, doorY);
    h.game->SaveChanges();
    // A second store on the same folder sees what was written to disk, not what the running game
    // holds in memory. This relies on the harness having made its own folder, as temp would
    // otherwise be null.
    Store reader(h.temp->Str());
    auto saved = reader.LoadWorld("START");
    ASSERT_TRUE(saved.has_value());
    // The first argument is the layer, 0 for the foreground.
    EXPECT_EQ(saved->At(0, doorX + 2, doorY).id, dirt);
    auto account = reader.FindAccount("alice");
    ASSERT_TRUE(account.has_value());
    // One of the 20 starting dirt was placed, so the saved inventory must agree with the saved
    // world and hold 19.
    EXPECT_EQ(Inventory::FromStorageJson(account->inventory).Count(dirt), 19);
}

}  // namespace
}  // namespace tessera::server

namespace tessera::server {
namespace {

TEST_F(GameRules, TilesLeftDamagedAreWholeWhenTheWorldIsOpenedAgain) {
    int x = doorX + 1, y = doorY - 1;
    EditTile(1, ItemCatalog::kFist, x, y);
    ASSERT_EQ(Edits(2).size(), 1u);
    // All three have to leave, since the world must be empty before it can be opened anew.
    for (int c : {1, 2, 3})
        h.game->OnDisconnect(c);
    EXPECT_EQ(h.game->PlayersIn("START"), 0);
    // Neither the clock nor Tick has moved since the punch, so the healing over time cannot be
    // what restores the tile; it has to happen as the world is closed or opened.
    h.Enter(4, "erin", "START");
    auto data = h.transport.Of(4, ServerPackets::tempWorldData);
    ASSERT_EQ(data.size(), 1u);
    auto again = GameHarness::DecodeWorld(data[0]);
    auto tile = again.fg[static_cast<size_t>(y * again.width + x)];
    EXPECT_EQ(tile.first, grass);
    EXPECT_EQ(tile.second, h.catalog.HealthOf(grass));
}

}  // namespace
}  // namespace tessera::server
