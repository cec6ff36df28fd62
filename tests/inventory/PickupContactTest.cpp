/*
 * Checks what the local player's surroundings make the client do: touching a dropped item sends
 * one take request, and the movement key has no effect while the amount dialog is open. SetUp
 * builds the world and feeds a hand-made spawn packet straight to the client's handler, so the
 * player is in place before a test starts. Each test then advances the scene in small steps and
 * looks at the frames the scripted peer recorded or at how far the player moved.
 */
#include <cstring>

#include "InventoryFixture.h"
#include "engine/input/Input.h"
#include "net/ClientSend.h"
#include "players/PlayerHandlers.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "protocol/ClientPackets.h"
#include "world/DroppedItem.h"

namespace tessera::test {
namespace {

// The local player in an empty world, against a scripted server.
class PickupContactTest : public InventoryFixture {
protected:
    static constexpr int kLocal = 1;
    bool Connects() const override { return true; }

    void SetUp() override {
        InventoryFixture::SetUp();
        Client::myId = kLocal;
        wm->SetWorldData("", "", 12, 12);
        // The packet has no field names, so the order and types written here have to match what
        // SpawnPlayer reads. The first value is the same id that was put in Client::myId above.
        Packet p;
        p.Write(int32_t{kLocal});
        p.Write(std::string("alice"));
        p.Write(int32_t{1});
        p.Write(std::string("NL"));
        p.Write(engine::Vector2(5.0f, 5.0f));
        p.Write(engine::Vector2(1.0f, 1.0f));
        p.Write(engine::Vector2(0.6f, 0.95f));
        p.Write(std::string(":"));
        p.Write(std::string("bio"));
        p.Write(int32_t{1});
        p.ToArray();
        ClientHandle::SpawnPlayer(p);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // player without checking for null.
        ASSERT_NE(Players::Find(kLocal), nullptr);
    }
    void TearDown() override {
        Players::DestroyAll();
        scene.Step(1, 0.0);
        InventoryFixture::TearDown();
    }

    std::vector<Bytes> Takes() const {
        std::vector<Bytes> out;
        for (const Bytes& f : peer.Frames()) {
            int32_t id = 0;
            // Copying the bytes avoids a misaligned read. A frame shorter than four bytes keeps id
            // 0.
            if (f.size() >= 4) std::memcpy(&id, f.data(), 4);
            if (id == static_cast<int32_t>(ClientPackets::takeDroppedItem)) out.push_back(f);
        }
        return out;
    }
};

TEST_F(PickupContactTest, TouchingAPickupAsksTheServerForItAndLeavesItUntilRemoved) {
    const engine::Vector3 at = Players::Find(kLocal)->transform()->position();
    ASSERT_TRUE(wm->CreateDroppedItem(17, GameItem{item::stone, 3}, {at.x, at.y + 0.25f}));
    // A pickup far away is never touched.
    ASSERT_TRUE(wm->CreateDroppedItem(18, GameItem{item::dirt, 1}, {at.x + 6.0f, at.y}));
    // Ten steps of 0.02 s: the contact lasts longer than one step, yet exactly one request is
    // expected below.
    scene.RunFor(0.2, 0.02);
    // The button click is a marker. Frames arrive in the order they were sent, so once it shows up
    // behind frame n, every take request sent before it has been recorded too.
    const size_t n = peer.Frames().size();
    ClientSend::ButtonClick(-99);
    ASSERT_TRUE(peer.WaitForFrameFrom(n, [](const ScriptedPeer::Bytes& f) {
        return FrameStartsWith(f, static_cast<int32_t>(ClientPackets::buttonClick), -99);
    }));
    const std::vector<Bytes> takes = Takes();
    ASSERT_EQ(takes.size(), 1u);
    Packet p{std::span<const uint8_t>(takes[0])};
    p.ReadInt();
    EXPECT_EQ(p.ReadInt(), 17);
    EXPECT_EQ(p.ReadInt(), item::stone);
    EXPECT_EQ(p.ReadInt(), 3);
    const engine::Vector2 sent = p.ReadVector2();
    EXPECT_FLOAT_EQ(sent.x, at.x);
    EXPECT_FLOAT_EQ(sent.y, at.y + 0.25f);
    // The client waits for the server's removal.
    EXPECT_TRUE(wm->droppedItems.contains(17));
}

TEST_F(PickupContactTest, MovementKeysAreIgnoredWhileTheAmountDialogIsOpen) {
    engine::Input::Reset();
    engine::Input::Install(scene.engine());
    auto key = [](bool down) {
        engine::InputEvent e;
        e.type = down ? engine::InputEvent::Type::KeyDown : engine::InputEvent::Type::KeyUp;
        e.key = engine::KeyCode::D;
        engine::Input::QueueEvent(e);
    };
    // Returns the signed distance along x. The 0.1 s after the key is released lets the key-up
    // take effect, so one walk does not run on into the next.
    auto walk = [&] {
        const float from = Players::Find(kLocal)->transform()->position().x;
        key(true);
        scene.RunFor(0.4, 0.02);
        key(false);
        scene.RunFor(0.1, 0.02);
        return Players::Find(kLocal)->transform()->position().x - from;
    };
    SendInventory({{item::dirt, 4}});
    inv->infoButton->onClick.Invoke();
    scene.RunFor(1.0);
    ItemActions::instance->info.dropButton->onClick.Invoke();
    scene.RunFor(1.0);
    ASSERT_TRUE(ui->itemActionMenu->activeSelf());
    EXPECT_NEAR(walk(), 0.0f, 1e-3f);
    ItemActions::instance->menu.cancelButton->onClick.Invoke();
    scene.RunFor(1.0);
    ASSERT_FALSE(ui->itemActionMenu->activeSelf());
    // The same key press now moves the player, which shows that the dialog caused the standstill
    // above and not input that never arrived.
    EXPECT_GT(walk(), 0.5f);
    engine::Input::Reset();
}

}  // namespace
}  // namespace tessera::test
