// The quest giver, NPC trader, seed station and event world panels in the
// game's real scene, against a scripted server that records what the
// client asks: each view follows only the server's answers, the exchange
// panels grey out what the inventory cannot pay for, and the event world
// name is checked before it is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InventoryFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "panels/EventWorldPanel.h"
#include "panels/NPCTradeUI.h"
#include "panels/QuestUI.h"
#include "panels/SeedStationUI.h"
#include "players/InputPanels.h"
#include "protocol/ClientPackets.h"
#include "ui/Chat.h"
#include "world/WorldFlow.h"

namespace tessera::test {
namespace {

// Ids of the recipe lists.
constexpr int kHarvestCoin = 671, kShadowShard = 668, kEssence = 560, kCrystal = 167;

// One frame the client sent, split into its leading four-byte identifier and the remaining bytes.
// Int and String both read the body from its start, so a caller picks the one that fits the
// request.
struct Request {
    int32_t id = 0;
    std::vector<uint8_t> body;
    // A body shorter than four bytes also reads as 0, so a test expecting 0 has to check the body
    // size as well.
    int32_t Int() const {
        int32_t v = 0;
        if (body.size() >= 4) std::memcpy(&v, body.data(), 4);
        return v;
    }
    // Reads a four-byte length and then that many bytes. "/event PARTY NIGHT" has 18 characters,
    // so its body must hold at least 22 bytes. The sign test comes before the cast because a
    // negative length would turn into a huge size; a negative or too long length gives an empty
    // string.
    std::string String() const {
        int32_t n = Int();
        return n >= 0 && body.size() >= 4 + static_cast<size_t>(n)
                   ? std::string(reinterpret_cast<const char*>(body.data() + 4), static_cast<size_t>(n))
                   : std::string();
    }
};

// Tests work on the live panel instances of the scene and inject server answers by calling the
// ClientHandle functions directly. What the client asked is read back from the recorded frames,
// after a Flush.
class QuestPanelsTest : public InventoryFixture {
protected:
    bool Connects() const override { return true; }

    void SetUp() override {
        // This has to run first, because the lines below already use gm and the panel instances.
        InventoryFixture::SetUp();
        // The recipe lists name items up to 671.
        for (int i = static_cast<int>(gm->items.size()); i < 700; ++i) {
            Item it;
            it.name = "Item" + std::to_string(i);
            // The remainder keeps the texture index below 400, so item 671 gets 271. That matches
            // the texture made below: 640 by 640 pixels, or 20 by 20 squares of 32.
            it.textureID = i % 400;
            it.typeID = 2;
            gm->AppendItem(it);
        }
        gm->InitializeTextures(engine::Texture::Create(32 * 20, 32 * 20));
        // A fatal assertion in SetUp keeps the test body from running, which is why the tests
        // dereference these instances without checking them again.
        ASSERT_NE(QuestUI::instance, nullptr);
        ASSERT_NE(NPCTradeUI::instance, nullptr);
        ASSERT_NE(SeedStationUI::instance, nullptr);
        ASSERT_NE(EventWorldPanel::instance, nullptr);
    }

