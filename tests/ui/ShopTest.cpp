/*
 * Follows packs and news from the JSON text of a server message to the cards, pictures and dialogs
 * built from it. Most tests hand a finished packet straight to the client's handler and need no
 * connection; the news pictures use a local HTTP server, and the last test a scripted peer that
 * receives the purchase request. The scene must be built before packs or an atlas are handed over.
 * Cards that arrive before the atlas keep an empty picture until it is sliced, and a new list
 * replaces the cards of the old one. Frames are stepped between an action and its check so that
 * transitions and removed objects are dealt with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "UiSceneFixture.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/LocalHttpServer.h"
#include "support/PngBytes.h"
#include "support/ScriptedPeer.h"
#include "ui/Shop.h"

namespace tessera::test {
namespace {

// The text is pasted in without escaping, so a title must not hold quotes or backslashes. The
// items are the same for each pack, since the tests here look at category, title, cost and
// picture.
std::string PackJson(int id, int category, const std::string& title, int cost, int logo) {
    return "{\"id\":" + std::to_string(id) + ",\"categoryID\":" + std::to_string(category) + ",\"title\":\"" +
           title + "\",\"description\":\"About " + title + "\",\"cost\":" + std::to_string(cost) +
           ",\"itemIDs\":[3],\"itemCounts\":[2],\"logoTextureID\":" + std::to_string(logo) + "}";
}

// The id is the same for each entry, so the tests tell news apart by title or position.
std::string NewsJson(const std::string& title, const std::string& details, const std::string& url) {
    return "{\"id\":1,\"title\":\"" + title + "\",\"details\":\"" + details + "\",\"imageURL\":\"" + url +
           "\"}";
}

// A message as its handler receives it: positioned after the identifier.
Packet Received(ServerPackets id, const std::string& list) {
    Packet built(id);
    built.Write(list);
    // Built a second time from its bytes, so that reading starts at the front; the identifier is
    // then read past, as the handler expects.
    Packet p(built.ToArray());
    p.ReadInt();
    return p;
}

// Puts a bar between pieces but none at the end: "a", "" and "b" become "a||b". An empty piece
// therefore survives and reaches the decoder.
std::string Joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i)
        out += (i ? "|" : "") + pieces[i];
    return out;
}

TEST(ShopRecords, PacksAndNewsAreDecodedByKey) {
    // The keys stand in a different order from the one PackJson writes, and one is unknown, so
    // decoding by position or refusing extra keys would fail here.
    const Pack full = Pack::FromJson(
        R"({"logoTextureID":9,"itemCounts":[1,2],"itemIDs":[5,6],"cost":120,"description":"d",)"
        R"("title":"T","categoryID":2,"id":7,"unknown":[1]})");
    EXPECT_EQ(full.id, 7);
    EXPECT_EQ(full.categoryID, 2);
    EXPECT_EQ(full.title, "T");
    EXPECT_EQ(full.description, "d");
    EXPECT_EQ(full.cost, 120);
    EXPECT_EQ(full.itemIDs, (std::vector<int>{5, 6}));
    EXPECT_EQ(full.itemCounts, (std::vector<int>{1, 2}));
    EXPECT_EQ(full.logoTextureID, 9);

    // Missing keys and values of the wrong kind leave the field at its default.
    const Pack sparse = Pack::FromJson(R"({"title":5,"cost":"x","id":99999999999,"itemIDs":[1,"a",2]})");
    // 99999999999 does not fit in an int, whose maximum is 2147483647, and counts as a wrong value
    // instead of being cut to some other id.
    EXPECT_EQ(sparse.id, 0);
    EXPECT_EQ(sparse.title, "");
    EXPECT_EQ(sparse.cost, 0);
    // Only the entry of the wrong kind is dropped from the list; its neighbours stay.
    EXPECT_EQ(sparse.itemIDs, (std::vector<int>{1, 2}));
    // Decoding makes no card, so the reference is empty until the interface builds one.
    EXPECT_FALSE(sparse.cardObject);

    const News news = News::FromJson(R"({"imageURL":"http://h/p.png","details":"","title":"Hi","id":3})");
    EXPECT_EQ(news.id, 3);
    EXPECT_EQ(news.title, "Hi");
    EXPECT_EQ(news.details, "");
    EXPECT_EQ(news.imageURL, "http://h/p.png");

    // None of these is a JSON object, so there are no fields to fall back on and the whole record
    // is refused with an exception.
    for (const char* bad : {"", "[1]", "{", "null"}) {
        EXPECT_THROW(Pack::FromJson(bad), std::runtime_error) << bad;
        EXPECT_THROW(News::FromJson(bad), std::runtime_error) << bad;
    }
    // The number of pieces is one more than the number of bars: three bars give four pieces, the
    // last one empty. An empty text is one empty piece, not none.
    EXPECT_EQ(SplitList("a||b|"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(SplitList(""), (std::vector<std::string>{""}));
}

// The menu scene with a sliced atlas of 64 sprites, logged in.
class ShopTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        Build();
        // 256 by 256 pixels in tiles of 32 make 8 by 8 sprites, with indices 0 to 63.
        GameManager::instance->InitializeTextures(engine::Texture::Create(32 * 8, 32 * 8));
        LogIn();
        scene.Step(30);
    }
    void TearDown() override {
        // Requests for news pictures may still be running, so they are ended before the base class
        // takes the scene apart.
        engine::WebRequest::ShutdownAll();
        MenuSceneTest::TearDown();
    }

    // Calls the handler directly, so the cards can be checked as soon as this returns.
    void SendPacks(const std::vector<std::string>& packs) {
        Packet p = Received(ServerPackets::sendPackData, Joined(packs));
        ClientHandle::GetPackData(p);
    }
    void SendNews(const std::vector<std::string>& news) {
        Packet p = Received(ServerPackets::sendNews, Joined(news));
        ClientHandle::GetNews(p);
    }
    // Three packs on the second page, one on the first, none on the third.
    void SendFourPacks() {
        SendPacks({PackJson(1, 1, "Wings A", 100, 3), PackJson(2, 0, "Hat", 50, 4),
                   PackJson(3, 1, "Wings B", 200, 5), PackJson(4, 1, "Wings C", 300, 6)});
    }

    // The pages are the children of the container in category order, so a category number is also
    // a child index.
    engine::GameObject* Page(int i) const {
        return ui->packsContainer->transform()->GetChild(i)->gameObject();
    }
    engine::GameObject* CategoryButton(int i) const {
        return ui->shopCategoriesContainer->transform()->GetChild(i)->gameObject();
    }
    float PacksWidth() const { return engine::RectTransform::Of(ui->packsContainer.Get())->size().x; }
    float NewsWidth() const { return engine::RectTransform::Of(ui->newsContainer.Get())->size().x; }
    PackCardView* Card(const Pack& pack) const { return pack.cardObject->GetComponent<PackCardView>(); }
    // Index 2 is the shop tab. The frames let the change of tab finish before anything else is
    // pressed.
    void OpenShopTab() {
        SceneDriver::Press(ui->menuButtons[2].Get());
        scene.Step(60);
    }
};

TEST_F(ShopTest, ACategoryPageIsAsWideAsItsCardsAndBackReturnsToTheCategories) {
    SendFourPacks();
    OpenShopTab();
    // The width is 711.1096 for each card plus 200: three cards give 2333.3288, one gives 911.1096
    // and an empty page 200. Going from the widest to the empty one also shows that no earlier
    // width is left over.
    const struct {
        int category;
        float width;
    } cases[] = {{1, 3 * 711.1096f + 200}, {0, 711.1096f + 200}, {2, 200}};
    for (const auto& c : cases) {
        SceneDriver::Press(CategoryButton(c.category));
        scene.Step(60);
        EXPECT_NEAR(PacksWidth(), c.width, 1e-3f) << c.category;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Page(i)->activeSelf(), i == c.category) << c.category << " page " << i;
        EXPECT_FALSE(ui->shopCategoriesContainer->activeSelf());
        EXPECT_TRUE(ui->backButton->activeSelf());
        // The scroll view has to move whatever is on show, so its content changes to the packs
        // here and back to the categories below.
        EXPECT_EQ(ui->shopScroll->content.Get(), engine::RectTransform::Of(ui->packsContainer.Get()));

        SceneDriver::Press(ui->backButton.Get());
        scene.Step(60);
        EXPECT_TRUE(ui->shopCategoriesContainer->activeSelf());
        EXPECT_FALSE(ui->backButton->activeSelf());
        EXPECT_FALSE(Page(c.category)->activeSelf());
        EXPECT_EQ(ui->shopScroll->content.Get(),
                  engine::RectTransform::Of(ui->shopCategoriesContainer.Get()));
    }
}

TEST_F(ShopTest, CardsShowTheirPackAndBuyingAsksOnlyWhileTheirPageIsShown) {
    SendFourPacks();
    OpenShopTab();
    ASSERT_EQ(ui->packs.size(), 4u);
    // The list keeps the order in which the packs were sent, so Hat is at index 1 although its
    // page is the first.
    const Pack& hat = ui->packs[1];
    PackCardView* card = Card(hat);
    EXPECT_EQ(card->title->text(), "Hat");
    EXPECT_EQ(card->description->text(), "\"About Hat\"");
    EXPECT_EQ(card->price->text(), "50<sprite index=0>");
    // The pack's logoTextureID, here 4, is the index of its sprite in the atlas.
    EXPECT_EQ(card->picture->sprite, GameManager::instance->BlockSprite(4));
    EXPECT_EQ(hat.cardObject->transform()->parent()->gameObject(), Page(0));

    // Its page is hidden while the categories show.
    card->buy->Press();
    scene.Step(60);
    EXPECT_FALSE(ui->verification->activeSelf());

    SceneDriver::Press(CategoryButton(0));
    scene.Step(60);
    card->buy->Press();
    scene.Step(60);
    EXPECT_TRUE(ui->verification->activeSelf());
    EXPECT_EQ(ui->verificationText->text(),
              "You are going to buy <color=#81FF89>Hat</color> for <color=#FFEF89>50</color><sprite "
              "index=0>, are you sure?");
    // Exactly one listener: were they to pile up, a single confirmation could buy more than once.
    EXPECT_EQ(ui->verificationConfirm->onClick.listenerCount(), 1u);

    // A card on another, hidden page still does nothing.
    Card(ui->packs[0])->buy->Press();
    scene.Step(60);
    EXPECT_TRUE(ui->verification->activeSelf());
    // The box still names Hat, so the press on Wings A has not replaced the pack to be bought.
    EXPECT_NE(ui->verificationText->text().find("Hat"), std::string::npos);
}

TEST_F(ShopTest, ANewPackListReplacesTheCardsInsteadOfAddingToThem) {
    SendFourPacks();
    // A frame between the lists lets the replaced cards be removed before they are counted.
    scene.Step(1);
    SendFourPacks();
    scene.Step(1);
    SendPacks({PackJson(1, 1, "Wings A", 100, 3), PackJson(2, 0, "Hat", 50, 4)});
    scene.Step(1);
    // Ten packs were sent in all. Had the cards been added up, the first page would hold 3 and the
    // second 7.
    EXPECT_EQ(ui->PackCardCount(0), 1);
    EXPECT_EQ(ui->PackCardCount(1), 1);
    EXPECT_EQ(ui->PackCardCount(2), 0);
    ASSERT_EQ(ui->packs.size(), 2u);
    // Each remaining pack must point at its own new card and not at one that was replaced.
    for (const Pack& p : ui->packs)
        EXPECT_EQ(p.cardObject->GetComponent<PackCardView>()->title->text(), p.title);
    // The page width follows the cards that are left.
    OpenShopTab();
    SceneDriver::Press(CategoryButton(1));
    scene.Step(60);
    EXPECT_NEAR(PacksWidth(), 711.1096f + 200, 1e-3f);
}

TEST_F(ShopTest, PacksWithoutAPageOrAPictureAreSkippedAndBadPiecesDropOnlyThemselves) {
    // There are pages 0 to 2 and pictures 0 to 63, so category 3, category -1 and picture 64 each
    // fall just outside while picture 63 is the last that fits. The empty and the broken piece
    // fail to decode without stopping the loop over the rest.
    SendPacks({PackJson(1, 3, "No Page", 10, 1), PackJson(2, -1, "Negative", 10, 1), "",
               PackJson(3, 0, "No Picture", 10, 64), "{broken", PackJson(4, 2, "Fine", 10, 63)});
    scene.Step(1);
    ASSERT_EQ(ui->packs.size(), 1u);
    EXPECT_EQ(ui->packs[0].title, "Fine");
    EXPECT_EQ(ui->PackCardCount(2), 1);
    EXPECT_EQ(ui->PackCardCount(0), 0);
    // A skipped pack is logged with its id and the number that did not fit, which tells the two
    // reasons apart.
    EXPECT_TRUE(scene.log.Contains("[Shop] Pack 1 names no category page 3"));
    EXPECT_TRUE(scene.log.Contains("[Shop] Pack 3 names no picture 64"));
}

TEST_F(ShopTest, CancelEndsTheConfirmationAndShowsTheCategoriesOnTheShopTab) {
    SendFourPacks();
    OpenShopTab();
    SceneDriver::Press(CategoryButton(1));
    scene.Step(60);
    Card(ui->packs[0])->buy->Press();
    scene.Step(60);
    ASSERT_TRUE(ui->verification->activeSelf());
    SceneDriver::Press(ui->verification->transform()->Find("Cancel")->gameObject());
    scene.Step(60);
    EXPECT_FALSE(ui->verification->activeSelf());
    EXPECT_TRUE(ui->shopCategoriesContainer->activeSelf());
    EXPECT_FALSE(ui->backButton->activeSelf());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Page(i)->activeSelf()) << i;
    // Index 2 is the shop, as with the menu buttons: cancelling must leave the player on that tab
    // and hide the others.
    for (size_t i = 0; i < ui->scenes.size(); ++i)
        EXPECT_EQ(ui->scenes[i]->activeSelf(), i == 2) << i;
    EXPECT_EQ(ui->shopScroll->content.Get(), engine::RectTransform::Of(ui->shopCategoriesContainer.Get()));
}

// A pack list that arrives before the atlas: the cards wait for their pictures.
class ShopBeforeAtlasTest : public MenuSceneTest {};

// Uses the plain menu fixture, because the set-up of ShopTest would have sliced an atlas before
// the packs arrive.
TEST_F(ShopBeforeAtlasTest, CardsGetTheirPicturesWhenTheAtlasIsSliced) {
    Build();
    LogIn();
    Packet p = Received(ServerPackets::sendPackData,
                        Joined({PackJson(1, 0, "Early", 10, 2), PackJson(2, 0, "Beyond", 10, 500)}));
    ClientHandle::GetPackData(p);
    // Both packs are kept for now: without an atlas there is no telling that picture 500 does not
    // exist.
    ASSERT_EQ(ui->packs.size(), 2u);
    EXPECT_EQ(ui->packs[0].cardObject->GetComponent<PackCardView>()->picture->sprite, nullptr);
    // 128 by 128 pixels make 16 sprites, 0 to 15. Picture 2 can now be filled in, while the pack
    // asking for 500 is dropped together with its card.
    GameManager::instance->InitializeTextures(engine::Texture::Create(32 * 4, 32 * 4));
    scene.Step(1);
    ASSERT_EQ(ui->packs.size(), 1u);
    EXPECT_EQ(ui->packs[0].title, "Early");
    EXPECT_EQ(ui->packs[0].cardObject->GetComponent<PackCardView>()->picture->sprite,
              GameManager::instance->BlockSprite(2));
    EXPECT_EQ(ui->PackCardCount(0), 1);
}

TEST_F(ShopTest, TheNewsStripWidthCountsTheCardsBeforeTheNewOne) {
    // The width is 898.1102 for each card already there plus 150, so the three calls give 150,
    // 1048.1102 and 1946.2204.
    const float widths[] = {150, 898.1102f + 150, 2 * 898.1102f + 150};
    for (float width : widths) {
        // The address is the second argument and the details the third, unlike the order of
        // NewsJson.
        ui->CreateNews("N", "http://127.0.0.1:1/none.png", "");
        EXPECT_NEAR(NewsWidth(), width, 1e-3f);
    }
    EXPECT_EQ(ui->newsCards.size(), 3u);
    // A new list starts the strip again.
    SendNews({NewsJson("A", "", "http://127.0.0.1:1/a.png"), NewsJson("B", "", "http://127.0.0.1:1/b.png")});
    scene.Step(1);
    // Two cards, the second of which counts one before it. Had the old three been counted, the
    // strip would be wider.
    EXPECT_NEAR(NewsWidth(), 898.1102f + 150, 1e-3f);
    // Counts the objects themselves, so cards that had left the list but not the scene would show
    // up here.
    EXPECT_EQ(ui->newsContainer->transform()->childCount(), 2);
    EXPECT_EQ(ui->newsCards.size(), 2u);
}

TEST_F(ShopTest, OnlyNewsWithDetailsHasADetailsButtonAndItOpensTheDialog) {
    SendNews({NewsJson("Plain", "", "http://127.0.0.1:1/a.png"),
              NewsJson("More", "Longer text", "http://127.0.0.1:1/b.png")});
    ASSERT_EQ(ui->newsCards.size(), 2u);
    auto* plain = ui->newsCards[0]->GetComponent<NewsCardView>();
    auto* more = ui->newsCards[1]->GetComponent<NewsCardView>();
    EXPECT_EQ(plain->title->text(), "Plain");
    // Empty details hide the button, so there is no way to open a dialog with nothing in it.
    EXPECT_FALSE(plain->details->gameObject()->activeSelf());
    EXPECT_TRUE(more->details->gameObject()->activeSelf());
    SceneDriver::Press(ui->menuButtons[4].Get());
    scene.Step(60);
    more->details->Press();
    scene.Step(60);
    auto dialogs = OpenDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->title->text(), "Details");
    EXPECT_EQ(dialogs[0]->body->text(), "Longer text");
    auto buttons = DialogButtons(dialogs[0]);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(SceneDriver::Label(buttons[0]->gameObject()), "Ok");
}

// Makes a picture of one colour with four bytes for each pixel. The size is what matters, as the
// test recognises the downloaded sprite by it.
std::string Png(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 200);
    const std::string bytes = PngBytes(width, height, rgba);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

TEST_F(ShopTest, NewsPicturesAreDownloadedAndAFailedOneLeavesTheCardAndIsLogged) {
    // Only one path is served, so the request for the other picture is answered with 404.
    LocalHttpServer http({{"/news/one.png", {"image/png", Png(32, 18)}}});
    SendNews(
        {NewsJson("Ok", "", http.Url("/news/one.png")), NewsJson("Gone", "", http.Url("/news/gone.png"))});
    ASSERT_EQ(ui->newsCards.size(), 2u);
    // Held as references that can be tested, so the check below can tell a picture that stayed
    // empty from one whose card was destroyed.
    engine::Ref<engine::Image> ok = ui->newsCards[0]->GetComponent<NewsCardView>()->picture;
    engine::Ref<engine::Image> gone = ui->newsCards[1]->GetComponent<NewsCardView>()->picture;
    scene.log.Clear();
    // The two downloads may finish in either order, so the wait ends only when one has its sprite
    // and the other its log entry.
    ASSERT_TRUE(PumpUntil(scene, [&] { return ok->sprite != nullptr && scene.log.Contains("404"); }));
    EXPECT_EQ(ok->sprite->rect().width, 32);
    EXPECT_EQ(ok->sprite->rect().height, 18);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->sprite, nullptr);
    EXPECT_EQ(ui->newsCards.size(), 2u);
    // The card must also not be marked for removal at the end of the frame, which its place in the
    // list would not show.
    EXPECT_FALSE(ui->newsCards[1]->IsPendingDestroy());
}

// The confirm button sends the request; nothing else changes on the client.
class ConnectedShopTest : public MenuSceneTest {};

TEST_F(ConnectedShopTest, ConfirmSendsBuyPackWithThePacksIdAndClosesTheBox) {
    ScriptedPeer peer;
    SceneOptions options;
    options.net.server = "127.0.0.1";
    options.net.port = peer.port();
    ui = BuildGameScene(options);
    // Both ends have to agree: the peer has counted the connection and the client takes itself for
    // connected, so the request can be sent.
    ASSERT_TRUE(PumpUntil(scene, [&] { return peer.Connections() == 1 && Client::isConnected; }));
    // Four sprites of 32 pixels, enough for picture 1 that the pack names; without it the pack
    // would be dropped.
    GameManager::instance->InitializeTextures(engine::Texture::Create(64, 64));
    LogIn();
    // A list of one pack has no bar in it, so the record is sent as it is.
    Packet p = Received(ServerPackets::sendPackData, PackJson(42, 0, "Hat", 50, 1));
    ClientHandle::GetPackData(p);
    SceneDriver::Press(ui->menuButtons[2].Get());
    SceneDriver::Press(ui->shopCategoriesContainer->transform()->GetChild(0)->gameObject());
    scene.Step(60);
    ui->packs[0].cardObject->GetComponent<PackCardView>()->buy->Press();
    scene.Step(60);
    ui->verificationConfirm->Press();
    // The expected message is the identifier of buyPack followed by the pack's id, 42. A different
    // id, or anything after it, would not compare equal.
    const Bytes expected = Body(static_cast<int32_t>(ClientPackets::buyPack), [](Packet& b) { b.Write(42); });
    // The client may send other messages on the same connection, so the request is looked for
    // among the frames received and not expected at a fixed place.
    ASSERT_TRUE(PumpUntil(scene, [&] {
        for (const Bytes& f : peer.Frames())
            if (f == expected) return true;
        return false;
    }));
    scene.Step(60);
    EXPECT_FALSE(ui->verification->activeSelf());
}

}  // namespace
}  // namespace tessera::test
