/*
 * Exercises the chat at three depths: the ChatLog store and the command matcher alone, the built
 * scene with packets handed straight to ClientHandle, and the scene connected to a scripted peer.
 * In the second kind a packet is written, passed through Received and handled in the same call,
 * and scene.Step then lets destruction and following take effect. In the third kind the tests type
 * into the input field and read back the frames the peer got. Players and the installed event
 * panel are global, so the fixtures clear them before the base teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "UiSceneFixture.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "players/PlayerManager.h"
#include "players/PlayerServices.h"
#include "players/Players.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/ScriptedPeer.h"
#include "ui/Chat.h"
#include "ui/ChatLog.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

// Counts the openings of the event world panel while installed.
class RecordingEventPanel final : public EventWorldUI {
public:
    // The counter stays with the test because the panel itself is handed over to
    // EventWorldUI::Install. It has to be alive for every OpenPanel call.
    explicit RecordingEventPanel(int* opened) : opened_(opened) {}
    void OpenPanel() override { ++*opened_; }

private:
    int* opened_;
};

// A packet as a handler receives it: positioned after the identifier.
Packet Received(Packet& built) {
    // The copy starts reading at the front of the built bytes, and ReadInt then consumes the
    // identifier. A handler given the packet without this step would take the identifier for its
    // first field.
    Packet p(built.ToArray());
    p.ReadInt();
    return p;
}

Packet ChatLine(const std::string& line) {
    Packet p(ServerPackets::sendChatMessage);
    p.Write(line);
    return Received(p);
}

// The writes follow the order in which the handler reads: player id, text, seconds. The cast fixes
// the id at 32 bits on the wire.
Packet Bubble(int id, const std::string& text, float seconds) {
    Packet p(ServerPackets::sendChatBubble);
    p.Write(static_cast<int32_t>(id));
    p.Write(text);
    p.Write(seconds);
    return Received(p);
}

// The in-world interface without a connection: the players spawned by the
// test, bubbles and log fed straight to their handlers.
class ChatSceneTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Build();
        // The chat does not open over the menu, so the menu is put away before a test starts.
        ui->MenuScreen->SetActive(false);
    }
    void TearDown() override {
        // The players go while the scene still exists, and one step of zero length completes their
        // deferred destruction without advancing any timer. The panel is global and would
        // otherwise still be installed for the next test.
        Players::DestroyAll();
        scene.Step(1, 0.0);
        EventWorldUI::Install(nullptr);
        MenuSceneTest::TearDown();
    }

    // The name follows from the id, so player 2 is "p2" in the line written when it leaves.
    PlayerManager* Spawn(int id, engine::Vector2 at) {
        return Players::SpawnPlayer(id, "p" + std::to_string(id), 1, "NL", at, {1, 1}, {0.6f, 0.95f}, {}, "",
                                    1);
    }
    // The first child of the player is what a bubble follows. This depends on the order of the
    // children in the spawned player.
    static engine::GameObject* Anchor(PlayerManager* p) { return p->transform()->GetChild(0)->gameObject(); }

    // Records whose bubble still exists and is not being destroyed.
    std::vector<const ChatBubble*> LiveBubbles() const {
        // The pointers lead into ui->chatBubbles, so they hold only until that vector changes. Ask
        // again after each step.
        std::vector<const ChatBubble*> out;
        for (const ChatBubble& b : ui->chatBubbles) {
            engine::GameObject* go = b.bubbleObject.Get();
            // Destruction is deferred, so an object marked for it can still be reached through its
            // Ref. Such a bubble counts as gone here.
            if (go != nullptr && !go->IsPendingDestroy()) out.push_back(&b);
        }
        return out;
    }
    static std::string BubbleText(const ChatBubble& b) {
        return b.bubbleObject->GetComponent<ChatBubbleView>()->text->text();
    }
};

TEST(ChatLogTest, EveryLineFollowsABreakAndOnlyTheNewestLinesStay) {
    ChatLog log;
    log.Append("first");
    // The break stands before a line and not after it, so even a log with one line starts with a
    // break.
    EXPECT_EQ(log.text(), "\nfirst");
    log.Append("two\nparts");
    EXPECT_EQ(log.text(), "\nfirst\ntwo\nparts");
    // A break inside an appended text does not begin a new entry: the text now holds three breaks,
    // but the log counts two lines.
    EXPECT_EQ(log.lineCount(), 2u);

    log.Clear();
    for (size_t i = 0; i < ChatLog::kMaxLines + 5; ++i)
        log.Append("line " + std::to_string(i));
    EXPECT_EQ(log.lineCount(), ChatLog::kMaxLines);
    std::string expected;
    for (size_t i = 5; i < ChatLog::kMaxLines + 5; ++i)
        expected += "\nline " + std::to_string(i);
    EXPECT_EQ(log.text(), expected);

    // A text set elsewhere is kept as one line and goes first when the cap is reached.
    log.Adopt("set elsewhere");
    // The adopted text and kMaxLines - 1 appended lines fill the log exactly, so the adopted text
    // is still in front, without a break before it. The "y" that follows is one too many and
    // pushes it out.
    for (size_t i = 0; i < ChatLog::kMaxLines - 1; ++i)
        log.Append("x");
    EXPECT_EQ(log.text().rfind("set elsewhere\n", 0), 0u);
    log.Append("y");
    EXPECT_EQ(log.text().find("set elsewhere"), std::string::npos);
    EXPECT_EQ(log.lineCount(), ChatLog::kMaxLines);
}

TEST(EventWorldCommandTest, OnlyTheBareCommandInAnyCaseAndSpacing) {
    // Blanks, tabs and breaks around the command are ignored, and so is its case. An argument, a
    // space after the slash or a letter before it makes the text an ordinary line.
    const std::pair<const char*, bool> cases[] = {
        {"/event", true},   {"  /EVENT  ", true}, {"\t/EvEnT\n", true}, {"/event MyWorld", false},
        {"/events", false}, {"event", false},     {"/ event", false},   {"", false},
        {"   ", false},     {"x/event", false},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(IsEventWorldCommand(typed), expected) << '"' << typed << '"';
}

TEST_F(ChatSceneTest, LinesAppendToTheLogAndTheLeavingLineJoinsThem) {
    Packet first = ChatLine("<b>alice</b>: hi");
    ClientHandle::GetChatMessage(first);
    EXPECT_EQ(ui->chat->text(), "\n<b>alice</b>: hi");
    Spawn(1, {5, 5});
    Spawn(2, {7, 5});
    Players::Disconnect(2, false);
    // The expected ending comes from Players::LeftLine itself, so a change of its wording does not
    // break this test.
    EXPECT_EQ(ui->chat->text(), "\n<b>alice</b>: hi\n" + Players::LeftLine("p2", 1));

    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ShowMenu);
    EXPECT_EQ(ui->chat->text(), "");
    // One more line after the cleanup shows that the old lines do not come back together with the
    // next one.
    Packet again = ChatLine("back");
    ClientHandle::GetChatMessage(again);
    EXPECT_EQ(ui->chat->text(), "\nback");
}

TEST_F(ChatSceneTest, TheShownLogKeepsTheNewestLines) {
    // The last line is n249, so the cap is 200: of the 250 messages, n0 to n49 are dropped and n50
    // comes first.
    for (size_t i = 0; i < ChatLog::kMaxLines + 50; ++i) {
        Packet p = ChatLine("n" + std::to_string(i));
        ClientHandle::GetChatMessage(p);
    }
    const std::string& text = ui->chat->text();
    EXPECT_EQ(text.rfind("\nn50\nn51\n", 0), 0u);
    EXPECT_TRUE(text.ends_with("\nn249"));
    // Each of these lines brings exactly one break, so counting breaks counts the lines kept.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(ChatLog::kMaxLines));
}

TEST_F(ChatSceneTest, ABubbleForAnUnknownPlayerIsIgnored) {
    Spawn(1, {5, 5});
    Packet p = Bubble(9, "nobody", 3.0f);
    ClientHandle::GetChatBubble(p);
    // The frames give a bubble made late the chance to appear. The canvas is checked besides the
    // records, because an object without a record would not show in the list.
    scene.Step(2);
    EXPECT_TRUE(ui->chatBubbles.empty());
    EXPECT_EQ(ui->chatBubbleCanvas->transform()->childCount(), 0);
}

TEST_F(ChatSceneTest, ASecondBubbleReplacesTheFirstAndKeepsItsOwnTime) {
    PlayerManager* p1 = Spawn(1, {5, 5});
    Packet a = Bubble(1, "first", 1.0f);
    ClientHandle::GetChatBubble(a);
    scene.Step(1);
    ASSERT_EQ(LiveBubbles().size(), 1u);
    // A Ref turns false once its object is destroyed, so it can still be asked after the record is
    // gone.
    const engine::Ref<engine::GameObject> firstObject = LiveBubbles()[0]->bubbleObject;
    EXPECT_EQ(BubbleText(*LiveBubbles()[0]), "first");

    // Counted from the first bubble, that one would end at 1.0 seconds. The second starts at about
    // 0.5 and lasts 3, so it ends at about 3.5.
    scene.RunFor(0.5);
    Packet b = Bubble(1, "second", 3.0f);
    ClientHandle::GetChatBubble(b);
    scene.Step(1);
    EXPECT_FALSE(firstObject) << "the older bubble goes at once";
    ASSERT_EQ(ui->chatBubbles.size(), 1u);
    EXPECT_EQ(ui->chatBubbles[0].text, "second");
    EXPECT_EQ(ui->chatBubbles[0].playerID, 1);
    EXPECT_EQ(ui->chatBubbles[0].playerToFollow.Get(), Anchor(p1));
    const engine::Ref<engine::GameObject> secondObject = ui->chatBubbles[0].bubbleObject;

    // The first bubble's time runs out: the second one stays.
    scene.RunFor(1.5);
    // The time is now about 2.0, well past the first bubble's end. An expiry that removed whatever
    // bubble the player has would take the second one here.
    ASSERT_EQ(LiveBubbles().size(), 1u);
    EXPECT_EQ(LiveBubbles()[0]->bubbleObject.Get(), secondObject.Get());
    EXPECT_TRUE(secondObject->activeSelf());

    // Its own 3 seconds, then the shrink of a tenth of a second.
    scene.RunFor(1.2);
    // At about 3.2 the second bubble is still within its own time. The next half second leads to
    // about 3.7, past its end and the shrink.
    EXPECT_EQ(LiveBubbles().size(), 1u);
    scene.RunFor(0.5);
    EXPECT_TRUE(ui->chatBubbles.empty());
    EXPECT_FALSE(secondObject);
}

TEST_F(ChatSceneTest, AZeroSecondBubblePopsInAndShrinksAtOnce) {
    // Zero, a negative time and NaN must all mean no waiting. NaN needs its own case because
    // less-than and greater-than comparisons with it are false, which can leave a wait without an
    // end.
    const float times[] = {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float seconds : times) {
        Spawn(1, {5, 5});
        Packet p = Bubble(1, "blink", seconds);
        ClientHandle::GetChatBubble(p);
        // The record exists as soon as the handler returns, before any frame has run.
        ASSERT_EQ(ui->chatBubbles.size(), 1u) << seconds;
        const engine::Ref<engine::GameObject> bubble = ui->chatBubbles[0].bubbleObject;
        EXPECT_TRUE(bubble->activeSelf());
        float largest = 0.0f;
        // The scale is read before each step, and the loop ends when the bubble's Ref turns false.
        // The limit of 30 frames keeps a bubble that stays from hanging the test.
        for (int frame = 0; frame < 30 && bubble; ++frame) {
            largest = std::max(largest, bubble->transform()->localScale().x);
            scene.Step(1);
        }
        EXPECT_FALSE(bubble) << seconds;
        EXPECT_TRUE(ui->chatBubbles.empty()) << seconds;
        // Above zero shows that the growing had begun, and below one that the shrinking cut it
        // short.
        EXPECT_GT(largest, 0.0f) << seconds;
        EXPECT_LT(largest, 1.0f) << "it never reached its full size; " << seconds;
        // Player 1 must be gone before the next round spawns the same id again.
        Players::DestroyAll();
        scene.Step(1);
    }
}

TEST_F(ChatSceneTest, BubblesFollowTheirPlayersAndGoWithThem) {
    PlayerManager* p1 = Spawn(1, {5, 5});
    PlayerManager* p2 = Spawn(2, {9, 5});
    for (int id : {1, 2}) {
        // Ten seconds is far longer than the few frames of this test, so a bubble that disappears
        // did not simply expire.
        Packet p = Bubble(id, "hello " + std::to_string(id), 10.0f);
        ClientHandle::GetChatBubble(p);
    }
    scene.Step(1);
    ASSERT_EQ(ui->chatBubbles.size(), 2u);
    // Looks the bubble up by player at each use, since positions in the vector shift when a record
    // is removed.
    auto bubbleOf = [&](int id) -> engine::GameObject* {
        for (const ChatBubble& b : ui->chatBubbles)
            if (b.playerID == id) return b.bubbleObject.Get();
        return nullptr;
    };
    EXPECT_EQ(bubbleOf(1)->transform()->position(), Anchor(p1)->transform()->position());

    p1->transform()->SetPosition({12, 7, 0});
    p2->transform()->SetPosition({3, 2, 0});
    // One frame is enough, and the positions are compared exactly: a bubble takes over its
    // anchor's position without easing towards it.
    scene.Step(1);
    EXPECT_EQ(bubbleOf(1)->transform()->position(), Anchor(p1)->transform()->position());
    EXPECT_EQ(bubbleOf(2)->transform()->position(), Anchor(p2)->transform()->position());

    // Player 1's anchor is gone: its bubble stays put, the other still moves.
    const engine::Vector3 kept = bubbleOf(1)->transform()->position();
    // The step after Destroy completes the removal before the player moves. Otherwise the bubble
    // could still follow the anchor once more and lose the position kept above.
    engine::Destroy(Anchor(p1));
    scene.Step(1);
    p1->transform()->SetPosition({20, 20, 0});
    p2->transform()->SetPosition({4, 4, 0});
    scene.Step(1);
    EXPECT_EQ(bubbleOf(1)->transform()->position(), kept);
    EXPECT_EQ(bubbleOf(2)->transform()->position(), Anchor(p2)->transform()->position());

    // A leaving player takes its bubble along; a lost connection takes the rest.
    Players::Disconnect(2, true);
    scene.Step(1);
    ASSERT_EQ(ui->chatBubbles.size(), 1u);
    EXPECT_EQ(ui->chatBubbles[0].playerID, 1);
    const engine::Ref<engine::GameObject> last = ui->chatBubbles[0].bubbleObject;
    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::DestroyTransient);
    scene.Step(1);
    EXPECT_TRUE(ui->chatBubbles.empty());
    EXPECT_FALSE(last);
}

TEST_F(ChatSceneTest, LeavingTheWorldEmptiesTheLogAndTakesEveryBubble) {
    Spawn(1, {5, 5});
    Spawn(2, {7, 5});
    for (int id : {1, 2}) {
        Packet p = Bubble(id, "bye", 10.0f);
        ClientHandle::GetChatBubble(p);
    }
    Packet line = ChatLine("see you");
    ClientHandle::GetChatMessage(line);
    scene.Step(1);
    ASSERT_EQ(ui->chatBubbles.size(), 2u);
    const engine::Ref<engine::GameObject> first = ui->chatBubbles[0].bubbleObject;
    const engine::Ref<engine::GameObject> second = ui->chatBubbles[1].bubbleObject;
    // Both bubbles have nearly all of their ten seconds left, so only the teardown can account for
    // their end.
    WorldFlow::TearDown();
    scene.Step(1);
    EXPECT_TRUE(ui->chatBubbles.empty());
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(ui->chat->text(), "");
    Packet next = ChatLine("new world");
    ClientHandle::GetChatMessage(next);
    EXPECT_EQ(ui->chat->text(), "\nnew world");
}

TEST_F(ChatSceneTest, ReturnOpensTheChatInAWorldButNotOverTheMenu) {
    // Press and release fall into separate frames, so each call is one complete keystroke and the
    // next call starts with the key up.
    auto pressReturn = [&] {
        engine::InputEvent down;
        down.type = engine::InputEvent::Type::KeyDown;
        down.key = engine::KeyCode::Return;
        engine::Input::QueueEvent(down);
        scene.Step(1);
        engine::InputEvent up = down;
        up.type = engine::InputEvent::Type::KeyUp;
        engine::Input::QueueEvent(up);
        scene.Step(1);
    };
    // The input row is closed at this point, so the search has to include inactive children.
    engine::InputField* field = ui->input->GetComponentInChildren<engine::InputField>(true);
    const engine::Vector3 closedAt = ui->scrollerImage->transform()->position();
    EXPECT_EQ(closedAt, ui->input->transform()->position());

    // The log's backdrop is up only while the input is open.
    auto* backdrop = ui->scrollerImage->GetComponent<engine::Image>();
    EXPECT_FALSE(backdrop->enabled());
    pressReturn();
    EXPECT_TRUE(ui->isChatOn);
    EXPECT_TRUE(backdrop->enabled());
    EXPECT_TRUE(ui->input->activeSelf());
    EXPECT_TRUE(field->isFocused());
    // While the chat is closed the log rests where the input row is. Opening moves it to
    // ifOnPosition, and closing must return it to the recorded place.
    EXPECT_EQ(ui->scrollerImage->transform()->position(), ui->ifOnPosition->transform()->position());

    pressReturn();
    EXPECT_FALSE(ui->isChatOn);
    EXPECT_FALSE(backdrop->enabled());
    EXPECT_FALSE(ui->input->activeSelf());
    EXPECT_EQ(ui->scrollerImage->transform()->position(), closedAt);

    ui->MenuScreen->SetActive(true);
    pressReturn();
    EXPECT_FALSE(ui->isChatOn) << "Return on a menu form leaves the chat closed";

    // Leaving the world with the input open closes it, so movement works again.
    ui->MenuScreen->SetActive(false);
    pressReturn();
    ASSERT_TRUE(ui->isChatOn);
    // Unsent text must go too, or it would be waiting in the field when the chat opens next.
    field->SetText("half typed");
    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ShowMenu);
    EXPECT_FALSE(ui->isChatOn);
    EXPECT_FALSE(ui->input->activeSelf());
    EXPECT_EQ(field->text(), "");
}

// The chat against a scripted server: what goes out when the input closes.
class ConnectedChatTest : public MenuSceneTest {
protected:
    // Returns nothing because the ASSERT macros leave the function they stand in with a plain
    // return.
    void Connect() {
        SceneOptions options;
        options.net.server = "127.0.0.1";
        options.net.port = peer.port();
        ui = BuildGameScene(options);
        // Both ends must see the connection before the welcome is sent. The id 5 arriving in
        // Client::myId then shows that the welcome was handled.
        ASSERT_TRUE(PumpUntil(scene, [&] { return peer.Connections() == 1 && Client::isConnected; }));
        peer.SendFrame(Body(static_cast<int32_t>(ServerPackets::welcome), [](Packet& p) {
            p.Write("hello");
            p.Write(int32_t{5});
            p.Write("");
        }));
        ASSERT_TRUE(PumpUntil(scene, [] { return Client::myId == 5; }));
        ui->MenuScreen->SetActive(false);
    }
    void TearDown() override {
        EventWorldUI::Install(nullptr);
        MenuSceneTest::TearDown();
    }

    // The texts of the chat messages the peer got, in order.
    std::vector<std::string> SentLines() const {
        std::vector<std::string> out;
        for (const Bytes& f : peer.Frames()) {
            Packet p{Bytes(f)};
            // The size is tested first, so a frame too short for an identifier is skipped unread.
            // Frames with other identifiers are left out.
            if (f.size() >= 4 && p.ReadInt() == static_cast<int32_t>(ClientPackets::sendChatMessage))
                out.push_back(p.ReadString());
        }
        return out;
    }

    ScriptedPeer peer;
};

TEST_F(ConnectedChatTest, ClosingTheInputSendsWhatWasTypedExceptTheEventCommand) {
    Connect();
    int opened = 0;
    EventWorldUI::Install(std::make_unique<RecordingEventPanel>(&opened));
    engine::InputField* field = ui->input->GetComponentInChildren<engine::InputField>(true);
    struct Case {
        std::string typed;
        int panelOpenings;  // after this case
    };
    // The count is a running total: "  /EVENT  " makes it 1, and it stays there until "/event"
    // makes it 2. The empty text sends nothing, the command with an argument goes out as chat, and
    // the blanks around "hello there" are kept.
    const Case cases[] = {
        {"  /EVENT  ", 1},     {"", 1},       {"/Event My World", 1},
        {"  hello there ", 1}, {"/event", 2}, {"/trade bob", 2},
    };
    for (const Case& c : cases) {
        // The first toggle opens the input, and the second closes it and deals with the text.
        ui->ToggleChat();
        ASSERT_TRUE(ui->isChatOn);
        field->SetText(c.typed);
        ui->ToggleChat();
        EXPECT_FALSE(ui->isChatOn);
        EXPECT_EQ(field->text(), "") << '"' << c.typed << '"';
        EXPECT_EQ(opened, c.panelOpenings) << '"' << c.typed << '"';
    }
    // The on-screen keyboard's cancel still sends, as every status change toggles.
    ui->ToggleChat();
    field->SetText("from the keyboard");
    ui->OnTouchScreenKeyboardStatusChanged(static_cast<int>(engine::TouchKeyboardStatus::Canceled));
    EXPECT_FALSE(ui->isChatOn);

    // The marker is sent last, so once it has arrived the earlier messages are in as well. A
    // message that should not have been sent would then show in the list.
    ClientSend::SendChatMessage("END");
    ASSERT_TRUE(PumpUntil(scene, [&] { return !SentLines().empty() && SentLines().back() == "END"; }));
    EXPECT_EQ(SentLines(), (std::vector<std::string>{"/Event My World", "  hello there ", "/trade bob",
                                                     "from the keyboard", "END"}));
}

TEST_F(ConnectedChatTest, TheServersNotificationsReachThePlayerBeforeAndAfterLogin) {
    Connect();
    auto notify = [&](const std::string& title, const std::string& text, float seconds) {
        peer.SendFrame(Body(static_cast<int32_t>(ServerPackets::sendNotification), [&](Packet& p) {
            p.Write(title);
            p.Write(text);
            p.Write(seconds);
        }));
    };
    notify("<color=red>Error", "Wrong password.", 2.0f);
    ASSERT_TRUE(PumpUntil(scene, [&] { return !Notifications().empty(); }));
    EXPECT_EQ(Notifications().back()->title->text(), "<color=red>Error");
    EXPECT_EQ(Notifications().back()->body->text(), "Wrong password.");
    // Two seconds of display leave 0.7 for the fade. The NaN case below waits just those 0.7, so
    // it passes only if no display time is added.
    scene.RunFor(2.7);
    EXPECT_TRUE(Notifications().empty()) << "gone after its seconds and the fade";

    LogIn();
    notify("Done", "Your password was changed.", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(PumpUntil(scene, [&] { return !Notifications().empty(); }));
    EXPECT_EQ(Notifications().back()->body->text(), "Your password was changed.");
    scene.RunFor(0.7);
    EXPECT_TRUE(Notifications().empty()) << "a time that is not a number counts as none";
}

}  // namespace
}  // namespace tessera::test