    // The requests with these ids the client sent, in order.
    std::vector<Request> Sent(std::initializer_list<ClientPackets> ids) const {
        // The result follows the order of sending, not the order of the ids passed in, so a test
        // can check the sequence of different requests in one comparison.
        std::vector<Request> out;
        for (const Bytes& f : peer.Frames()) {
            // A frame shorter than four bytes has no complete identifier to copy.
            if (f.size() < 4) continue;
            Request r;
            std::memcpy(&r.id, f.data(), 4);
            bool wanted = false;
            for (ClientPackets id : ids)
                wanted = wanted || r.id == static_cast<int32_t>(id);
            if (!wanted) continue;
            r.body.assign(f.begin() + 4, f.end());
            out.push_back(r);
        }
        return out;
    }
    // Hands a quest answer straight to the client's handler, so tests check the views right after
    // this call without stepping the scene. The fields must be written in the order the handler
    // reads them. The two ints between text and delivery are fixed because no test here looks at
    // them.
    static void QuestData(int id, const std::string& text, bool delivery) {
        Packet p;
        p.Write(int32_t{id});
        p.Write(text);
        p.Write(int32_t{1});
        p.Write(int32_t{5});
        p.Write(delivery);
        p.ToArray();
        ClientHandle::QuestData(p);
    }
    // Takes the parents into account: a view under an inactive panel counts as hidden even if its
    // own flag is set.
    static bool Shown(const engine::GameObject* go) { return go != nullptr && go->activeInHierarchy(); }
    static std::string TextOf(const engine::Ref<engine::Text>& t) { return t ? t->text() : "<none>"; }
    // The label of a button built in code: the first text under it.
    static std::string LabelOf(engine::GameObject* button) {
        auto* t = button->GetComponentInChildren<engine::Text>(true);
        // A button without a text gives an empty string, so the label comparison fails instead of
        // reading through null.
        return t ? t->text() : "";
    }
};

TEST_F(QuestPanelsTest, TheQuestViewsFollowOnlyTheServersState) {
    QuestUI& quest = *QuestUI::instance;
    ASSERT_TRUE(InputPanels::Open(QuestUI::kQuestBlockID, 4, 4));
    scene.Step(30);
    EXPECT_TRUE(quest.IsOpen());
    struct Case {
        const char* what;
        int id;
        bool delivery;
        bool active, submit;
    };
    // The rows run in order on one panel, so each starts from what the last one left. The third
    // must hide the submit button the second showed, and the fourth sends id -1 with delivery set,
    // to show that the id alone decides whether a quest is active.
    const std::vector<Case> cases = {
        {"no quest", -1, false, false, false},
        {"a delivery quest", 3, true, true, true},
        {"a quest without delivery", 4, false, true, false},
        {"no quest again, after a delivery", -1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestData(c.id, "Bring 5 Dirt.", c.delivery);
        EXPECT_EQ(Shown(quest.noQuestView.Get()), !c.active);
        EXPECT_EQ(Shown(quest.activeQuestView.Get()), c.active);
        if (!c.active) continue;
        EXPECT_EQ(Shown(quest.submitButton->gameObject()), c.submit);
        EXPECT_TRUE(Shown(quest.skipButton->gameObject())) << "skip is always there";
        EXPECT_EQ(quest.questDescriptionText->text(), "Bring 5 Dirt.");
        EXPECT_EQ(quest.isDeliverType, c.delivery);
    }
    // The state is not tied to the panel being open.
    quest.closeButton->onClick.Invoke();
    scene.Step(30);
    EXPECT_FALSE(quest.IsOpen());
    QuestData(9, "Break 3 Stone.", false);
    // The panel is closed here, so only the view's own flag can be checked; Shown would also
    // depend on the closed parents.
    EXPECT_TRUE(quest.activeQuestView->activeSelf());
    EXPECT_EQ(quest.questDescriptionText->text(), "Break 3 Stone.");
}

TEST_F(QuestPanelsTest, QuestButtonsAreBareRequestsThatChangeNothingUntilTheAnswer) {
    QuestUI& quest = *QuestUI::instance;
    ASSERT_TRUE(InputPanels::Open(QuestUI::kQuestBlockID, 4, 4));
    // Puts the panel in the no-quest state, where the start button belongs; the delivery quest
    // injected further down does the same for submit and skip.
    QuestData(-1, "", false);
    quest.startQuestButton->onClick.Invoke();
    EXPECT_TRUE(Shown(quest.noQuestView.Get())) << "nothing changes before the answer";
    QuestData(3, "Bring 5 Dirt.", true);
    quest.submitButton->onClick.Invoke();
    quest.skipButton->onClick.Invoke();
    EXPECT_TRUE(Shown(quest.activeQuestView.Get()));
    EXPECT_EQ(quest.questDescriptionText->text(), "Bring 5 Dirt.");
    Flush();
    const auto sent = Sent({ClientPackets::questRequest, ClientPackets::questStart,
                            ClientPackets::questSubmit, ClientPackets::questSkip});
    std::vector<int32_t> ids;
    for (const Request& r : sent) {
        ids.push_back(r.id);
        // The size is checked along with the value because Int gives 0 for a missing body too;
        // together they prove that exactly one int, zero, was sent.
        EXPECT_EQ(r.body.size(), 4u);
        EXPECT_EQ(r.Int(), 0);
    }
    // Three buttons are pressed but four requests are expected: the first, 65, goes out before any
    // press, when the panel is opened.
    EXPECT_EQ(ids, (std::vector<int32_t>{65, 66, 67, 68}));
}

TEST_F(QuestPanelsTest, AnNPCCardIsGreyedAtHalfOpacityWithItsNeedsWhenThePriceIsNotHeld) {
    // Two stacks of the shard: only the first one counts.
    SendInventory({{kHarvestCoin, 200}, {kShadowShard, 299}, {kShadowShard, 600}});
    NPCTradeUI& npc = *NPCTradeUI::instance;
    ASSERT_TRUE(InputPanels::Open(NPCTradeUI::kNPCTraderBlockID, 2, 3));
    EXPECT_TRUE(npc.IsOpen());
    ASSERT_EQ(npc.spawnedCards.size(), 3u);
    struct Case {
        const char* name;
        const char* need1;
        const char* need2;
        bool affordable;
    };
    // 200 coins cover each first price, so the shards decide. The first stack of 299 is one short
    // of 300, while both stacks together, 899, would pay for any card; a sum over stacks would
    // therefore make this table fail.
    const Case cases[] = {
        {"Harvester", "x200", "x300", false},
        {"Astral Dragon", "x150", "x300", false},
        {"Horse Head", "x50", "x500", false},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        auto* view = npc.spawnedCards[i]->GetComponent<NPCTradeCardView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->nameText->text(), cases[i].name);
        EXPECT_EQ(view->input1AmountText->text(), cases[i].need1);
        EXPECT_EQ(view->input2AmountText->text(), cases[i].need2);
        EXPECT_EQ(view->outputAmountText->text(), "x1");
        EXPECT_EQ(view->tradeButton->interactable, cases[i].affordable);
        EXPECT_FLOAT_EQ(view->group->alpha, cases[i].affordable ? 1.0f : 0.5f);
    }
    // One more shard in the first stack pays for the first two.
    SendCount(kShadowShard, 300);
    npc.RefreshTradeList();
    // With 300 shards the first two cards are paid for exactly, and the third still lacks 200 of
    // its 500.
    const bool expected[] = {true, true, false};
    for (size_t i = 0; i < 3; ++i) {
        // The view is fetched again from the list, since a refresh can replace the card objects.
        auto* view = npc.spawnedCards[i]->GetComponent<NPCTradeCardView>();
        EXPECT_EQ(view->tradeButton->interactable, expected[i]) << i;
        EXPECT_FLOAT_EQ(view->group->alpha, expected[i] ? 1.0f : 0.5f) << i;
    }
}

TEST_F(QuestPanelsTest, AnNPCTradeReportsItsAnswerAndRefreshesHalfASecondAfterASuccess) {
    // Enough for the third card, which costs 50 coins and 500 shards, with 10 coins left over.
    SendInventory({{kHarvestCoin, 60}, {kShadowShard, 500}});
    NPCTradeUI& npc = *NPCTradeUI::instance;
    npc.OpenPanel();
    auto* horse = npc.spawnedCards[2]->GetComponent<NPCTradeCardView>();
    ASSERT_TRUE(horse->tradeButton->interactable);
    horse->tradeButton->onClick.Invoke();
    EXPECT_EQ(npc.selectedTradeIndex, 2);
    EXPECT_EQ(npc.statusText->text(), "<color=yellow>Processing trade...</color>");
    Flush();
    const auto sent = Sent({ClientPackets::npcTrade});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Int(), 2);

