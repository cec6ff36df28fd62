// The whole client scene against the real game server with a protocol bot in
// the same world: the bot's line reaches the log and its bubble stands on the
// bot's player; what the client types reaches the bot; the bot leaving adds
// its line and takes its bubble along.
#include <gtest/gtest.h>

#include <optional>

#include "ServerHarness.h"
#include "UiSceneFixture.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "world/WorldManager.h"

namespace tessera::test {
namespace {

// The scene of the base fixture runs in this process next to a server started for each test, so
// several waits below depend on messages that cross a socket and have no fixed frame of arrival.
class ServerChatTest : public MenuSceneTest {
protected:
    void TearDown() override {
        // The players go while the scene still exists, and one frame with no time passing follows
        // before the base class takes the scene apart.
        Players::DestroyAll();
        scene.Step(1, 0.0);
        MenuSceneTest::TearDown();
    }

    // Declared before the server because the server is built from its path. Members are destroyed
    // in reverse order, so the directory also outlives the server.
    server::test::TempDir dir;
    server::test::ServerHarness server{dir.Str()};
};

TEST_F(ServerChatTest, TwoPlayersInOneWorldSeeEachOthersLinesAndBubbles) {
    // Declared before the bot, which is built on its io and therefore has to be destroyed first.
    server::test::ClientThread bots;
    bot::BotClient talker(bots.io);
    talker.Connect("127.0.0.1", server.Port());
    ASSERT_EQ(talker.Auth("talker", "talker-password", false), 0);
    talker.RequestWorld("plaza");
    // The bot must be in the world before the client looks for it: the world list checked below is
    // expected to lead with PLAZA.
    ASSERT_TRUE(talker.WaitFor(static_cast<int>(ServerPackets::tempWorldData)).has_value());

    SceneOptions options;
    options.net.server = "127.0.0.1";
    options.net.port = server.Port();
    ui = BuildGameScene(options);
    ASSERT_TRUE(PumpUntil(scene, [] { return Client::myId != 0; }));
    ui->OnClickRLButton();
    ui->registerUserNameInputField->SetText("listener");
    ui->registerPasswordInputField->SetText("listener-password");
    ui->registerEmailInputField->SetText("listener@example.invalid");
    SceneDriver::Press(engine::GameObject::Find("Register Button"));
    ASSERT_TRUE(PumpUntil(scene, [&] { return ui->account.userNameLabel->text() == "listener"; }));
    ASSERT_TRUE(
        PumpUntil(scene, [&] { return SceneDriver::Label(ui->popularWorld.Get()).starts_with("PLAZA"); }));
    scene.Step(60, 1.0 / 60.0);
    ui->worldNameInputField->SetText("plaza");
    ui->GoToGame();
    ASSERT_TRUE(PumpUntil(scene, [&] { return WorldManager::instance->worldDataFilled; }))
        << ui->loadingStatus->text();
    // World data comes first, then the client's own player, then the bot's. On failure the loading
    // status tells which stage was reached.
    ASSERT_TRUE(PumpUntil(scene, [&] { return Players::Local() != nullptr; })) << ui->loadingStatus->text();
    ASSERT_TRUE(PumpUntil(scene, [&] { return Players::Find(talker.myId) != nullptr; }));
    talker.Drain();

    Packet line(ClientPackets::sendChatMessage);
    line.Write(std::string("hello listener"));
    talker.Send(line);
    ASSERT_TRUE(PumpUntil(scene, [&] { return !ui->chatBubbles.empty(); }));
    // This reference is used only until the client types its line, because adding a second bubble
    // may move the elements.
    const ChatBubble& bubble = ui->chatBubbles[0];
    EXPECT_EQ(bubble.playerID, talker.myId);
    EXPECT_EQ(bubble.text, "hello listener");
    PlayerManager* other = Players::Find(talker.myId);
    ASSERT_NE(other, nullptr);
    // The bubble follows the first child of the player object, not the player itself, so the
    // position below is compared with that child too.
    EXPECT_EQ(bubble.playerToFollow.Get(), other->transform()->GetChild(0)->gameObject());
    scene.Step(2, 1.0 / 60.0);
    EXPECT_EQ(bubble.bubbleObject->transform()->position(), other->transform()->GetChild(0)->position());
    ASSERT_TRUE(PumpUntil(scene, [&] { return ui->chat->text().ends_with(": hello listener"); }));
    // Each line is added with its line break in front, so even the first one starts with a
    // newline.
    EXPECT_EQ(ui->chat->text().front(), '\n');
    EXPECT_NE(ui->chat->text().find("talker"), std::string::npos);

    // The client's own line goes out through the input row and comes back to both.
    ui->ToggleChat();
    ui->input->GetComponentInChildren<engine::InputField>(true)->SetText("hi talker");
    // The first toggle opens the row and this one sends what was typed in between.
    ui->ToggleChat();
    // The talker hears its own line and bubble first; the client's follow.
    auto next = [&](ServerPackets id) -> std::optional<Packet> {
        for (;;) {
            auto m = talker.WaitFor(static_cast<int>(id));
            if (!m) return std::nullopt;
            Packet p = m->Open();
            if (id == ServerPackets::sendChatBubble) {
                // Reading with false leaves the position where it was, so the caller gets the
                // packet with its id still unread.
                if (p.ReadInt(false) == Client::myId.load()) return p;
            } else if (p.ReadString(false).ends_with(": hi talker")) {
                return p;
            }
        }
    };
    EXPECT_TRUE(next(ServerPackets::sendChatMessage).has_value());
    std::optional<Packet> seen = next(ServerPackets::sendChatBubble);
    ASSERT_TRUE(seen.has_value());
    // Steps over the player id that the search only peeked at; the text comes after it.
    seen->ReadInt();
    EXPECT_EQ(seen->ReadString(), "hi talker");
    ASSERT_TRUE(PumpUntil(scene, [&] { return ui->chatBubbles.size() == 2; }));

    talker.Close();
    ASSERT_TRUE(PumpUntil(scene, [&] { return Players::Find(talker.myId) == nullptr; }));
    EXPECT_TRUE(ui->chat->text().ends_with(Players::LeftLine("talker", 1)));
    // The talker's bubble was at index 0, so the client's must have moved down into its place.
    ASSERT_EQ(ui->chatBubbles.size(), 1u);
    EXPECT_EQ(ui->chatBubbles[0].playerID, Client::myId.load());
}

}  // namespace
}  // namespace tessera::test
