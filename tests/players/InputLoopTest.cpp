#include "WireFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Camera.h"
#include "players/GameInput.h"
#include "players/MovementManager.h"

namespace tessera::test {
namespace {

TEST(GameInputRanks, EveryAccountLevelHasARankName) {
    const char* names[] = {"Beginner", "Player",    "Supporter", "Content Creator", "Moderator", "Admin",
                           "ZVK",      "Developer", "ZVK"};
    for (int level = 0; level < 9; ++level)
        EXPECT_EQ(GameInput::RankName(level), names[level]);
    EXPECT_EQ(GameInput::RankName(9), "");
    EXPECT_EQ(GameInput::RankName(-1), "");
}

class InputLoop : public WireFixture {
protected:
    void SetUp() override {
        WireFixture::SetUp();
        BuildWorld(30, 20);
        input = GameInput::instance;
        ASSERT_NE(input, nullptr);
    }

    // The local player held still (noclip makes its body static) at `at`.
    PlayerManager* LocalAt(engine::Vector2 at, float facing = 1.0f) {
        Spawn s;
        s.id = kLocal;
        s.username = "me";
        s.position = at;
        s.size = {facing, 1.0f};
        SpawnMessage(s);
        scene.Step(1, 0.0);
        Packet noclip = Message([](Packet& m) {
            m.Write(static_cast<int32_t>(kLocal));
            m.Write(int32_t{0});
            m.Write(true);
        });
        ClientHandle::SetStatus(noclip);
        return Players::Local();
    }

    // Presses (down) or releases the pointer at a world point.
    void Pointer(engine::Vector2 world, bool down) {
        camera->transform()->SetPosition({10.0f, 5.0f, -10.0f});
        const engine::Vector3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
        engine::Input::SetScreenHeight(camera->pixelHeight());
        engine::InputEvent e;
        e.type = down ? engine::InputEvent::Type::MouseDown : engine::InputEvent::Type::MouseUp;
        e.position = {screen.x, static_cast<float>(camera->pixelHeight()) - screen.y};
        engine::Input::QueueEvent(e);
    }

    struct Edit {
        int item;
        float x, y;
    };
    std::vector<Edit> EditsSince(size_t from) const {
        std::vector<Edit> out;
        for (const Bytes& f : FramesOf(ClientPackets::editWorldData, from))
            out.push_back({IdOf(f, 4), FloatAt(f, 8), FloatAt(f, 12)});
        return out;
    }

    GameInput* input = nullptr;
};

TEST_F(InputLoop, TheHeldPunchButtonPunchesInFrontOfThePlayerEvery02s) {
    PlayerManager* me = LocalAt({10.2f, 5.0f}, -1.0f);
    ASSERT_NE(me, nullptr);
    wm->currentBlockToPlaceID = item::block;  // a punch-button punch is a fist punch whatever is held
    Flush();
    const size_t frames = peer.Frames().size();
    input->StartHoldingPunch();
    scene.RunFor(1.0, 0.02);
    EXPECT_TRUE(me->GetComponent<MovementManager>()->isBreaking);
    input->StopHoldingPunch();
    scene.RunFor(0.5, 0.02);
    Flush();
    const auto edits = EditsSince(frames);
    ASSERT_GE(edits.size(), 4u);
    ASSERT_LE(edits.size(), 6u);
    for (const Edit& e : edits) {
        EXPECT_EQ(e.item, GameInput::kFist);
        EXPECT_FLOAT_EQ(e.x, 9.7f);
        EXPECT_FLOAT_EQ(e.y, 5.5f);
    }
    // 0.3 s after the last punch the breaking animation may end.
    EXPECT_FALSE(me->GetComponent<MovementManager>()->isBreaking);
}

TEST_F(InputLoop, HoldingOnTheWorldEditsEvery02sButNeverTheOwnBody) {
    ASSERT_NE(LocalAt({10.0f, 5.0f}), nullptr);
    wm->currentBlockToPlaceID = item::block;
    scene.RunFor(0.3, 0.02);  // past the first pacing window
    Flush();
    size_t frames = peer.Frames().size();
    Pointer({10.0f, 5.0f}, true);  // the player's own tile
    scene.RunFor(0.6, 0.02);
    Pointer({10.0f, 5.0f}, false);
    scene.Step(1, 0.02);
    Flush();
    EXPECT_TRUE(EditsSince(frames).empty());

    frames = peer.Frames().size();
    Pointer({14.2f, 6.9f}, true);
    scene.RunFor(1.0, 0.02);
    Pointer({14.2f, 6.9f}, false);
    scene.Step(1, 0.02);
    Flush();
    const auto edits = EditsSince(frames);
    ASSERT_GE(edits.size(), 4u);
    ASSERT_LE(edits.size(), 6u);
    for (const Edit& e : edits) {
        EXPECT_EQ(e.item, item::block);
        EXPECT_NEAR(e.x, 14.7f, 0.02f);
        EXPECT_NEAR(e.y, 7.4f, 0.02f);
    }
}

TEST_F(InputLoop, ADoublePressOnAPlayerNeedsTheSecondWithinTheWindow) {
    ASSERT_NE(LocalAt({3.0f, 5.0f}), nullptr);
    SpawnRemote(2, "bob", {12.0f, 5.0f});
    scene.RunFor(0.5, 0.02);
    struct Case {
        double gap;
        bool menu;  // the second press falls inside the window
    };
    for (const Case& c : {Case{0.1, true}, Case{0.3, false}}) {
        scene.RunFor(0.5, 0.02);
        Pointer({12.0f, 5.1f}, true);
        scene.Step(1, 0.02);
        Pointer({12.0f, 5.1f}, false);
        ASSERT_EQ(input->lastUsername, std::optional<std::string>("bob")) << c.gap;
        const double windowEnd = input->playerClickNextTime;
        scene.RunFor(c.gap - 0.02, 0.02);
        Pointer({12.0f, 5.1f}, true);
        scene.Step(1, 0.02);
        Pointer({12.0f, 5.1f}, false);
        scene.Step(1, 0.02);
        if (c.menu) {
            // Inside the window: the menu opened and the window closed with no new one.
            EXPECT_FALSE(input->lastUsername.has_value());
            EXPECT_EQ(input->playerClickNextTime, windowEnd);
        } else {
            // After it: only a new window starts.
            EXPECT_EQ(input->lastUsername, std::optional<std::string>("bob"));
            EXPECT_GT(input->playerClickNextTime, windowEnd);
        }
    }
}

}  // namespace
}  // namespace tessera::test