    auto answer = [](bool success) {
        Packet p;
        p.Write(success);
        p.Write(int32_t{2});
        p.Write(int32_t{670});
        p.ToArray();
        ClientHandle::NPCTradeResult(p);
    };
    // The failure is answered first, while the original card still exists, so the same pointer can
    // show that the list was left alone.
    answer(false);
    EXPECT_EQ(npc.statusText->text(), "<color=red>Trade failed!</color>");
    EXPECT_EQ(npc.spawnedCards[2].Get(), horse->gameObject()) << "a failed trade leaves the list";

    answer(true);
    // The new count arrives after the answer but before the delayed rebuild. The rebuilt card then
    // sees 10 coins against a price of 50 and must be greyed.
    SendCount(kHarvestCoin, 10);
    EXPECT_EQ(npc.statusText->text(), "<color=green>Trade successful!</color>");
    scene.Step(20, 0.02);  // 0.4 s
    EXPECT_EQ(npc.spawnedCards[2].Get(), horse->gameObject()) << "not rebuilt at once";
    scene.Step(10, 0.02);  // past 0.5 s
    ASSERT_EQ(npc.spawnedCards.size(), 3u);
    auto* rebuilt = npc.spawnedCards[2]->GetComponent<NPCTradeCardView>();
    // The old card may be destroyed by now, so its pointer is only compared and never read
    // through.
    ASSERT_NE(rebuilt, horse);
    EXPECT_FALSE(rebuilt->tradeButton->interactable) << "the new counts are shown";
    EXPECT_FLOAT_EQ(rebuilt->group->alpha, 0.5f);
}

TEST_F(QuestPanelsTest, SeedStationRowsAlternateColoursAndShowWhatIsAffordable) {
    SendInventory({{kEssence, 30}, {kCrystal, 1}});
    SeedStationUI& station = *SeedStationUI::instance;
    ASSERT_TRUE(InputPanels::Open(SeedStationUI::kSeedStationBlockID, 1, 1));
    ASSERT_EQ(station.rows.size(), 9u);
    for (size_t i = 0; i < station.rows.size(); ++i) {
        SCOPED_TRACE(i);
        engine::GameObject* row = station.rows[i].Get();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, "Row_" + std::to_string(i));
        const engine::Color expected = i % 2 == 0 ? SeedStationUI::RowColorEven : SeedStationUI::RowColorOdd;
        EXPECT_EQ(row->GetComponent<engine::Image>()->color, expected);
        // 25 + 1 for index 0, 25 + 5 for index 1, 10 + 1 for index 2; the rest cost more essence.
        const bool affordable = i == 0 || i == 2;
        // Rows are built in code, so their parts are found by child name. Renaming "Trade Button",
        // "Input1", "Input2", "Output" or "Icon" in the panel needs the same change here.
        auto* button = row->transform()->Find("Trade Button")->gameObject();
        EXPECT_EQ(button->GetComponent<engine::Button>()->interactable, affordable);
        EXPECT_EQ(LabelOf(button), affordable ? "Trade" : "Not Enough");
        EXPECT_EQ(button->GetComponent<engine::Image>()->color,
                  affordable ? SeedStationUI::kTradeColor : SeedStationUI::kNotEnoughColor);
        // Dimming here halves the colour and keeps alpha at 1, unlike the trader's cards, which
        // fade a whole group.
        const engine::Color half{0.5f, 0.5f, 0.5f, 1.0f};
        auto iconOf = [&](const char* slot) {
            return row->transform()->Find(slot)->Find("Icon")->gameObject()->GetComponent<engine::Image>();
        };
        // Both inputs dim together when a row cannot be paid. Row 1 has its 25 essence covered by
        // the 30 held and lacks only crystals, yet both of its icons are expected at half.
        EXPECT_EQ(iconOf("Input1")->color, affordable ? engine::Color::white() : half);
        EXPECT_EQ(iconOf("Input2")->color, affordable ? engine::Color::white() : half);
        EXPECT_EQ(iconOf("Output")->color, engine::Color::white())
            << "the result is always drawn as affordable";
    }
    station.rows[2]
        ->transform()
        ->Find("Trade Button")
        ->gameObject()
        ->GetComponent<engine::Button>()
        ->onClick.Invoke();
    EXPECT_EQ(station.statusText->text(), "<color=yellow>Trading...</color>");
    Packet fail;
    fail.Write(false);
    fail.ToArray();
    ClientHandle::SeedStationTradeResult(fail);
    EXPECT_EQ(station.statusText->text(), "<color=red>Not enough items!</color>");
    // Taken after the failed answer and kept only for comparing addresses, to tell when the rows
    // have been replaced.
    engine::GameObject* firstRow = station.rows[0].Get();
    Packet success;
    success.Write(true);
    success.ToArray();
    ClientHandle::SeedStationTradeResult(success);
    EXPECT_EQ(station.statusText->text(), "<color=green>Trade successful!</color>");
    scene.Step(20, 0.02);  // 0.4 s
    EXPECT_EQ(station.rows[0].Get(), firstRow) << "not rebuilt at once";
    scene.Step(10, 0.02);  // past 0.5 s
    ASSERT_EQ(station.rows.size(), 9u);
    EXPECT_NE(station.rows[0].Get(), firstRow);
    Flush();
    const auto sent = Sent({ClientPackets::seedStationTrade});
    ASSERT_EQ(sent.size(), 1u);
    // The request carries the row's index, here the third row pressed above.
    EXPECT_EQ(sent[0].Int(), 2);
}

