// The world against the real server: log in, receive the catalog, enter a
// world, punch a tile until it breaks, leave, and enter another world.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ServerHarness.h"
#include "engine/platform/WebRequest.h"
#include "net/Client.h"
#include "net/ClientSend.h"
#include "net/NetworkObjects.h"
#include "net/ThreadManager.h"
#include "scene/MessageTable.h"
#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldFixture.h"

namespace tessera::server::test {
namespace {

// Runs the client's objects against the harness's server. A test sends something, then steps
// frames through Pump until the client's state shows the answer.
class WorldAgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The client id, connection flag and handlers are static and outlive a test, so they are
        // cleared before any object is created.
        Reset();
        WorldScreens::Install(std::make_unique<tessera::test::RecordingScreens>(screens));
        WorldFlow::Install();
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        gm->username = "worldplayer";
        for (int i = 0; i < 4; ++i)
            gm->breakingAnimationSprites.push_back(engine::Sprite::Create(engine::Texture::Create(32, 32)));
        grid = gm->gameObject()->AddComponent<PutGridManager>();
        wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
        engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
        audio = std::make_unique<tessera::test::RecordingSounds>(sounds);
    }
    void TearDown() override {
        // GoogleTest calls TearDown before the members are destroyed, so the recorder is taken out
        // while the log it was built on still exists.
        WorldScreens::Install(nullptr);
        engine::WebRequest::ShutdownAll();
        Reset();
    }
    static void Reset() {
        ThreadManager::ClearPending();
        Client::myId = 0;
        Client::isConnected = false;
        Client::packetHandlers.reset();
    }
    // Steps frames until `done`; the wall-clock guard only keeps a broken build from hanging.
    template <typename Pred>
    bool Pump(Pred done, int seconds = 20) {
        // Each pass steps one frame of 1/60 s, tests, then sleeps 1 ms, so a condition that
        // already holds still costs one frame. A timeout only returns false; a caller that needs
        // the result has to assert on it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            scene.Step(1, 1.0 / 60.0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool Enter(const std::string& name) {
        // SendIntoGame takes no argument, so the name has to be in place before the call.
        wm->worldName = name;
        ClientSend::SendIntoGame();
        // State left from an earlier world would satisfy this after one frame, so leave and wait
        // for worldDataFilled to clear before entering again.
        return Pump([&] { return wm->worldDataFilled && wm->worldLayers[0] && !screens.loadingShown; });
    }

    // Destruction runs in reverse order: the scene goes before the server, and the server before
    // the directory whose path it was given.
    TempDir dir;
    ServerHarness server{dir.Str()};
    tessera::test::TestScene scene;
    tessera::test::ScreenLog screens;
    GameManager* gm = nullptr;
    WorldManager* wm = nullptr;
    PutGridManager* grid = nullptr;
    std::vector<std::string> sounds;
    // Declared after sounds, which it is built on, so it is destroyed first.
    std::unique_ptr<tessera::test::RecordingSounds> audio;
};

