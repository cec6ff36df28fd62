/*
 * Checks how a world is entered and left. The first fixture passes packets directly to the client
 * handlers and then compares the world manager, the markers, the sign overlays and the scene's
 * objects with what should remain. The second connects a real client to a scripted loopback peer,
 * so the bytes of the enter request and the clean-up after a dropped connection can be seen. Its
 * network state is static and has to be reset around each test.
 */
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/WebRequest.h"
#include "net/Client.h"
#include "net/ConnectionHooks.h"
#include "net/NetworkObjects.h"
#include "net/ThreadManager.h"
#include "protocol/ClientPackets.h"
#include "support/ScriptedPeer.h"
#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldFixture.h"

namespace tessera::test {
namespace {

using engine::Vector2;

// Adds the parts outside the world manager that also hold state per world, the marker grid and the
// sign overlays, plus a local player.
class WorldFlowTest : public WorldFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the grid is attached to the game manager's
        // object that it creates.
        WorldFixture::SetUp();
        grid = gm->gameObject()->AddComponent<PutGridManager>();
        tips = engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
        player = engine::GameObject::Create("Player");
        player->transform()->SetPosition({2, 2, 0});
        LocalPlayer::Set(player);
    }

    // Loads a 6 by 4 world that leaves something in each store the tests check. The bottom row
    // holds dirt, dirt at 40 of 100 health (which gives a breaking animation), crafting, water and
    // a door; two signs and a vending icon come on top.
    void EnterBusyWorld(const std::string& name) {
        WorldMessage m;
        m.name = name;
        m.width = 6;
        m.height = 4;
        m.foreground = "|5:100|5:40|357:100|23:100|428:100";
        m.signs = "|1:1:^hi|3:2:^there";
        m.vending = {{Vector2(0, 0), 6}};
        auto p = Encode(m);
        ClientHandle::GetWorldData(p);
        wm->currentBlockToPlaceID = ids::wrench;
        scene.Step();
    }

    int WorldObjects() {
        int n = 0;
        // The counted kinds have fixed names except the sign overlays, which are matched by their
        // prefix.
        for (const char* name :
             {"Block", "Background", "Shadow", "Animation", "PutGrid", "WaterOverlay", "VendingIcon"})
            n += CountNamed(name);
        for (const auto& go : engine::Scene::Current()->objects())
            if (go && !go->IsPendingDestroy() && go->name.rfind("SignOverlay_", 0) == 0) ++n;
        return n;
    }

    PutGridManager* grid = nullptr;
    SignToolTip* tips = nullptr;
    engine::GameObject* player = nullptr;
};

TEST_F(WorldFlowTest, AfterReplyOneEverythingIsEmptyAndAnotherWorldCanBeEnteredAtOnce) {
    std::vector<std::string> order;
    // Registered as quest, vending, pets, players but expected as vending, quest, players, pets:
    // the order comes from the enum value, not from who joined first. The array is declared after
    // the vector, so the connections go before the vector their callbacks write to.
    const engine::Connection joined[] = {
        WorldFlow::AddPanelCloser(WorldFlow::Panel::Quest, [&] { order.push_back("quest"); }),
        WorldFlow::AddPanelCloser(WorldFlow::Panel::VendingMachine, [&] { order.push_back("vending"); }),
        WorldFlow::OnLeave(WorldFlow::LeaveStep::Pets, [&] { order.push_back("pets"); }),
        WorldFlow::OnLeave(WorldFlow::LeaveStep::Players, [&] { order.push_back("players"); }),
    };

    EnterBusyWorld("FIRST");
    // More markers than the world's 24 cells, so the grid is not cut down to the world's size.
    ASSERT_EQ(grid->grids.size(), 49u);
    ASSERT_FALSE(tips->overlays.empty());
    ASSERT_FALSE(gm->dropShadows.empty());
    ASSERT_FALSE(wm->breakingAnimations.empty());
    ASSERT_GT(WorldObjects(), 0);

    Reply(1);
    EXPECT_EQ(order, (std::vector<std::string>{"vending", "quest", "players", "pets"}));
    EXPECT_EQ(wm->worldLayers[0], nullptr);
    EXPECT_EQ(wm->worldLayers[1], nullptr);
    EXPECT_FALSE(wm->worldDataFilled);
    EXPECT_TRUE(wm->signs.empty());
    EXPECT_TRUE(wm->breakingAnimations.empty());
    EXPECT_TRUE(gm->dropShadows.empty());
    EXPECT_TRUE(grid->grids.empty());
    EXPECT_TRUE(tips->overlays.empty());
    EXPECT_TRUE(screens.mainMenuShown);
    EXPECT_TRUE(screens.worldMenuShown);
    EXPECT_FALSE(screens.inGameMenuShown);
    EXPECT_TRUE(screens.enterInteractable);
    EXPECT_EQ(screens.chatCleared, 1);
    // Counted after a frame, so an object that an update put back after the leave would show up
    // too.
    scene.Step();
    EXPECT_EQ(WorldObjects(), 0);

    // The same sign positions in the next world load without a clash.
    EnterBusyWorld("SECOND");
    EXPECT_EQ(wm->worldName, "SECOND");
    EXPECT_EQ(wm->signs.size(), 2u);
    EXPECT_EQ(grid->grids.size(), 49u);  // not 98
    // 6 times 4 foreground tiles; leftovers of the first world would raise the count.
    EXPECT_EQ(CountNamed("Block"), 24);
    scene.Step();
    EXPECT_EQ(CountNamed("PutGrid"), 49);
}