TEST_F(QuestPanelsTest, AnEventWorldNameIsTrimmedCapitalisedAndSentUpToTwelveCharacters) {
    EventWorldPanel& events = *EventWorldPanel::instance;
    struct Case {
        std::string typed;
        std::string sent;   // empty: nothing sent
        std::string error;  // shown instead
    };
    // Twelve characters pass and thirteen do not. "  party night " is 14 characters as typed but
    // 11 once trimmed, so the length must be checked after trimming. The accented name has 14
    // characters in 16 bytes and is too long by either count.
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKL", "/event ABCDEFGHIJKL", ""},
        {"ABCDEFGHIJKLM", "", "<color=red>World name too long! Max 12 characters.</color>"},
        {"   ", "", "<color=red>Please enter a world name!</color>"},
        {"", "", "<color=red>Please enter a world name!</color>"},
        {"  party night ", "/event PARTY NIGHT", ""},
        {"\xC3\xA9v\xC3\xA9nement12345", "", "<color=red>World name too long! Max 12 characters.</color>"},
    };
    std::vector<std::string> expectedSent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // After a rejected name the panel is still open, so this also covers opening it again,
        // which must empty the field just the same.
        events.OpenPanel();
        scene.Step(30);
        ASSERT_TRUE(events.IsOpen());
        EXPECT_EQ(events.worldNameInput->text(), "") << "opening empties the field";
        events.worldNameInput->SetText(c.typed);
        events.createButton->onClick.Invoke();
        scene.Step(30);
        if (c.sent.empty()) {
            EXPECT_EQ(events.errorText->text(), c.error);
            EXPECT_TRUE(events.IsOpen());
        } else {
            expectedSent.push_back(c.sent);
            EXPECT_FALSE(events.IsOpen());
            EXPECT_EQ(events.errorText->text(), "");
        }
    }
    Flush();
    std::vector<std::string> sent;
    for (const Request& r : Sent({ClientPackets::sendChatMessage}))
        sent.push_back(r.String());
    // Comparing the whole list at the end also catches a rejected name that was sent anyway, since
    // it would appear as an extra entry.
    EXPECT_EQ(sent, expectedSent);
}