TEST_F(WorldAgainstServer, EnterPunchUntilBrokenLeaveAndEnterAgain) {
    AddNetworkObjects(NetSettings{"127.0.0.1", server.Port()}, scene::GameMessageTable());
    scene.Step(1, 0.0);
    // Reset left the id at 0, so any other value shows that the server has assigned one.
    ASSERT_TRUE(Pump([] { return Client::myId != 0; }));
    EXPECT_FALSE(gm->textureURL.empty());  // the welcome's atlas address started a download

    Packet auth(ClientPackets::authUser);
    auth.Write(std::string_view("worldplayer"));
    auth.Write(std::string_view("secret-world"));
    auth.Write(std::string_view("me@example.invalid"));
    auth.Write(false);
    auth.Write(std::string_view("KRV16"));
    auth.Write(std::string_view("device"));
    ClientSend::SendTCPData(auth);
    // The wait ends on the first frame with any item and the count is compared right away, so the
    // whole catalog has to arrive within one frame.
    ASSERT_TRUE(Pump([&] { return !gm->items.empty(); }));
    EXPECT_EQ(gm->items.size(), server.catalog.Count());

    ASSERT_TRUE(Enter("GARDEN"));
    EXPECT_EQ(wm->worldName, "GARDEN");
    const int w = wm->worldWidth, h = wm->worldHeight;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(grid->grids.size(), 49u);
    EXPECT_FALSE(screens.mainMenuShown);

    // The tile under the spawn door is within reach of the player standing there.
    int doorX = -1, doorY = -1;
    // The break leaves only the x loop; the doorX test in the outer condition ends the search.
    for (int y = 0; y < h && doorX < 0; ++y)
        for (int x = 0; x < w; ++x)
            if (wm->GetBlock(0, x, y)->id == server.catalog.mainDoorID) {
                doorX = x;
                doorY = y;
                break;
            }
    ASSERT_GE(doorX, 0);
    // A breakable block within reach of the door, taking more than one punch.
    int tx = -1, ty = -1;
    // Rows count upward, so this looks below the door. A door at (10, 5) in a wide enough world
    // searches rows 4 down to 1 and columns 8 to 12.
    for (int y = doorY - 1; y >= std::max(0, doorY - 4) && tx < 0; --y)
        for (int x = std::max(0, doorX - 2); x <= std::min(w - 1, doorX + 2); ++x) {
            const int id = wm->GetBlock(0, x, y)->id;
            if (id != 0 && id != server.catalog.bedrockID && id != server.catalog.mainDoorID &&
                gm->items[static_cast<size_t>(id)].health > 1) {
                tx = x;
                ty = y;
                break;
            }
        }
    ASSERT_GE(tx, 0);
    const int block = wm->GetBlock(0, tx, ty)->id;
    bool sawCrack = false;
    // The cap of 40 ends the loop even if the tile never breaks, so the id is checked again
    // afterwards.
    for (int punches = 0; punches < 40 && wm->GetBlock(0, tx, ty)->id != 0; ++punches) {
        ClientSend::EditWorldData(
            7, engine::Vector2(static_cast<float>(tx) + 0.5f, static_cast<float>(ty) + 0.5f));
        const float before = wm->GetBlock(0, tx, ty)->health;
        // The result is ignored on purpose: a punch without effect costs two seconds and the loop
        // tries again. The id test also catches the final hit.
        Pump([&] { return wm->GetBlock(0, tx, ty)->health != before || wm->GetBlock(0, tx, ty)->id == 0; },
             2);
        // Sampled after every punch because the crack is expected to be gone once the tile has
        // broken.
        sawCrack = sawCrack || wm->FindBreakingAnimation({static_cast<float>(tx), static_cast<float>(ty)});
        std::this_thread::sleep_for(std::chrono::milliseconds(260));  // the server's edit pacing
    }
    EXPECT_EQ(wm->GetBlock(0, tx, ty)->id, 0);
    EXPECT_TRUE(sawCrack);
    (void)block;
    EXPECT_EQ(wm->FindBreakingAnimation({static_cast<float>(tx), static_cast<float>(ty)}), nullptr);
    EXPECT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "Break");

    ClientSend::LeaveFromWorld();
    ASSERT_TRUE(Pump([&] { return !wm->worldDataFilled; }));
    EXPECT_EQ(wm->worldLayers[0], nullptr);
    EXPECT_TRUE(screens.worldMenuShown);
    EXPECT_TRUE(grid->grids.empty());

    ASSERT_TRUE(Enter("ORCHARD"));
    EXPECT_EQ(wm->worldName, "ORCHARD");
    // The same count as on first entry, with an empty list in between, shows that cells from the
    // first world are not carried over.
    EXPECT_EQ(grid->grids.size(), 49u);
}

}  // namespace
}  // namespace tessera::server::test
