#include <gtest/gtest.h>

#include "GameHarness.h"
#include "server/game/Inventory.h"

namespace tessera::server {
namespace {

using test::GameHarness;

constexpr int kActionDrop = 0, kActionRecycle = 2;

// One player in a fresh world whose stored inventory is set before logging in,
// so counts near the stack cap can be reached.
struct ItemActionPlayer {
    void EnterHolding(const std::map<int, int>& counts) { h.EnterHolding(1, "erin", "START", counts); }
    void Act(int action, int item, int amount) {
        Packet p(ClientPackets::itemAction);
        p.Write(static_cast<int32_t>(action));
        p.Write(static_cast<int32_t>(item));
        p.Write(static_cast<int32_t>(amount));
        h.Message(1, p);
        h.now += 1.0;
    }
    std::map<int, int> Reported() {
        std::map<int, int> out;
        for (const auto& s : h.transport.Of(1, ServerPackets::editInventoryData)) {
            Packet p = s.Open();
            int item = p.ReadInt();
            out[item] = p.ReadInt();
        }
        return out;
    }

    GameHarness h;
    const int stone = *h.catalog.FindByName("Stone");
    const int gem = h.catalog.gemID;
};

TEST(ItemActionRecycle, PaysOnlyForWhatTheGemStackCanHold) {
    struct Case {
        int gemRoom;    // gems that still fit below the cap
        int requested;  // stones asked to recycle, of 20 held
        int recycled;   // stones actually taken
    };
    // Stone is worth two gems each.
    const Case cases[] = {
        {10, 3, 3},  // everything fits
        {6, 3, 3},   // fits exactly
        {5, 4, 2},   // only part fits: the rest stays held
        {1, 3, 0},   // not even one fits: refused
        {0, 1, 0},   // the stack is full: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "room " << c.gemRoom << ", requested " << c.requested);
        ItemActionPlayer f;
        ASSERT_EQ(f.h.catalog.Get(f.stone).rarity, 2);
        const int gemsHeld = Inventory::kMaxStack - c.gemRoom;
        f.EnterHolding({{f.stone, 20}, {f.gem, gemsHeld}});
        f.Act(kActionRecycle, f.stone, c.requested);
        auto reported = f.Reported();
        if (c.recycled == 0) {
            EXPECT_TRUE(f.h.transport.Take(1).empty());
        } else {
            EXPECT_EQ(reported[f.stone], 20 - c.recycled);
            EXPECT_EQ(reported[f.gem], gemsHeld + 2 * c.recycled);
        }
        // What the server keeps agrees with what it told the client.
        f.h.game->OnDisconnect(1);
        Inventory stored = Inventory::FromStorageJson(f.h.store->FindAccount("erin")->inventory);
        EXPECT_EQ(stored.Count(f.stone), 20 - c.recycled);
        EXPECT_EQ(stored.Count(f.gem), gemsHeld + 2 * c.recycled);
    }
}

TEST(ItemActionDrop, PickupLandsInsideTheWorldAtEveryEdge) {
    GameHarness h;
    h.Enter(1, "erin", "START");
    GameHarness::ClientWorld world;
    for (const auto& s : h.transport.Of(1, ServerPackets::tempWorldData))
        world = GameHarness::DecodeWorld(s);
    ASSERT_GT(world.width, 8);
    ASSERT_GT(world.height, 8);
    const float right = static_cast<float>(world.width - 1);
    const float top = static_cast<float>(world.height - 1);
    const int dirt = *h.catalog.FindByName("Dirt");
    struct Case {
        float x, y, facing;
        float dropX, dropY;
    };
    const Case cases[] = {
        {5.5f, 4.25f, 1.0f, 6.5f, 4.25f},  // inside: one tile ahead, untouched
        {0.0f, 4.0f, -1.0f, 0.0f, 4.0f},  {-1.0f, 4.0f, -1.0f, 0.0f, 4.0f},
        {right, 4.0f, 1.0f, right, 4.0f}, {right + 1.0f, 4.0f, 1.0f, right, 4.0f},
        {5.0f, -1.0f, 1.0f, 6.0f, 0.0f},  {5.0f, top + 1.0f, -1.0f, 4.0f, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << "," << c.y << " facing " << c.facing);
        h.Walk(1, c.x, c.y);
        Packet size(ClientPackets::playerSize);
        size.Write(engine::Vector3(c.facing, 1.0f, 0.0f));
        h.Message(1, size);
        h.now += 1.0;
        h.transport.Take(1);
        Packet p(ClientPackets::itemAction);
        p.Write(static_cast<int32_t>(kActionDrop));
        p.Write(static_cast<int32_t>(dirt));
        p.Write(static_cast<int32_t>(1));
        h.Message(1, p);
        h.now += 1.0;
        auto created = h.transport.Of(1, ServerPackets::createDroppedItem);
        ASSERT_EQ(created.size(), 1u);
        Packet d = created[0].Open();
        d.ReadInt();
        EXPECT_EQ(d.ReadInt(), dirt);
        EXPECT_EQ(d.ReadInt(), 1);
        engine::Vector2 at = d.ReadVector2();
        EXPECT_FLOAT_EQ(at.x, c.dropX);
        EXPECT_FLOAT_EQ(at.y, c.dropY);
    }
}

}  // namespace
}  // namespace tessera::server
