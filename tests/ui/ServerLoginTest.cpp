// The menu scene against the real game server: register, log in, see the
// account panel and the world list, and enter a world from the menu.
#include <gtest/gtest.h>

#include "ServerHarness.h"
#include "UiSceneFixture.h"
#include "protocol/ServerPackets.h"
#include "scene/MessageTable.h"

namespace tessera::test {
namespace {

// Tests stop at the point where the server's world data arrives; the handler given in Open stores
// the name that the checks compare.
class ServerLoginTest : public MenuSceneTest {
protected:
    void Open() {
        SceneOptions options;
        // The world model is not part of this test: record the world the
        // server sends instead of building it.
        options.handlers = scene::GameMessageTable()->With(
            {ServerPackets::tempWorldData, "GetWorldData", HandlerNeeds::LoggedIn,
             [this](Packet& p) { enteredWorld = p.ReadString(); }});
        options.net.server = "127.0.0.1";
        // The harness tells which port it listens on, so the scene is pointed there before it is
        // built.
        options.net.port = server.Port();
        ui = BuildGameScene(options);
        // The id stays 0 until the server has answered the connection, and the forms are of use
        // only after that.
        ASSERT_TRUE(PumpUntil(scene, [] { return Client::myId != 0; }));
    }

    void Fill(const engine::Ref<engine::InputField>& field, const std::string& text) { field->SetText(text); }

    // Comes before the server that is built from its path, and so is removed after it.
    server::test::TempDir dir;
    server::test::ServerHarness server{dir.Str()};
    // Empty until the world data handler has run, which is what the waits look for.
    std::string enteredWorld;
};

TEST_F(ServerLoginTest, RegistersLogsInShowsTheAccountAndEntersAWorldWithTheLoadingScreenUp) {
    Open();
    // The client opens on the login form.
    EXPECT_TRUE(ui->loginUserNameInputField->gameObject()->activeInHierarchy());
    EXPECT_FALSE(ui->worldMenu->activeSelf());

    ui->OnClickRLButton();
    Fill(ui->registerUserNameInputField, "menuplayer");
    Fill(ui->registerPasswordInputField, "correct horse");
    Fill(ui->registerEmailInputField, "menu@example.invalid");
    SceneDriver::Press(engine::GameObject::Find("Register Button"));
    ASSERT_TRUE(PumpUntil(scene, [&] { return ui->account.userNameLabel->text() == "menuplayer"; }));
    // A search that may match only at position 0 is a prefix test: the rest of the label is left
    // open and printed on failure.
    EXPECT_EQ(ui->account.roleLabel->text().rfind("Beginner", 0), 0u) << ui->account.roleLabel->text();
    EXPECT_EQ(ui->account.levelLabel->text().rfind("Level ", 0), 0u);
    EXPECT_EQ(secrets["username"], "menuplayer");
    // Nobody is in a world on this new server, so the button offers START in place of a world
    // name.
    ASSERT_TRUE(PumpUntil(scene, [&] { return SceneDriver::Label(ui->popularWorld.Get()) == "START"; }));
    scene.Step(60, 1.0 / 60.0);
    EXPECT_TRUE(ui->worldMenu->activeSelf());

    // A second login while the account is in the game is refused with its warning.
    ui->ShowLoginForm();
    // The password is wrong on purpose: the warning about the running session is still the one
    // shown, so that check wins over the password.
    Fill(ui->loginPasswordInputField, "wrong");
    SceneDriver::Press(engine::GameObject::Find("Login Button"));
    ASSERT_TRUE(PumpUntil(scene, [&] {
        // The list may still be empty while the answer is on its way, so that is tested before the
        // last entry is read.
        auto shown = Notifications();
        return !shown.empty() && shown.back()->body->text() == "This account is already in-game";
    }));

    ui->worldNameInputField->SetText("garden");
    ui->OpenMenuScreen();
    scene.Step(60, 1.0 / 60.0);
    SceneDriver::Press(ui->enterWorldButton->gameObject());
    EXPECT_TRUE(ui->loadingScreen->activeSelf());
    // Read without a frame in between, so no answer can have been handled and the count still
    // stands at 0.
    EXPECT_EQ(ui->loadingStatus->text(), "Loading... (Waiting For Response 0/6)");
    ASSERT_TRUE(PumpUntil(scene, [&] { return !enteredWorld.empty(); }));
    // The name was typed in lower case and comes back in capitals.
    EXPECT_EQ(enteredWorld, "GARDEN");
}

TEST_F(ServerLoginTest, LogsInWithTheLoginFormAndEntersAnActiveWorldFromTheList) {
    server::test::ClientThread bots;
    bot::BotClient owner(bots.io);
    owner.Connect("127.0.0.1", server.Port());
    ASSERT_EQ(owner.Auth("menuowner", "open sesame", false), 0);
    // The first bot only creates the account. It has to leave, since an account that is in the
    // game cannot log in again.
    owner.Close();
    bot::BotClient visitor(bots.io);
    visitor.Connect("127.0.0.1", server.Port());
    ASSERT_EQ(visitor.Auth("parkvisitor", "visitor-password", false), 0);
    // Keeps one world active so that the client's list has an entry; this bot stays connected
    // until the client has entered.
    visitor.RequestWorld("park");
    ASSERT_TRUE(visitor.WaitFor(static_cast<int>(ServerPackets::tempWorldData)).has_value());

    Open();
    Fill(ui->loginUserNameInputField, "menuowner");
    Fill(ui->loginPasswordInputField, "open sesame");
    SceneDriver::Press(engine::GameObject::Find("Login Button"));
    // The 1 counts the visitor alone, as the client is still in the menu.
    ASSERT_TRUE(PumpUntil(
        scene, [&] { return SceneDriver::Label(ui->activeWorlds[0].Get()) == "PARK (1 <sprite=0>)"; }));
    EXPECT_EQ(ui->account.userNameLabel->text(), "menuowner");
    EXPECT_EQ(SceneDriver::Label(ui->popularWorld.Get()), "PARK");
    // One active world fills slot 0, and the slots without a world are hidden.
    EXPECT_FALSE(ui->activeWorlds[1]->activeSelf());
    scene.Step(60, 1.0 / 60.0);

    SceneDriver::Press(ui->activeWorlds[0].Get());
    EXPECT_TRUE(ui->loadingScreen->activeSelf());
    ASSERT_TRUE(PumpUntil(scene, [&] { return !enteredWorld.empty(); }));
    EXPECT_EQ(enteredWorld, "PARK");
    visitor.Close();
}

}  // namespace
}  // namespace tessera::test
