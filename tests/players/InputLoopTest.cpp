/*
 * Drives the player's input from both ends: pointer events, button calls and panel clicks go in,
 * and the frames that reach the test peer, or the state of the panels, come out. Pointer events
 * are queued and take effect when the scene next steps. Most checks count the peer's frames first,
 * act, flush, and look at what came after that count. The sign editor tests build on the same
 * fixture and add the in-game screen, whose amount dialog doubles as the editor.
 */
#include "WireFixture.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/render/Camera.h"
#include "players/GameInput.h"
#include "players/InputPanels.h"
#include "players/MovementManager.h"
#include "scene/Screens.h"
#include "ui/UIController.h"

namespace tessera::test {
namespace {

TEST(GameInputRanks, EveryAccountLevelHasARankName) {
    // Indexed by account level; levels 6 and 8 share one name. Levels on either side of the table
    // give an empty string.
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
        // Both messages are handed straight to the client's handlers. The zero-length step between
        // them lets the spawn settle without moving the player, and the result is null if no local
        // player came of it.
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
        // The camera is put back to one place for each event, so the same world point gives the
        // same screen point wherever the camera had moved.
        camera->transform()->SetPosition({10.0f, 5.0f, -10.0f});
        const engine::Vector3 screen = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
        engine::Input::SetScreenHeight(camera->pixelHeight());
        engine::InputEvent e;
        e.type = down ? engine::InputEvent::Type::MouseDown : engine::InputEvent::Type::MouseUp;
        // Screen points count up from the bottom and events count down from the top, so y is
        // flipped: with a height of 720, a point at 200 is sent as 520.
        e.position = {screen.x, static_cast<float>(camera->pixelHeight()) - screen.y};
        engine::Input::QueueEvent(e);
    }

