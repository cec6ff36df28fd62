/*
 * Checks what a login tells the client about its items, and that a dropped item can be picked up
 * only once. The pickup tests put two players in one world, let one drop dirt, and have both ask
 * for it with the clock standing still. They compare the messages each client gets with the dirt
 * total read back from the store, which must stay the same wherever the dirt lies.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GameHarness.h"
#include "protocol/Compress.h"

namespace tessera::server {
namespace {

using test::GameHarness;

// Returns the count in the newest update for this item, or -1 when the client was sent none.
// Updates for other items are passed over.
int LastCount(GameHarness& h, int client, int item) {
    int last = -1;
    for (const auto& s : h.transport.Of(client, ServerPackets::editInventoryData)) {
        Packet p = s.Open();
        if (p.ReadInt() == item) last = p.ReadInt();
    }
    return last;
}

TEST(Inventories, ALoginSendsOneInventoryListingEveryCatalogItem) {
    GameHarness h;
    h.game->OnConnect(1, "127.0.0.1");
    ASSERT_EQ(h.Auth(1, "alice", "alice-password", false), 0);
    h.Join(1, "START");
    auto sent = h.transport.Of(1, ServerPackets::sendInventoryData);
    ASSERT_EQ(sent.size(), 1u);
    Packet p = sent[0].Open();
    // The message holds two compressed strings: the inventory, then a second one that is an empty
    // JSON object for this new account.
    const nlohmann::json inv = nlohmann::json::parse(Compress::DecompressString(p.ReadString()));
    EXPECT_EQ(Compress::DecompressString(p.ReadString()), "{}");
    ASSERT_TRUE(inv["items"].is_array());
    ASSERT_EQ(inv["items"].size(), static_cast<size_t>(h.catalog.Count()));
    const int dirt = *h.catalog.FindByName("Dirt");
    for (size_t i = 0; i < inv["items"].size(); ++i) {
        // An entry's position equals its item id, which is why the lines below can index the array
        // by id.
        EXPECT_EQ(inv["items"][i]["id"].get<int>(), static_cast<int>(i));
    }
    EXPECT_EQ(inv["items"][static_cast<size_t>(dirt)]["quantity"].get<int>(), 20);
    EXPECT_EQ(inv["items"][ItemCatalog::kFist]["quantity"].get<int>(), 1);
}

// Two players at the door of one world, each holding 20 dirt.
class Pickups : public ::testing::Test {
protected:
    // Enters both players, then empties their queues so the tests see only what they cause. The
    // clock moves on a second to set the drop apart from the messages of entering.
    void SetUp() override {
        h.Enter(1, "alice", "START");
        h.Enter(2, "bob", "START");
        for (int c : {1, 2})
            h.transport.Take(c);
        h.now += 1.0;
    }
    void Drop(int client, int item, int amount) {
        Packet p(ClientPackets::itemAction);
        // Action 0 is a drop.
        p.Write(int32_t{0});
        p.Write(static_cast<int32_t>(item));
        p.Write(static_cast<int32_t>(amount));
        h.Message(client, p);
    }
    // Only builds the request. The test can then prepare both packets first and send them back to
    // back.
    Packet Take(int dropID, int item, engine::Vector2 at) {
        Packet p(ClientPackets::takeDroppedItem);
        p.Write(static_cast<int32_t>(dropID));
        p.Write(static_cast<int32_t>(item));
        p.Write(int32_t{5});
        p.Write(at);
        return p;
    }
    // Dirt held by both accounts and lying in the world, as stored.
    int StoredDirt() {
        // Saves everything, then opens a second Store on the same directory, so the total comes
        // from what was written and not from the server's memory.
        h.game->SaveAll();
        Store reader(h.temp->Str());
        int total = 0;
        for (const char* name : {"alice", "bob"})
            total += Inventory::FromStorageJson(reader.FindAccount(name)->inventory).Count(dirt);
        auto world = reader.LoadWorld("START");
        EXPECT_TRUE(world.has_value());
        if (world) {
            // Dirt lying in the world counts too; without it the total would appear to fall by 5
            // after the drop.
            for (const auto& [id, drop] : world->Drops())
                if (drop.itemID == dirt) total += drop.quantity;
        }
        return total;
    }

    GameHarness h;
    const int dirt = *h.catalog.FindByName("Dirt");
};

TEST_F(Pickups, TwoPlayersTouchingOnePickupAtTheSameInstantGetItOnce) {
    Drop(1, dirt, 5);
    auto created = h.transport.Of(2, ServerPackets::createDroppedItem);
    ASSERT_EQ(created.size(), 1u);
    Packet c = created[0].Open();
    const int dropID = c.ReadInt();
    // Skips the item id and the quantity to reach the position, which the pickup requests send
    // back.
    c.ReadInt();
    c.ReadInt();
    const engine::Vector2 at = c.ReadVector2();
    // Nothing is lost by dropping: 15 with alice, 20 with bob and 5 on the ground make 40.
    EXPECT_EQ(StoredDirt(), 40);
    for (int client : {1, 2})
        h.transport.Take(client);

    // Both requests arrive in the same tick, in either order.
    Packet fromBob = Take(dropID, dirt, at), fromAlice = Take(dropID, dirt, at);
    // bob's request is handled first, so he wins and goes from 20 to 25. alice's finds the drop
    // gone and brings her no count update, hence -1.
    h.Message(2, fromBob);
    h.Message(1, fromAlice);
    EXPECT_EQ(LastCount(h, 2, dirt), 25);
    EXPECT_EQ(LastCount(h, 1, dirt), -1);
    for (int client : {1, 2}) {
        auto removed = h.transport.Of(client, ServerPackets::removeDroppedItem);
        // Each client is told of the removal exactly once, so the losing request does not set off
        // a second message.
        ASSERT_EQ(removed.size(), 1u) << "client " << client;
        Packet r = removed[0].Open();
        EXPECT_EQ(r.ReadInt(), dropID);
        EXPECT_FALSE(r.ReadBool());
    }
    // Still 40, now 15 and 25 with nothing on the ground. Paying out the drop twice would give 45.
    EXPECT_EQ(StoredDirt(), 40);
}

}  // namespace
}  // namespace tessera::server
