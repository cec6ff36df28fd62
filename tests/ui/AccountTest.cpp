/*
 * Tests the account side of the menu scene in both directions: what forms and buttons send to the
 * server, and what replies change on screen. ConnectedMenuTest talks to a scripted peer and
 * compares the bytes that arrive, while the panel and world-list tests hand packets to
 * ClientHandle directly and read labels, dialogs and button states. The credential tests cover the
 * login that is kept for the next start. Many results appear only after frames have run, so a test
 * builds or connects first, acts, and then steps the scene before checking.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "UiSceneFixture.h"
#include "engine/platform/DeviceInfo.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/ScriptedPeer.h"
#include "ui/Account.h"

namespace tessera::test {
namespace {

using ::testing::ElementsAre;

// The menu scene connected to a scripted server that has sent its welcome.
class ConnectedMenuTest : public MenuSceneTest {
protected:
    // Must run before a test touches ui, because it builds the scene. It waits twice: first until
    // both ends see the connection, so that the welcome is not sent too early, then until the
    // client has taken over id 5 from that welcome. Later packets can carry this id.
    void Connect() {
        SceneOptions options;
        options.net.server = "127.0.0.1";
        options.net.port = peer.port();
        ui = BuildGameScene(options);
        ASSERT_TRUE(PumpUntil(scene, [&] { return peer.Connections() == 1 && Client::isConnected; }));
        peer.SendFrame(Body(static_cast<int32_t>(ServerPackets::welcome), [](Packet& p) {
            p.Write("hello");
            p.Write(int32_t{5});
            p.Write("");
        }));
        ASSERT_TRUE(PumpUntil(scene, [] { return Client::myId == 5; }));
    }

    // TCP frames the peer got with this identifier, in order.
    std::vector<Bytes> FramesWithId(ClientPackets id) const {
        std::vector<Bytes> out;
        for (const Bytes& f : peer.Frames()) {
            // The identifier is the first four bytes, so shorter frames are skipped before
            // ReadInt. The packet is built on a copy, which leaves the recorded frame whole for
            // comparison.
            if (f.size() >= 4 && Packet(Bytes(f)).ReadInt() == static_cast<int32_t>(id)) out.push_back(f);
        }
        return out;
    }

    void Type(const engine::Ref<engine::InputField>& field, const std::string& text) { field->SetText(text); }

    ScriptedPeer peer;
};

TEST_F(ConnectedMenuTest, LoginFormSendsNullEmailAndTrueByteForByte) {
    Connect();
    Type(ui->loginUserNameInputField, "alice");
    Type(ui->loginPasswordInputField, "s3cret pw");
    SceneDriver::Press(engine::GameObject::Find("Login Button"));
    // The frame needs some pumped frames to reach the peer, so the test waits for it to arrive
    // before comparing.
    ASSERT_TRUE(PumpUntil(scene, [&] { return !FramesWithId(ClientPackets::authUser).empty(); }));
    // The whole frame is compared, which fixes the order, type and number of the fields. A login
    // has no email field and sends the word "null" in its place; the flag after it is true here
    // and false for a registration.
    const Bytes expected = Body(static_cast<int32_t>(ClientPackets::authUser), [](Packet& p) {
        p.Write("alice");
        p.Write("s3cret pw");
        p.Write("null");
        p.Write(true);
        p.Write("KRV16");
        p.Write(engine::DeviceInfo::deviceUniqueIdentifier());
    });
    EXPECT_EQ(FramesWithId(ClientPackets::authUser).at(0), expected);
}

TEST_F(ConnectedMenuTest, RegisterFormSendsItsEmailAndFalse) {
    Connect();
    ui->OnClickRLButton();
    Type(ui->registerUserNameInputField, "bob");
    Type(ui->registerPasswordInputField, "pw");
    Type(ui->registerEmailInputField, "bob@example.org");
    SceneDriver::Press(engine::GameObject::Find("Register Button"));
    ASSERT_TRUE(PumpUntil(scene, [&] { return !FramesWithId(ClientPackets::authUser).empty(); }));
    const Bytes expected = Body(static_cast<int32_t>(ClientPackets::authUser), [](Packet& p) {
        p.Write("bob");
        p.Write("pw");
        p.Write("bob@example.org");
        p.Write(false);
        p.Write("KRV16");
        p.Write(engine::DeviceInfo::deviceUniqueIdentifier());
    });
    EXPECT_EQ(FramesWithId(ClientPackets::authUser).at(0), expected);
}

TEST_F(ConnectedMenuTest, EveryReplyCodeShowsItsWarning) {
    Connect();
    // Code 42 stands for any unknown value and shares its text with code 4. Neighbouring cases
    // need different texts: the wait below looks at the newest notification, and a repeated text
    // would be satisfied by the previous one before the new reply is handled.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Account already exists"}, {2, "Account doesn't exist"}, {3, "Password doesn't match"},
        {4, "An error occured"},       {5, "Inputs must be filled"}, {6, "This account is already in-game"},
        {42, "An error occured"}};
    for (const auto& [code, text] : cases) {
        peer.SendFrame(Body(static_cast<int32_t>(ServerPackets::authUser), [code = code](Packet& p) {
            p.Write("user");
            p.Write("pw");
            p.Write(int32_t{code});
        }));
        ASSERT_TRUE(PumpUntil(scene,
                              [&] {
                                  auto shown = Notifications();
                                  return !shown.empty() && shown.back()->body->text() == text;
                              }))
            << "code " << code;
        EXPECT_EQ(Notifications().back()->title->text(), "<color=red>Warning");
    }
    // A refused login leaves the form as it was.
    EXPECT_TRUE(engine::GameObject::Find("Login Form") != nullptr);
    // Seven refusals in a row must neither open the world menu nor store a login.
    EXPECT_FALSE(ui->worldMenu->activeSelf());
    EXPECT_TRUE(secrets.empty());
}

TEST_F(ConnectedMenuTest, ChangeAuthDataSendsTheTwoFormsAndNothingForOtherValues) {
    Connect();
    Type(ui->changePasswordPassword, "old");
    Type(ui->changePasswordNewPassword, "new");
    Type(ui->changeEmailPassword, "pw");
    Type(ui->changeEmailNewEmail, "me@example.org");
    // 0 sends the password form and 1 the email form. The calls with 2 and -1 sit between them, so
    // a frame sent by mistake would show up in the list compared below.
    ui->ChangeAuthData(0);
    ui->ChangeAuthData(2);
    ui->ChangeAuthData(-1);
    ui->ChangeAuthData(1);
    ClientSend::ButtonClick(77);  // a marker: everything before it has arrived
    ASSERT_TRUE(PumpUntil(scene, [&] { return !FramesWithId(ClientPackets::buttonClick).empty(); }));
    const auto id = static_cast<int32_t>(ClientPackets::changeAuthData);
    // ElementsAre demands exactly these two frames in this order. The last integer tells the
    // server which form it is: 0 for the password, 1 for the email.
    EXPECT_THAT(FramesWithId(ClientPackets::changeAuthData), ElementsAre(Body(id,
                                                                              [](Packet& p) {
                                                                                  p.Write("old");
                                                                                  p.Write("new");
                                                                                  p.Write(int32_t{0});
                                                                              }),
                                                                         Body(id, [](Packet& p) {
                                                                             p.Write("pw");
                                                                             p.Write("me@example.org");
                                                                             p.Write(int32_t{1});
                                                                         })));
}

TEST_F(ConnectedMenuTest, PressingAWorldSendsTheEnterRequestWithTheLoadingScreenUp) {
    Connect();
    LogIn("ALICE");
    scene.Step(30);
    Packet worlds = SceneDriver::ActiveWorlds("START", "Start:12");
    ClientHandle::GetActiveWorlds(worlds);
    // The buttons take over a new list one frame after the packet, so pressing without this step
    // would hit a button not yet filled.
    scene.Step();
    SceneDriver::Press(ui->activeWorlds[0].Get());
    ASSERT_TRUE(PumpUntil(scene, [&] { return !FramesWithId(ClientPackets::welcomeReceived).empty(); }));
    // The entry "Start:12" sends only the name "Start"; the player count stays behind. The id 5 is
    // the one given by the welcome in Connect.
    EXPECT_EQ(FramesWithId(ClientPackets::welcomeReceived).at(0),
              Body(static_cast<int32_t>(ClientPackets::welcomeReceived), [](Packet& p) {
                  p.Write(int32_t{5});
                  p.Write("ALICE");
                  p.Write("Start");
                  p.Write(engine::DeviceInfo::cultureName());
              }));
    EXPECT_TRUE(ui->loadingScreen->activeSelf());
    // No answer has come yet, so the count is 0 of 6 and the bar is empty.
    EXPECT_EQ(ui->loadingStatus->text(), "Loading... (Waiting For Response 0/6)");
    EXPECT_EQ(ui->loadingBar->fillAmount, 0.0f);
    EXPECT_THAT(ui->tips, ::testing::Contains(ui->loadingTip->text()));
}

TEST_F(ConnectedMenuTest, SaveBioSendsTheTypedBio) {
    Connect();
    LogIn();
    Type(ui->account.bioInput, "new bio text");
    ui->account.saveBioButton->Press();
    ASSERT_TRUE(PumpUntil(scene, [&] { return !FramesWithId(ClientPackets::changeBio).empty(); }));
    EXPECT_EQ(
        FramesWithId(ClientPackets::changeBio).at(0),
        Body(static_cast<int32_t>(ClientPackets::changeBio), [](Packet& p) { p.Write("new bio text"); }));
}

// These tests use no ScriptedPeer; the packets they build go straight to ClientHandle.
class AccountPanelTest : public MenuSceneTest {};

TEST_F(AccountPanelTest, SuccessfulLoginFillsThePanelStoresTheLoginAndOpensTheMenu) {
    Build();
    // The arguments are name, friends, owned worlds, role and coins. Role 3 becomes "Content
    // Creator <sprite=3>", and 1200 shows up in three labels. The bio, the level and the password
    // come from the fixture's reply.
    LogIn("BUILDER", "ALICE", "CASTLE", 3, 1200);
    EXPECT_EQ(ui->account.userNameLabel->text(), "BUILDER");
    EXPECT_EQ(ui->account.bioInput->text(), "hello");
    EXPECT_EQ(ui->account.roleLabel->text(), "Content Creator <sprite=3>");
    EXPECT_EQ(ui->account.levelLabel->text(), "Level 7 <sprite=1>");
    EXPECT_EQ(ui->account.coinLabel->text(), "1200 <sprite=0>");
    EXPECT_EQ(ui->shopCoinLabel->text(), "<sprite index=0> 1200");
    EXPECT_EQ(ui->orbelsCount->text(), "<sprite index=0> 1200");
    EXPECT_EQ(GameManager::instance->username, "BUILDER");
    EXPECT_EQ(secrets["username"], "BUILDER");
    EXPECT_EQ(secrets["password"], "pw-BUILDER");
    // The labels and the stored login are ready at once, but the switch from the forms to the
    // world menu is checked only after 60 frames.
    scene.Step(60);
    EXPECT_TRUE(ui->worldMenu->activeSelf());
    EXPECT_TRUE(ui->beta4Dialog->activeSelf());
    EXPECT_FALSE(ui->loginUserNameInputField->transform()->parent()->gameObject()->activeSelf());
    EXPECT_FALSE(ui->registerUserNameInputField->transform()->parent()->gameObject()->activeSelf());
}

TEST_F(AccountPanelTest, TwoLoginsLeaveEachButtonWithOneActionShowingTheLatestLists) {
    Build();
    LogIn("A", "OLDFRIEND", "OLDWORLD");
    LogIn("A", "", "NEWWORLD");
    // A login has to replace the action of each button, not add to it. With two listeners, one
    // press would act twice, once with the old lists.
    for (auto* b : {ui->account.saveBioButton.Get(), ui->account.ownedWorldsButton.Get(),
                    ui->account.friendsButton.Get()})
        EXPECT_EQ(b->onClick.listenerCount(), 1u) << b->gameObject()->name;
    // The second login toggles the world menu shut, so the bindings are
    // called directly.
    ui->account.friendsButton->onClick.Invoke();
    scene.RunFor(1.1);
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs()[0]->title->text(), "Friends");
    // OLDFRIEND from the first login must not survive the second one.
    EXPECT_EQ(OpenDialogs()[0]->body->text(), "<b>You don't have any friends!</b>\n");
    EXPECT_EQ(DialogButtons(OpenDialogs()[0]).size(), 1u);
    ui->account.ownedWorldsButton->onClick.Invoke();
    scene.RunFor(1.1);
    // Still one dialog: opening the second list replaces the first instead of stacking on top of
    // it.
    ASSERT_EQ(OpenDialogs().size(), 1u);
    EXPECT_EQ(OpenDialogs()[0]->title->text(), "Owned Worlds");
    EXPECT_EQ(OpenDialogs()[0]->body->text(), "<b>Worlds You Own</b>\nNEWWORLD");
}

TEST_F(AccountPanelTest, ListDialogsWrapAtSeventyFiveAndSayWhenEmpty) {
    Build();
    std::string many;
    // Joins the names with single spaces and none in front: WORLD0 to WORLD19 make 149 characters,
    // nearly twice the wrap width of 75, so the text has to break.
    for (int i = 0; i < 20; ++i)
        many += (i ? " " : "") + std::string("WORLD") + std::to_string(i);
    LogIn("A", "BOB", "");
    ui->account.ownedWorldsButton->Press();
    scene.RunFor(1.1);
    EXPECT_EQ(OpenDialogs().at(0)->body->text(), "<b>You don't own any world!</b>\n");
    LogIn("A", many, "");
    ui->account.friendsButton->onClick.Invoke();
    scene.RunFor(1.1);
    // The expected text comes from the same wrapString, so this checks that the dialog wraps at
    // 75, not where the breaks fall.
    EXPECT_EQ(OpenDialogs().at(0)->body->text(), "<b>Friends You Have</b>\n" + ui->wrapString(many, 75));
    EXPECT_GT(ui->lineCount, 0);
}

TEST_F(AccountPanelTest, BalanceOf250FormatsBothLabels) {
    Build();
    LogIn();
    Packet p(ServerPackets::sendOrbelCount);
    p.Write(int64_t{250});
    // Handlers expect the read position to be after the identifier. The packet is therefore
    // rebuilt from its bytes, as if received, and the identifier is read off first.
    Packet received(p.ToArray());
    received.ReadInt();
    ClientHandle::GetOrbelCount(received);
    // The word follows the number without a space here, whereas a login with 1200 coins gives
    // "1200 <sprite=0>". The other two labels keep the plain number.
    EXPECT_EQ(ui->account.coinLabel->text(), "250Orbel <sprite=0>");
    EXPECT_EQ(ui->shopCoinLabel->text(), "<sprite index=0> 250");
    EXPECT_EQ(ui->orbelsCount->text(), "<sprite index=0> 250");
}

TEST_F(AccountPanelTest, AccountUpdateRedrawsThePanelButNotTheShopOrTheName) {
    Build();
    LogIn("BUILDER", "X", "Y", 1, 10);
    Packet p(ServerPackets::updateAccountData);
    // The balance is 64 bits wide and the rest 32. Level 30 comes before role 5 in this packet,
    // the reverse of updateClientData, so the two layouts must not be swapped.
    p.Write(int64_t{99});
    p.Write(int32_t{30});
    p.Write(int32_t{5});
    p.Write("CAROL");
    p.Write("");
    Packet received(p.ToArray());
    received.ReadInt();
    ClientHandle::GetAccountData(received);
    EXPECT_EQ(ui->account.roleLabel->text(), "Admin <sprite=5>");
    EXPECT_EQ(ui->account.levelLabel->text(), "Level 30 <sprite=1>");
    EXPECT_EQ(ui->account.coinLabel->text(), "99 <sprite=0>");
    // Still the 10 from the login: this packet redraws the account panel and leaves the shop
    // balance alone.
    EXPECT_EQ(ui->shopCoinLabel->text(), "<sprite index=0> 10");
    EXPECT_EQ(ui->account.userNameLabel->text(), "BUILDER");
    // The update renews the friends action without adding a second one, and the dialog then shows
    // CAROL in place of X.
    EXPECT_EQ(ui->account.friendsButton->onClick.listenerCount(), 1u);
    ui->account.friendsButton->Press();
    scene.Step(5);
    EXPECT_EQ(OpenDialogs().at(0)->body->text(), "<b>Friends You Have</b>\nCAROL");
}

TEST_F(AccountPanelTest, RoleOutsideTheTableFailsAtTheRoleLabel) {
    Build();
    // 9 is the role here and lies one past 8, the highest role this test reads successfully.
    Packet p = SceneDriver::LoginReply("A", "pw", "bio", 3, 9, 77, "", "");
    EXPECT_THROW(ClientHandle::AuthUser(p), std::out_of_range);
    // Shows the order inside the handler: the shop balance is already drawn when the role lookup
    // throws, and the role label is still untouched. Moving the lookup would change what a bad
    // role leaves on screen.
    EXPECT_EQ(ui->shopCoinLabel->text(), "<sprite index=0> 77");
    EXPECT_EQ(ui->account.roleLabel->text(), "");
    EXPECT_EQ(RoleText(8), "ZVK <sprite=8>");
    EXPECT_EQ(RoleText(0), "Beginner <sprite=0>");
    EXPECT_THROW(RoleText(-1), std::out_of_range);
}

TEST_F(AccountPanelTest, ClientDataGoesToTheKnownPlayerAndFailsForOthers) {
    Build();
    std::vector<std::tuple<int, std::string, int, int>> updates;
    // Stands in for the game world and knows only player 4. Returning false means no such player,
    // which the handler turns into std::out_of_range.
    HookOverride::Install().updatePlayer = [&](int id, const std::string& bio, int role, int level) {
        if (id != 4) return false;
        updates.emplace_back(id, bio, role, level);
        return true;
    };
    auto message = [](int id) {
        Packet p(ServerPackets::updateClientData);
        p.Write(int32_t{id});
        p.Write("bio!");
        p.Write(int32_t{2});
        p.Write(int32_t{40});
        Packet received(p.ToArray());
        received.ReadInt();
        return received;
    };
    Packet known = message(4);
    ClientHandle::UpdateClientData(known);
    Packet unknown = message(5);
    EXPECT_THROW(ClientHandle::UpdateClientData(unknown), std::out_of_range);
    // Only the known player was recorded; the throwing call for player 5 left nothing behind.
    ASSERT_EQ(updates.size(), 1u);
    // Role comes before level on the wire.
    EXPECT_EQ(updates[0], std::make_tuple(4, std::string("bio!"), 2, 40));
}

class ActiveWorldsTest : public MenuSceneTest {
protected:
    // Takes the popular world's name, then the list as "name:count" entries separated by "|". The
    // buttons change only after the next scene step.
    void Show(const std::string& popular, const std::string& active) {
        Packet p = SceneDriver::ActiveWorlds(popular, active);
        ClientHandle::GetActiveWorlds(p);
    }
    // Includes hidden buttons, so a test can also see what a button out of use still says.
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const auto& b : ui->activeWorlds)
            out.push_back(SceneDriver::Label(b.Get()));
        return out;
    }
    int Visible() const {
        int n = 0;
        for (const auto& b : ui->activeWorlds)
            n += b->activeSelf();
        return n;
    }
};

TEST_F(ActiveWorldsTest, TheListShowsOneFrameLater) {
    Build();
    Show("POP", "Start:12");
    // Still the old label: the handler leaves the new list for the next frame to apply, and the
    // buttons must not change before that.
    EXPECT_EQ(SceneDriver::Label(ui->activeWorlds[0].Get()), "null");
    scene.Step();
    EXPECT_EQ(SceneDriver::Label(ui->activeWorlds[0].Get()), "Start (12 <sprite=0>)");
    EXPECT_EQ(SceneDriver::Label(ui->popularWorld.Get()), "POP");
}

TEST_F(ActiveWorldsTest, EmptyTextGivesNoEntriesAndNullButtonsHide) {
    Build();
    Show("", "");
    scene.Step();
    // A button without an entry carries the label "null" and is hidden, so players do not see that
    // word.
    EXPECT_EQ(Visible(), 0);
    for (const std::string& label : Labels())
        EXPECT_EQ(label, "null");
}

TEST_F(ActiveWorldsTest, StartTwelveLabelsAndEntersStart) {
    Build();
    std::vector<std::string> entered;
    // Catches the request to enter a world and notes which name was chosen at that moment, so no
    // server is needed. Returning true reports that the request went out.
    HookOverride::Install().sendIntoGame = [&] {
        entered.push_back(UIHooks::Current().WorldName());
        return true;
    };
    Show("MARKET", "Start:12|CASTLE:3");
    scene.Step();
    EXPECT_EQ(Labels()[0], "Start (12 <sprite=0>)");
    EXPECT_EQ(Labels()[1], "CASTLE (3 <sprite=0>)");
    EXPECT_EQ(Visible(), 2);
    LogIn();
    // Gives the menu time to open after the login. The assertion below makes sure that the buttons
    // are pressed in an open menu.
    scene.Step(60);
    ASSERT_TRUE(ui->worldMenu->activeSelf());
    SceneDriver::Press(ui->activeWorlds[0].Get());
    SceneDriver::Press(ui->popularWorld.Get());
    // The plain names are entered, although the first button reads "Start (12 <sprite=0>)". The
    // popular button works the same way with its own world.
    EXPECT_THAT(entered, ElementsAre("Start", "MARKET"));
    EXPECT_EQ(ui->loadingStatus->text(), "Loading... (Waiting For Response 0/6)");
    scene.Step(60);
    EXPECT_FALSE(ui->worldMenu->activeSelf());
}

TEST_F(ActiveWorldsTest, AShrinkingListHidesStaleButtonsAndAGrowingOneShowsThemAgain) {
    Build();
    // Goes from three entries to one and then to two. Buttons 1 and 2 must drop B and C when the
    // list shrinks, and button 1 must come back with E when it grows.
    Show("", "A:1|B:2|C:3");
    scene.Step();
    ASSERT_EQ(Visible(), 3);
    Show("", "A:1");
    scene.Step();
    EXPECT_EQ(Visible(), 1);
    EXPECT_EQ(Labels()[1], "null");
    EXPECT_EQ(Labels()[2], "null");
    Show("", "D:4|E:5");
    scene.Step();
    EXPECT_EQ(Visible(), 2);
    EXPECT_EQ(Labels()[1], "E (5 <sprite=0>)");
    for (const auto& b : ui->activeWorlds) {
        if (b->activeSelf()) {
            // The first button has been filled three times by now, so a leftover action from an
            // earlier list would show up as a higher count.
            EXPECT_EQ(b->GetComponent<engine::Button>()->onClick.listenerCount(), 1u);
        }
    }
}

TEST_F(ActiveWorldsTest, MoreEntriesThanButtonsShowTheFirstAndLogTheFailure) {
    Build();
    std::string many;
    // Builds ten entries, "W0:1|W1:1" up to "W9:1". The last label is W7, so eight buttons are
    // filled and W8 and W9 find no place.
    for (int i = 0; i < 10; ++i)
        many += (i ? "|" : "") + std::string("W") + std::to_string(i) + ":1";
    Show("", many);
    scene.Step();
    EXPECT_EQ(Labels().back(), "W7 (1 <sprite=0>)");
    // Too long a list is reported in the log, and the entries that fit stay usable.
    EXPECT_TRUE(scene.log.Contains("More active worlds than world buttons."));
}

class CredentialsTest : public MenuSceneTest {};

TEST_F(CredentialsTest, TheLoginFormIsPrefilledFromTheStore) {
    // Has to be in the store before Build, because the form is filled while the scene is built.
    secrets["username"] = "REMEMBERED";
    secrets["password"] = "kept";
    Build();
    EXPECT_EQ(ui->loginUserNameInputField->text(), "REMEMBERED");
    EXPECT_EQ(ui->loginPasswordInputField->text(), "kept");
}

TEST_F(CredentialsTest, WithoutASecretServiceOnlyTheUserNameIsKeptAndNeverThePassword) {
    // Swapped in before Build, so that the scene works with this backend from the start. The false
    // makes it act as if no secret service were there, and the shared map must then stay empty.
    CredentialStore::SetBackend(std::make_unique<MemorySecrets>(&secrets, false));
    Build();
    LogIn("PLAIN", "", "");
    // Writes the preferences out now, because the test reads the file itself rather than the
    // values in memory.
    engine::Prefs::Save();
    EXPECT_TRUE(secrets.empty());
    std::ifstream in(engine::Prefs::FilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("PLAIN"), std::string::npos);
    // The fixture's password is "pw-" plus the user name, so this searches for the exact secret.
    // It must be neither in the preferences file nor in the log.
    EXPECT_EQ(text.str().find("pw-PLAIN"), std::string::npos);
    EXPECT_FALSE(scene.log.Contains("pw-PLAIN"));
    // The name is still found through the preferences, while the password is simply absent, so the
    // user has to type it again.
    EXPECT_EQ(CredentialStore::Get("username"), std::optional<std::string>("PLAIN"));
    EXPECT_EQ(CredentialStore::Get("password"), std::nullopt);
}

}  // namespace
}  // namespace tessera::test