    struct Edit {
        int item;
        float x, y;
    };
    // Decodes the edit frames that arrived after the first `from` frames. The item is read at byte
    // 4 and the position as two floats at bytes 8 and 12.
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
    // Frames still under way are delivered before the count, so they cannot be taken for punches.
    Flush();
    const size_t frames = peer.Frames().size();
    input->StartHoldingPunch();
    scene.RunFor(1.0, 0.02);
    EXPECT_TRUE(me->GetComponent<MovementManager>()->isBreaking);
    input->StopHoldingPunch();
    scene.RunFor(0.5, 0.02);
    Flush();
    const auto edits = EditsSince(frames);
    // One second at one punch per 0.2 s makes five; one more or less is allowed for where the
    // first and last frames fall.
    ASSERT_GE(edits.size(), 4u);
    ASSERT_LE(edits.size(), 6u);
    for (const Edit& e : edits) {
        EXPECT_EQ(e.item, GameInput::kFist);
        // The player faces left, so the target is one unit to that side, and half a unit is added
        // on both axes: 10.2 - 1 + 0.5 = 9.7 and 5.0 + 0.5 = 5.5.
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
    // The release is only queued; without this step the pointer would still be down when the next
    // part starts.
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
        // The pressed point plus half a unit: 14.2 becomes 14.7 and 6.9 becomes 7.4. The tolerance
        // covers the trip from world to screen and back.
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
    // The two gaps lie on either side of the window, which must therefore end between 0.1 and 0.3
    // s after the first press.
    for (const Case& c : {Case{0.1, true}, Case{0.3, false}}) {
        // Lets the window of the previous case run out, so this case's first press counts as a
        // first one.
        scene.RunFor(0.5, 0.02);
        Pointer({12.0f, 5.1f}, true);
        scene.Step(1, 0.02);
        Pointer({12.0f, 5.1f}, false);
        ASSERT_EQ(input->lastUsername, std::optional<std::string>("bob")) << c.gap;
        const double windowEnd = input->playerClickNextTime;
        // The second press is read one step after this run ends, so that step's 0.02 s is taken
        // off: for a gap of 0.1, four steps pass here and the fifth reads the press.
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

TEST_F(InputLoop, TheWrenchUsesABlockOncePerPressHoweverLongItIsHeld) {
    std::string fg;
    // Cells are written row by row with x running fastest, so the block 357 lands on tile (12, 7)
    // and the rest stay empty.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            fg += x == 12 && y == 7 ? "|357:100" : "|0:0";
    BuildWorld(30, 20, fg);
    ASSERT_NE(LocalAt({3.0f, 5.0f}), nullptr);
    wm->currentBlockToPlaceID = GameInput::kWrench;
    std::vector<std::pair<int, int>> opened;
    // The callback writes into a local vector, so it must be removed before the test returns. The
    // checks between here and the removal are non-fatal for that reason.
    const int registration = InputPanels::Register(357, [&](int x, int y) { opened.emplace_back(x, y); });
    scene.RunFor(0.3, 0.02);
    for (int press = 1; press <= 2; ++press) {
        // The point (12.2, 6.9) rounds to tile (12, 7), which is what the callback must receive.
        Pointer({12.2f, 6.9f}, true);
        scene.RunFor(0.5, 0.02);
        Pointer({12.2f, 6.9f}, false);
        scene.RunFor(0.1, 0.02);
        EXPECT_EQ(opened.size(), static_cast<size_t>(press));
    }
    // An empty tile opens nothing.
    Pointer({15.0f, 7.0f}, true);
    scene.RunFor(0.2, 0.02);
    Pointer({15.0f, 7.0f}, false);
    scene.Step(1, 0.02);
    InputPanels::Remove(registration);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(12, 7));
}

// The in-game screen's item action menu with the inventory's amount dialog
// in it, and the sign editor on it, as the game scene builds them.
class SignEditing : public InputLoop {
protected:
    // The second world replaces the one from the base set-up and holds signs at (12, 7) and (13,
    // 7). The canvas stays inactive until its three parts are built, so nothing on it runs half
    // assembled.
    void SetUp() override {
        InputLoop::SetUp();
        std::string fg;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                fg += (x == 12 && y == 7) || (x == 13 && y == 7) ? "|30:100" : "|0:0";
        BuildWorld(30, 20, fg);
        engine::GameObject* root = engine::GameObject::Create("Canvas");
        root->SetActive(false);
        ui = root->AddComponent<UIController>();
        scene::BuildInGameScreen(*ui, root->transform());
        scene::BuildInventoryHud(*ui, ui->darkScreen->transform()->parent());
        scene::BuildSignEditor(*ui);
        root->SetActive(true);
        ASSERT_NE(LocalAt({3.0f, 5.0f}), nullptr);
        wm->currentBlockToPlaceID = GameInput::kWrench;
        scene.RunFor(0.3, 0.02);
    }

    void PressAndHold(engine::Vector2 at) {
        Pointer(at, true);
        scene.RunFor(0.2, 0.02);  // held: the editor opens once, not every frame
        Pointer(at, false);
        scene.RunFor(0.3, 0.02);  // the pop-in animation ends
    }

    engine::GameObject* Menu() const { return ui->itemActionMenu.Get(); }
    // Walks down the menu by child name; a name that isn't found leaves null for the rest of the
    // path. `TextOf` turns that into a readable mismatch, but `Field` and `Click` need their parts
    // to exist.
    engine::Transform* Part(std::initializer_list<const char*> path) const {
        engine::Transform* t = Menu()->transform();
        for (const char* name : path)
            t = t ? t->Find(name) : nullptr;
        return t;
    }
    std::string TextOf(std::initializer_list<const char*> path) const {
        engine::Transform* t = Part(path);
        return t ? t->gameObject()->GetComponentInChildren<engine::Text>(true)->text() : "<missing>";
    }
    engine::InputField* Field() const {
        return Part({"Amount Row", "Amount"})->gameObject()->GetComponent<engine::InputField>();
    }
    // Calls the button's listeners directly, without a pointer event, then runs long enough for
    // the menu to react and close.
    void Click(const char* button) {
        Part({"Buttons", button})->gameObject()->GetComponent<engine::Button>()->onClick.Invoke();
        scene.RunFor(0.3, 0.02);
    }

    UIController* ui = nullptr;
};

TEST_F(SignEditing, TheWrenchOnASignEditsItsTextFlattenedAndSendsWhatWasTyped) {
    // Signs are keyed by tile. The line break must show as a space, since the field edits a single
    // line.
    wm->signs[{12.0f, 7.0f}] = "hello\nworld";
    const int limit = Field()->characterLimit;
    ASSERT_GT(limit, 0);  // the amount dialog's own limit, which a sign must not inherit
    PressAndHold({12.2f, 6.9f});
    ASSERT_TRUE(Menu()->activeSelf());
    EXPECT_TRUE(ui->darkScreen->activeSelf());
    EXPECT_EQ(TextOf({"Title"}), "Sign");
    EXPECT_EQ(TextOf({"Amount Row", "Preview"}), "Edit the sign!");
    EXPECT_EQ(TextOf({"Buttons", "Confirm"}), "Edit");
    engine::InputField* field = Field();
    EXPECT_EQ(field->text(), "hello world");
    EXPECT_EQ(field->contentType, engine::InputField::ContentType::Standard);
    EXPECT_TRUE(field->isFocused());

    field->SetText("a sign of many words");
    // All 20 characters must survive, which they would not if a shorter amount limit still
    // applied.
    ASSERT_EQ(field->text(), "a sign of many words");
    Flush();
    const size_t frames = peer.Frames().size();
    Click("Confirm");
    Flush();
    const auto sent = FramesOf(ClientPackets::editSignText, frames);
    ASSERT_EQ(sent.size(), 1u);
    // The position sent is the pressed point plus half a unit, not the tile's centre: 12.2 + 0.5 =
    // 12.7.
    EXPECT_NEAR(FloatAt(sent[0], 4), 12.7f, 1e-4f);
    EXPECT_NEAR(FloatAt(sent[0], 8), 7.4f, 1e-4f);
    // The text's length stands at byte 12 and its characters fill the frame from byte 16 to the
    // end.
    ASSERT_EQ(IdOf(sent[0], 12), 20);
    EXPECT_EQ(std::string(sent[0].begin() + 16, sent[0].end()), "a sign of many words");
    EXPECT_FALSE(Menu()->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());
    // The amount dialog gets its whole-number input back.
    EXPECT_EQ(field->contentType, engine::InputField::ContentType::IntegerNumber);
    EXPECT_EQ(field->characterLimit, limit);
}

TEST_F(SignEditing, TheSecondButtonClosesWithoutSendingAndAnEmptyTileOpensNothing) {
    PressAndHold({13.0f, 7.2f});  // a sign with no text yet
    ASSERT_TRUE(Menu()->activeSelf());
    EXPECT_EQ(Field()->text(), "");
    Flush();
    size_t frames = peer.Frames().size();
    Click("Cancel");
    Flush();
    EXPECT_TRUE(FramesOf(ClientPackets::editSignText, frames).empty());
    EXPECT_FALSE(Menu()->activeSelf());
    EXPECT_EQ(Field()->contentType, engine::InputField::ContentType::IntegerNumber);

    // The menu is already closed by Cancel, so it can only be active here if this press opened it.
    PressAndHold({16.0f, 7.0f});
    EXPECT_FALSE(Menu()->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());
}

}  // namespace
}  // namespace tessera::test
