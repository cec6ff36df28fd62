#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>

#include "GameHarness.h"

namespace tessera::server {
namespace {

using test::GameHarness;

// Alice and Bob at the door of a fresh world; Alice places one block of dirt
// on an empty tile, so one item has moved from her inventory to the world.
class Saving : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void Begin() {
        owned = std::make_unique<GameHarness>();
        spotX = spotY = -1;
        h().Enter(1, "alice", "START");
        GameHarness::ClientWorld world;
        for (const auto& s : h().transport.Take(1)) {
            if (s.id == static_cast<int>(ServerPackets::tempWorldData)) world = GameHarness::DecodeWorld(s);
        }
        ASSERT_GT(world.width, 0);
        int doorX = -1, doorY = -1;
        for (size_t i = 0; i < world.fg.size(); ++i) {
            if (world.fg[i].first == h().catalog.mainDoorID) {
                doorX = static_cast<int>(i) % world.width;
                doorY = static_cast<int>(i) / world.width;
            }
        }
        for (int y = doorY - 1; y <= doorY + 1 && spotX < 0; ++y) {
            for (int x : {doorX + 1, doorX - 1, doorX + 2, doorX - 2}) {
                size_t i = static_cast<size_t>(y * world.width + x);
                if (world.fg[i].first == 0 && world.bg[i].first == 0) {
                    spotX = x;
                    spotY = y;
                    break;
                }
            }
        }
        ASSERT_GE(spotX, 0);
        h().Enter(2, "bob", "START");
        dirt = *h().catalog.FindByName("Dirt");
        held = StoredDirt("alice");
        h().Edit(1, dirt, static_cast<float>(spotX) + 0.5f, static_cast<float>(spotY) + 0.5f);
        h().now += 1.0;
    }

    int StoredDirt(const std::string& name) {
        return Inventory::FromStorageJson(h().store->FindAccount(name)->inventory).Count(dirt);
    }
    // A world that was never stored is the generated one, where the spot is empty.
    int StoredTile() {
        std::optional<World> stored = h().store->LoadWorld("START");
        return stored ? stored->At(World::kForeground, spotX, spotY).id : 0;
    }
    // The placed block is stored exactly when its removal from the inventory is.
    void ExpectStoredTogether(bool placedStored) {
        EXPECT_EQ(StoredTile(), placedStored ? dirt : 0);
        EXPECT_EQ(StoredDirt("alice"), placedStored ? held - 1 : held);
    }

    std::unique_ptr<GameHarness> owned;
    GameHarness& h() { return *owned; }
    int spotX = -1, spotY = -1, dirt = 0, held = 0;
};

TEST_F(Saving, EverySaveOfAnAccountStoresTheWorldsItsItemsMovedTo) {
    ASSERT_EQ(StoredTile(), 0);
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> act;
    };
    const Case cases[] = {
        {"bio change",
         [](GameHarness& g) {
             Packet p(ClientPackets::changeBio);
             p.Write(std::string_view("builder"));
             g.Message(1, p);
         }},
        {"friend", [](GameHarness& g) { g.Chat(1, "/friend bob"); }},
        {"leaving the world",
         [](GameHarness& g) {
             Packet p(ClientPackets::leaveWorld);
             p.Write(static_cast<int32_t>(1));
             g.Message(1, p);
         }},
        {"disconnecting", [](GameHarness& g) { g.game->OnDisconnect(1); }},
        {"the periodic save", [](GameHarness& g) { g.game->SaveChanges(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin();
        ExpectStoredTogether(false);
        c.act(h());
        ExpectStoredTogether(true);
    }
}

TEST_F(Saving, AFailedSaveKeepsEveryChangeAndTheAccountInGameUntilStored) {
    {
        // Another program takes the worlds table away under the server.
        SQLite::Database db(h().temp->Str() + "/tessera.db", SQLite::OPEN_READWRITE);
        db.exec("ALTER TABLE worlds RENAME TO worlds_away");
    }
    ASSERT_NO_THROW(h().game->OnDisconnect(1));
    // Logging in now would read the older stored account beside a world that
    // still holds the placed block.
    h().game->OnConnect(5, "127.0.0.1");
    EXPECT_EQ(h().Auth(5, "alice", "secret-alice", true), 6);
    {
        SQLite::Database db(h().temp->Str() + "/tessera.db", SQLite::OPEN_READWRITE);
        db.exec("ALTER TABLE worlds_away RENAME TO worlds");
    }
    h().game->SaveChanges();
    ExpectStoredTogether(true);
    h().now += 10.0;
    h().game->OnConnect(6, "127.0.0.1");
    EXPECT_EQ(h().Auth(6, "alice", "secret-alice", true), 0);
}

}  // namespace
}  // namespace tessera::server
