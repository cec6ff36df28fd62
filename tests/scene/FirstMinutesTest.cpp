/*
 * Drives the game scene through input events, button presses and hand-made server packets, then
 * checks which menus, panels, dialogs and labels are shown. Each test gets a scene built from
 * nothing, with its own preferences folder, no stored credentials and no connection, so a server's
 * answer happens only where a test feeds one to the client's handlers. Changes to the interface
 * are animated, so the tests let frames pass between an action and its check. Tests of play inside
 * a world first hide the main menu, since Escape behaves differently while it is up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "SceneFixture.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/ItemEffectDatabase.h"
#include "players/GameInput.h"
#include "players/PlayerManager.h"
#include "scene/GameScene.h"
#include "support/TestScene.h"
#include "ui/Account.h"
#include "ui/CredentialStore.h"
#include "ui/EscapeClosable.h"
#include "ui/KeyBindings.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera::test {
namespace {

// Reports that no credential storage is available, refuses every write and finds nothing on
// lookup. The tests therefore neither read nor change logins kept on the machine that runs them.
class NoSecrets final : public CredentialStore::Backend {
public:
    bool Available() override { return false; }
    bool Store(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
};

// The whole game scene without a network, as a newcomer meets it; nothing is
// remembered between tests.
class FirstMinutesTest : public ::testing::Test {
protected:
    // The order matters: screen size, input, preferences and the credential backend are global
    // state that the scene may read while it is built, so all of them are set before
    // BuildGameScene.
    void SetUp() override {
        engine::Canvas::SetFallbackScreenSize(1920, 1080);
        engine::Input::Reset();
        engine::Input::Install(scene.engine());
        // A folder of each test's own: tests run side by side, and one that
        // rebinds a key must not hand its binding to another.
        const std::filesystem::path prefs =
            std::filesystem::path(::testing::TempDir()) /
            ("first_minutes_prefs_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Anything left by an earlier run of the same test is deleted first. Unload follows the
        // change of folder, so that values held in memory do not carry over from the test before.
        std::filesystem::remove_all(prefs);
        engine::Prefs::SetDirectory(prefs);
        engine::Prefs::Unload();
        CredentialStore::SetBackend(std::make_unique<NoSecrets>());
        UIHooks::Install(nullptr);
        SceneOptions options;
        options.connect = false;
        ui = BuildGameScene(options);
        scene.Step();
    }
    void TearDown() override {
        // The player map is static and outlives the fixture, while its entries belong to this
        // test's scene. TearDown runs before the scene member is destroyed, so the map is emptied
        // while those objects still exist.
        GameManager::players.clear();
        CredentialStore::SetBackend(nullptr);
        WorldScreens::Install(nullptr);
        UIHooks::Install(nullptr);
    }

    // Key down and key up go into separate frames, so one call is one complete press and the key
    // is not still held when the next call comes. The settling at the end means that callers can
    // check the outcome at once.
    void PressEscape() {
        engine::InputEvent down;
        down.type = engine::InputEvent::Type::KeyDown;
        down.key = engine::KeyCode::Escape;
        engine::Input::QueueEvent(down);
        scene.Step(1);
        engine::InputEvent up = down;
        up.type = engine::InputEvent::Type::KeyUp;
        engine::Input::QueueEvent(up);
        scene.Step(1);
        Settle();
    }
    // Lets every pop animation finish.
    void Settle() { scene.Step(60); }

    // Follows the names one level at a time. A null root or a missing name turns the rest of the
    // walk into null, so callers need only one check on the result.
    static engine::GameObject* Child(engine::GameObject* root, std::initializer_list<const char*> path) {
        engine::Transform* t = root ? root->transform() : nullptr;
        for (const char* name : path)
            t = t ? t->Find(name) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    engine::GameObject* InGameButton(const char* name) {
        return Child(ui->inGameMenu.Get(), {"Buttons", name});
    }
    // Looks at the whole chain of parents, so an active object under a hidden one counts as not
    // shown. Null also counts as not shown, which is why a negative check proves something only
    // when the object is known to exist.
    static bool Shown(const engine::GameObject* go) { return go != nullptr && go->activeInHierarchy(); }

    // Hands a reply to the client's handler as though the server had sent it. The tests use code
    // 2, after which the claim offer is gone, and code 3, which brings back the world menu. The
    // result of ToArray is dropped; it is called for what it does to the packet before reading.
    static void Reply(int code) {
        Packet r;
        r.Write(static_cast<int32_t>(code));
        r.ToArray();
        ClientHandle::Reply(r);
    }

    // Makes a player with only the fields the tests need and registers it under the id, without
    // going through the normal spawn. An id already in the map would be replaced.
    PlayerManager* AddPlayer(int id, const std::string& name, int level) {
        auto* player = engine::GameObject::Create("Player")->AddComponent<PlayerManager>();
        player->username = name;
        player->accountLevel = level;
        GameManager::players[id] = player;
        return player;
    }

    TestScene scene;
    UIController* ui = nullptr;
};

TEST_F(FirstMinutesTest, EscapeClosesTheTopmostDialogOrMenuAndOpensTheMenuWhenNothingIsOpen) {
    WorldScreens::Current().ShowMainMenu(false);  // in a world
    PressEscape();
    ASSERT_TRUE(Shown(ui->inGameMenu.Get())) << "nothing open: Escape brings up the menu";

    SceneDriver::Press(InGameButton("Controls"));
    Settle();
    engine::GameObject* controls = engine::GameObject::Find("Controls Page");
    ASSERT_TRUE(Shown(controls));
    EXPECT_FALSE(Shown(ui->inGameMenu.Get()));

    // A dialog over the page goes first, through its cancel-look button.
    int claimed = 0, cancelled = 0;
    // Labels, looks and actions share one index: Claim has look 0 and the first action, Cancel has
    // look 1 and the second. Both actions are counted, so the test can tell that Escape ran Cancel
    // and did not confirm.
    ui->CreateDialog("Claim", "Claim it?", {"Claim", "Cancel"}, {0, 1},
                     {[&] { ++claimed; }, [&] { ++cancelled; }});
    Settle();
    PressEscape();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(claimed, 0);
    EXPECT_TRUE(Shown(controls));

    // A dialog without a cancel button closes without running its action.
    int acknowledged = 0;
    // The only button has look 0, as Claim had above, so Escape finds no cancel button and must
    // close the dialog without calling the action.
    ui->CreateDialog("Friends", "none", {"Ok"}, {0}, {[&] { ++acknowledged; }});
    Settle();
    PressEscape();
    EXPECT_EQ(acknowledged, 0);
    // A closed dialog's object may linger for a moment, so its removal is checked only after a
    // little over a second. The dark screen is a permanent child of the same parent and is
    // expected to stay.
    scene.RunFor(1.1);
    for (int i = 0; i < ui->dialogs->transform()->childCount(); ++i)
        EXPECT_EQ(ui->dialogs->transform()->GetChild(i)->gameObject()->name, "Darkscreen");
    EXPECT_FALSE(Shown(ui->dialogDarkscreen.Get()));

    PressEscape();  // the page's Back returns to the menu
    EXPECT_FALSE(Shown(controls));
    EXPECT_TRUE(Shown(ui->inGameMenu.Get()));
    PressEscape();
    EXPECT_FALSE(Shown(ui->inGameMenu.Get()));

    // The player menu over the dark screen closes with its backdrop.
    GameInput::instance->OpenPlayerMenu(*AddPlayer(3, "bob", 1));
    Settle();
    ASSERT_TRUE(Shown(ui->playerMenu.Get()));
    ASSERT_TRUE(Shown(ui->darkScreen.Get()));
    PressEscape();
    EXPECT_FALSE(Shown(ui->playerMenu.Get()));
    EXPECT_FALSE(Shown(ui->darkScreen.Get()));
    EXPECT_FALSE(Shown(ui->inGameMenu.Get())) << "one press closes one thing";
}

// The open chat has the keyboard: Escape closes it, drops the half-typed line
// and opens nothing; a menu key bound to a letter is text there, not a menu.
TEST_F(FirstMinutesTest, EscapeWithTheChatOpenClosesOnlyTheChat) {
    WorldScreens::Current().ShowMainMenu(false);
    // The argument includes inactive objects, needed here because the chat input is still closed.
    auto* field = ui->input->GetComponentInChildren<engine::InputField>(true);
    ASSERT_NE(field, nullptr);
    // Like PressEscape, but for any key: down and up each get a frame of their own, then the
    // animations finish.
    auto press = [&](engine::KeyCode key) {
        for (auto type : {engine::InputEvent::Type::KeyDown, engine::InputEvent::Type::KeyUp}) {
            engine::InputEvent e;
            e.type = type;
            e.key = key;
            engine::Input::QueueEvent(e);
            scene.Step(1);
        }
        Settle();
    };
    struct Case {
        const char* what;
        engine::KeyCode menuKey;
    };
    // Both cases follow the same path. With the menu on M, M is pressed while the chat is open and
    // must leave it open, Escape closes the chat, and M then opens and closes the menu. With the
    // menu on Escape the first step is skipped, since that press would already close the chat.
    for (const Case& c :
         {Case{"menu on Escape", engine::KeyCode::Escape}, Case{"menu on M", engine::KeyCode::M}}) {
        SCOPED_TRACE(c.what);
        // Clears the binding of the previous case, so that just one case's key is under test.
        KeyBindings::ResetAll();
        ASSERT_TRUE(KeyBindings::Bind(GameAction::Menu, 0, c.menuKey).ok);
        ui->ToggleChat();
        Settle();
        ASSERT_TRUE(ui->isChatOn);
        field->SetText("half a li");
        if (c.menuKey != engine::KeyCode::Escape) {
            press(c.menuKey);
            EXPECT_TRUE(ui->isChatOn) << "the menu key typed into the chat";
            EXPECT_FALSE(Shown(ui->inGameMenu.Get()));
        }
        press(engine::KeyCode::Escape);
        EXPECT_FALSE(ui->isChatOn);
        EXPECT_FALSE(Shown(ui->input.Get()));
        EXPECT_EQ(field->text(), "");
        EXPECT_FALSE(Shown(ui->inGameMenu.Get())) << "one press closes one thing";
        press(c.menuKey);
        EXPECT_TRUE(Shown(ui->inGameMenu.Get())) << "with the chat closed the key is the menu's again";
        // The second press closes the menu again, so the next case starts with nothing open.
        press(c.menuKey);
        ASSERT_FALSE(Shown(ui->inGameMenu.Get()));
    }
    // Bindings are static and would otherwise reach later tests in the same process.
    KeyBindings::ResetAll();
}

TEST_F(FirstMinutesTest, TheWorldsPanelsCloseWithEscape) {
    WorldScreens::Current().ShowMainMenu(false);
    // Goes through the scene's own object list, so a panel is found even while it is hidden.
    // Objects already marked for destruction are skipped, as they may still carry the same name.
    auto find = [](const std::string& name) -> engine::GameObject* {
        for (const auto& go : engine::Scene::Current()->objects())
            if (go && !go->IsPendingDestroy() && go->name == name) return go.get();
        return nullptr;
    };
    // Each through its own way out (or hidden, without one); the trade window's
    // Cancel asks the server, so it is only checked to take part.
    const struct {
        const char* name;
        bool closesHere;
    } panels[] = {{"Inventory Panel", true},    {"Crafting Panel", true},    {"Storage Panel", true},
                  {"Vending Panel", true},      {"NPC Trade Panel", true},   {"Quest Panel", true},
                  {"Seed Station Panel", true}, {"Event World Panel", true}, {"Collector Panel", true},
                  {"Display Panel", true},      {"Donation Panel", true},    {"Smokehouse Panel", true},
                  {"Trade Screen", false}};
    for (const auto& p : panels) {
        engine::GameObject* panel = find(p.name);
        ASSERT_NE(panel, nullptr) << p.name;
        // The component is required of every listed panel, including the trade window, for which
        // the loop then stops before the closing steps.
        EXPECT_NE(panel->GetComponent<EscapeClosable>(), nullptr) << p.name;
        if (!p.closesHere) continue;
        ui->SetActive(panel, true);
        Settle();
        ASSERT_TRUE(Shown(panel)) << p.name;
        PressEscape();
        EXPECT_FALSE(Shown(panel)) << p.name;
        EXPECT_FALSE(Shown(ui->inGameMenu.Get())) << p.name << ": one press closes one thing";
    }
}

TEST_F(FirstMinutesTest, OnTheMenuScreenEscapeClosesADialogButOpensNoInGameMenu) {
    // The action is an empty std::function, and calling one throws. Escape must therefore close
    // the dialog without invoking its action. The main menu is left up here, unlike in the tests
    // that play inside a world.
    ui->CreateDialog("Owned Worlds", "none", {"Ok"}, {0}, {std::function<void()>()});
    Settle();
    PressEscape();
    scene.RunFor(1.1);
    EXPECT_EQ(ui->dialogs->transform()->childCount(), 1) << "only the dark screen is left";
    PressEscape();
    EXPECT_FALSE(Shown(ui->inGameMenu.Get()));
}

// The offer depends on two things, whether the world can be claimed and who owns it, and the table
// varies both. In the third row the world is claimable but owned by the player, so only the owner
// check can hide the button. The owner names differ from the account name in case alone, so the
// comparison must ignore case.
TEST_F(FirstMinutesTest, ClaimWorldIsOfferedOnlyWhileTheWorldCanBeClaimedAndNotToItsOwner) {
    GameManager::instance->username = "Builder";
    WorldManager* wm = WorldManager::instance;
    ASSERT_NE(wm, nullptr);
    engine::GameObject* claim = InGameButton("Claim World");
    ASSERT_NE(claim, nullptr);
    const struct {
        const char* what;
        std::string owner;
        bool claimable;
        bool offered;
    } cases[] = {
        {"unowned, for sale", "", true, true},
        {"the player's own world", "builder", false, false},
        {"the player's own world, a stale price", "BUILDER", true, false},
        {"another player's world", "alice", false, false},
    };
    for (const auto& c : cases) {
        // The owner is set before SetClaimButton, because the button's state is read straight
        // after that call, with no frame in between.
        wm->ownerName = c.owner;
        WorldScreens::Current().SetClaimButton(c.claimable, c.claimable ? "Claim for 250 <sprite=0>" : "");
        // The button's own flag is checked, not Shown, because the menu around it is closed at
        // this point.
        EXPECT_EQ(claim->activeSelf(), c.offered) << c.what;
    }
    // Claimed while inside: reply 2 takes the offer away.
    wm->ownerName = "";
    WorldScreens::Current().SetClaimButton(true, "Claim for 250 <sprite=0>");
    ASSERT_TRUE(claim->activeSelf());
    Reply(2);
    EXPECT_FALSE(claim->activeSelf());

    // The buttons below move up into the gap.
    ui->SetActive(ui->inGameMenu.Get(), true);
    Settle();
    // The position is taken first without the claim button and then with it. Y grows upwards in
    // the interface, so a smaller value means that Controls was pushed down, and the reverse shows
    // the gap being closed.
    const float controlsWithoutClaim =
        engine::RectTransform::Of(InGameButton("Controls"))->anchoredPosition().y;
    claim->SetActive(true);
    Settle();
    EXPECT_LT(engine::RectTransform::Of(InGameButton("Controls"))->anchoredPosition().y,
              controlsWithoutClaim);
}

TEST_F(FirstMinutesTest, ARefusedWorldBringsTheMenuBackWithTheNameStillTyped) {
    Packet login = SceneDriver::LoginReply("Builder", "secret123", "", 1, 0, 10, "", "");
    ClientHandle::AuthUser(login);
    Settle();
    ui->worldNameInputField->SetText("NOWHERE");
    // There is no server to answer, so the loading screen stays up until the reply below is fed in
    // by hand.
    ui->GoToGame();
    Settle();
    ASSERT_TRUE(Shown(ui->loadingScreen.Get()));
    ASSERT_FALSE(Shown(ui->worldMenu.Get()));
    Reply(3);
    Settle();
    EXPECT_FALSE(Shown(ui->loadingScreen.Get()));
    EXPECT_TRUE(Shown(ui->worldMenu.Get()));
    EXPECT_EQ(ui->worldNameInputField->text(), "NOWHERE");
}

TEST_F(FirstMinutesTest, UserNamesAreShownWithoutRainbowTags) {
    Packet login = SceneDriver::LoginReply("<rainbow>Amy</rainbow>", "secret123", "", 1, 0, 10, "", "");
    ClientHandle::AuthUser(login);
    EXPECT_EQ(ui->account.userNameLabel->text(), "Amy");
    // The tags are removed only for display. Code that compares or sends the name still sees it
    // exactly as the server gave it.
    EXPECT_EQ(GameManager::instance->username, "<rainbow>Amy</rainbow>") << "the account name itself is kept";

    GameInput::instance->OpenPlayerMenu(*AddPlayer(5, "<rainbow>Zed</rainbow>", 3));
    engine::GameObject* name = Child(ui->playerMenu.Get(), {"Name"});
    ASSERT_NE(name, nullptr);
    // The menu adds a sprite after the cleaned name; for this player of account level 3 it is
    // sprite 3.
    EXPECT_EQ(name->GetComponent<engine::Text>()->text(), "Zed <sprite=3>");
    Settle();  // and the label's first frames keep it so
    EXPECT_EQ(name->GetComponent<engine::Text>()->text(), "Zed <sprite=3>");
    EXPECT_EQ(ui->account.userNameLabel->text(), "Amy");
}

TEST_F(FirstMinutesTest, WornItemsOfTheSceneCarryTheirParticleEffects) {
    const ItemEffectDatabase* db = ItemEffectDatabase::instance;
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetEffect(7), nullptr) << "the fist carries nothing";
    for (int item : {401, 425, 469, 637, 653}) {
        const ItemEffect* effect = db->GetEffect(item);
        ASSERT_NE(effect, nullptr) << item;
        ASSERT_TRUE(effect->effectTemplate) << item;
        engine::GameObject* holder = engine::GameObject::Create("Holder");
        // The template is a function that builds a new effect object under the given parent, so
        // each call needs its own holder. It is checked to be set beforehand, since calling an
        // empty one would throw.
        engine::GameObject* made = effect->effectTemplate(holder->transform());
        ASSERT_NE(made, nullptr) << item;
        EXPECT_EQ(made->transform()->parent(), holder->transform()) << item;
        auto* particles = made->GetComponent<engine::ParticleSystem>();
        ASSERT_NE(particles, nullptr) << item;
        EXPECT_EQ(particles->sortingOrder, effect->sortingOrder) << item;
        EXPECT_GT(particles->rateOverTime, 0.0f) << item << ": the description was read";
        particles->Play();
        // Advances the particles by one second directly, without running scene frames, so that a
        // positive rate has time to emit.
        particles->Simulate(1.0f);
        EXPECT_GT(particles->particleCount(), 0) << item;
    }

    // A player wearing one gets it attached on the next frame.
    PlayerManager* player = AddPlayer(9, "wearer", 1);
    // Only the clothing slot is written and nothing is told about it. The player's own update has
    // to notice the item and attach the effect.
    player->clothes[4] = 401;
    scene.Step(2);
    // The count is asserted before the lookup below, because indexing a map with a missing key
    // would insert an empty entry.
    ASSERT_EQ(player->activeEffects.count(401), 1u);
    engine::GameObject* worn = player->activeEffects[401].Get();
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->transform()->parent(), player->transform());
    EXPECT_TRUE(worn->GetComponent<engine::ParticleSystem>()->isPlaying());
}

}  // namespace
}  // namespace tessera::test