TEST_F(WorldFlowTest, LostConnectionCleanUpLeavesNoMarkersOrTilesBehind) {
    // Comes before the clean-up steps are run, so that the world flow can take part in them.
    WorldFlow::Install();
    EnterBusyWorld("FIRST");
    // Walks the steps in enum order by hand, which needs no connection; Count is the end mark and
    // is not run.
    for (int step = 0; step < static_cast<int>(ConnectionHooks::CleanupStep::Count); ++step)
        ConnectionHooks::RunCleanup(static_cast<ConnectionHooks::CleanupStep>(step));
    EXPECT_TRUE(grid->grids.empty());
    EXPECT_TRUE(tips->overlays.empty());
    EXPECT_TRUE(wm->signs.empty());
    EXPECT_FALSE(wm->worldDataFilled);
    scene.Step();
    EXPECT_EQ(WorldObjects(), 0);
    EnterBusyWorld("AGAIN");
    scene.Step();
    EXPECT_EQ(CountNamed("PutGrid"), 49);
    // The list and the scene must agree: more objects would be orphans, fewer would be stale
    // entries.
    EXPECT_EQ(CountNamed("Shadow"), static_cast<int>(gm->dropShadows.size()));
}

TEST_F(WorldFlowTest, TheWelcomesAtlasAddressReachesTheGameManager) {
    // The port has no listener, so the download is bound to fail while the address itself is
    // stored at once.
    ConnectionHooks::TextureAddress().Emit("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) +
                                           "/atlas.png");
    EXPECT_NE(gm->textureURL.find("/atlas.png"), std::string::npos);
    // The download fails (nobody listens): one log line, and the atlas stays as it was.
    const size_t sprites = gm->blockSprites.size();
    // The failure arrives some frames later. The loop ends at the first log line or after 2000
    // rounds of at least 2 ms, about four seconds.
    for (int i = 0; i < 2000 && scene.log.Lines().empty(); ++i) {
        scene.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(scene.log.Lines().size(), 1u);
    EXPECT_TRUE(scene.log.Contains("connect")) << scene.log.Lines()[0];
    EXPECT_EQ(gm->blockSprites.size(), sprites);
    engine::WebRequest::ShutdownAll();
}

TEST_F(WorldFlowTest, OtherRepliesOnlyTouchTheirScreen) {
    // Each flag is first set to the opposite of what the reply should leave, so an untouched flag
    // can be told from a changed one. Reply 2 hides the claim button, 3 ends loading and brings
    // back the menu, and 9 changes nothing.
    screens.claimShown = true;
    screens.loadingShown = true;
    Reply(2);
    EXPECT_FALSE(screens.claimShown);
    EXPECT_TRUE(screens.loadingShown);
    screens.worldMenuShown = false;
    Reply(3);
    EXPECT_FALSE(screens.loadingShown);
    EXPECT_TRUE(screens.worldMenuShown) << "a refused world brings the world menu back";
    EXPECT_EQ(wm->worldLayers[0], nullptr);
    screens.loadingShown = true;
    screens.worldMenuShown = false;
    Reply(9);
    EXPECT_TRUE(screens.loadingShown);
    EXPECT_FALSE(screens.worldMenuShown);
    EXPECT_EQ(screens.chatCleared, 0);
}

TEST_F(WorldFlowTest, SetPositionMovesOnlyTheLocalPlayer) {
    auto* other = engine::GameObject::Create("Other");
    other->transform()->SetPosition({1, 1, 0});
    // The packet carries x and y only. Starting from z = 5 shows that the handler sets z to 0 and
    // does not keep it.
    player->transform()->SetPosition({2, 2, 5});
    Packet p;
    p.Write(Vector2(7.5f, 3.25f));
    p.ToArray();
    ClientHandle::SetPosition(p);
    EXPECT_EQ(player->transform()->position(), engine::Vector3(7.5f, 3.25f, 0));
    EXPECT_EQ(other->transform()->position(), engine::Vector3(1, 1, 0));
}

// A loopback server stands in for the game server to read the enter request.
class EnterRequestTest : public WorldFixture {
protected:
    void SetUp() override {
        // Client id, connection flag and queued work outlive a test, so they are cleared before
        // the scene and the client are made.
        ResetNet();
        WorldFixture::SetUp();
        AddNetworkObjects(NetSettings{"127.0.0.1", peer.port()});
        scene.Step(1, 0.0);
        ASSERT_TRUE(peer.WaitForConnections(1));
        // Plays the server's greeting with client id 42. Waiting until that id arrives means each
        // test starts with the handshake handled.
        Packet welcome(ServerPackets::welcome);
        welcome.Write(std::string("hi"));
        welcome.Write(int32_t{42});
        welcome.Write(std::string(""));
        const auto& bytes = welcome.ToArray();
        peer.SendFrame(Bytes(bytes.begin(), bytes.end()));
        ASSERT_TRUE(Pump([] { return Client::myId == 42; }));
    }
    void TearDown() override {
        // The scene's tear-down goes first; the reset then drops work that was still queued, so it
        // cannot run in the next test.
        WorldFixture::TearDown();
        ResetNet();
    }
    using Bytes = ScriptedPeer::Bytes;
    static void ResetNet() {
        ThreadManager::ClearPending();
        Client::myId = 0;
        Client::isConnected = false;
    }
    template <typename Pred>
    bool Pump(Pred done) {
        // The wall-clock guard only keeps a broken build from hanging.
        for (int i = 0; i < 20000; ++i) {
            scene.Step(1, 0.0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Reads a four-byte length and that many characters, and moves the offset past both. With
    // "alice" at offset 8 it ends at 8 + 4 + 5 = 17. Lengths are not checked against the frame.
    static std::string ReadString(const Bytes& b, size_t& at) {
        int32_t n = 0;
        std::memcpy(&n, b.data() + at, 4);
        at += 4;
        std::string s(reinterpret_cast<const char*>(b.data() + at), static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return s;
    }
    ScriptedPeer peer;
};

TEST_F(EnterRequestTest, JoinWorldStoresTheNameAndSendsTheEnterRequest) {
    gm->username = "alice";
    // With a single tip the choice is fixed, so the shown tip can be compared exactly.
    screens.tips = {"Only tip"};
    // The handshake may already have produced frames, so the test waits for one more than there
    // are now.
    const size_t before = peer.Frames().size();
    Packet join;
    join.Write(std::string("LAKESIDE"));
    join.ToArray();
    ClientHandle::JoinWorld(join);
    EXPECT_EQ(wm->worldName, "LAKESIDE");
    EXPECT_TRUE(screens.loadingShown);
    EXPECT_EQ(screens.tip, "Only tip");
    EXPECT_EQ(screens.statuses.back(), "Loading... (Waiting For Response 0/6)");
    EXPECT_FALSE(screens.worldMenuShown);
    ASSERT_TRUE(peer.WaitForFrames(before + 1));
    const Bytes frame = peer.Frames().back();
    ASSERT_GE(frame.size(), 8u);
    int32_t id = 0, clientId = 0;
    std::memcpy(&id, frame.data(), 4);
    std::memcpy(&clientId, frame.data() + 4, 4);
    // The enter request travels under the welcomeReceived id. The header takes bytes 0 to 7, and
    // the strings start at 8.
    EXPECT_EQ(id, static_cast<int32_t>(ClientPackets::welcomeReceived));
    EXPECT_EQ(clientId, 42);
    size_t at = 8;
    EXPECT_EQ(ReadString(frame, at), "alice");
    EXPECT_EQ(ReadString(frame, at), "LAKESIDE");
    EXPECT_EQ(ReadString(frame, at), engine::DeviceInfo::cultureName());
    // Ending exactly at the frame's size proves that nothing follows the third string.
    EXPECT_EQ(at, frame.size());
}

// The world model alone says whether a world is loaded: a lost connection
// clears it through the clean-up steps, before the client connects again.
TEST_F(EnterRequestTest, ALostConnectionLeavesNoWorldLoaded) {
    WorldFlow::Install();
    WorldMessage m;
    m.name = "LAKESIDE";
    m.width = 6;
    m.height = 4;
    auto p = Encode(m);
    // The world is handed to the handler directly; only the loss of the connection goes through
    // the peer.
    ClientHandle::GetWorldData(p);
    ASSERT_TRUE(wm->worldDataFilled);
    ASSERT_NE(wm->worldLayers[0], nullptr);
    peer.CloseConnection();
    ASSERT_TRUE(Pump([&] { return !wm->worldDataFilled; }));
    EXPECT_EQ(wm->worldLayers[0], nullptr);
    EXPECT_EQ(Client::myId, 0);
    // Connections are counted from the start of the test, so 2 means one reconnect after the
    // first.
    EXPECT_TRUE(peer.WaitForConnections(2)) << "and then it connects again";
}

}  // namespace
}  // namespace tessera::test