TEST_F(QuestPanelsTest, TheBareEventCommandInTheChatOpensThePanelAndSendsNothing) {
    EventWorldPanel& events = *EventWorldPanel::instance;
    ui->ToggleChat();
    auto* field = ui->input->GetComponentInChildren<engine::InputField>(true);
    ASSERT_NE(field, nullptr);
    // The spaces and capitals show that the command is recognised whatever its case and
    // surrounding blanks.
    field->SetText("  /EVENT ");
    // The first toggle opened the chat; this second one submits the text in the field.
    ui->ToggleChat();
    scene.Step(30);
    EXPECT_TRUE(events.IsOpen());
    // Without the flush, an empty list could merely mean that a message had not reached the
    // recorder yet.
    Flush();
    EXPECT_TRUE(Sent({ClientPackets::sendChatMessage}).empty());
}

TEST_F(QuestPanelsTest, LeavingTheWorldAndALostConnectionCloseEveryPanel) {
    SendInventory({{kEssence, 30}, {kCrystal, 1}});
    // Each pass opens all four panels again, so both ways of closing are tested from the same
    // starting state.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "leaving" : "lost connection");
        QuestUI::instance->OpenPanel();
        NPCTradeUI::instance->OpenPanel();
        SeedStationUI::instance->OpenPanel();
        EventWorldPanel::instance->OpenPanel();
        scene.Step(30);
        // Set by hand because no card is pressed here; otherwise the later check for -1 could pass
        // without the closing code resetting anything.
        NPCTradeUI::instance->selectedTradeIndex = 1;
        if (pass == 0)
            WorldFlow::CloseAllStructureUIs();
        else
            ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ClosePanels);
        scene.Step(30);
        EXPECT_FALSE(QuestUI::instance->IsOpen());
        EXPECT_FALSE(NPCTradeUI::instance->IsOpen());
        EXPECT_EQ(NPCTradeUI::instance->selectedTradeIndex, -1);
        EXPECT_FALSE(SeedStationUI::instance->IsOpen());
        EXPECT_FALSE(EventWorldPanel::instance->IsOpen());
    }
}

}  // namespace
}  // namespace tessera::test
