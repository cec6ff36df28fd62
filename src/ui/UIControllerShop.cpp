// The shop and the news strip of UIController: the pack cards on their
// category pages, the confirmation box, the categories, back and cancel, and
// the news cards with their downloaded pictures.
#include <algorithm>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "ui/Shop.h"
#include "ui/UIController.h"

namespace tessera {

namespace {

// A category page is as wide as its cards and a margin; the news strip as
// wide as the cards before the newest one and a margin.
constexpr float kPackCardWidth = 711.1096f;
// Half of the margin goes before the first card, so cards start at x = 100.
constexpr float kPackPageMargin = 200.0f;
constexpr float kNewsCardWidth = 898.1102f;
constexpr float kNewsStripMargin = 150.0f;
// The page of scenes that holds the shop.
constexpr size_t kShopScene = 2;

using Json = nlohmann::json;

// Turns parse errors into std::runtime_error with the kind of record in the text, which the packet
// handlers log. Valid JSON that is not an object, such as [1], is refused as well.
Json ParseObject(std::string_view text, const char* what) {
    Json object;
    try {
        object = Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        throw std::runtime_error(std::string(what) + " record is not valid JSON");
    }
    if (!object.is_object()) throw std::runtime_error(std::string(what) + " record is not a JSON object");
    return object;
}

// Leaves out untouched when it returns false. 3.0 is refused because it is not an integer, and
// 3000000000 because it doesn't fit an int.
bool ToInt(const Json& value, int& out) {
    if (value.is_number_integer()) {
        const auto wide = value.get<long long>();
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(wide);
        return true;
    }
    return false;
}

// A key that is missing or has the wrong type keeps the value already in out, which is how the
// records get their defaults.
void ReadInt(const Json& object, const char* key, int& out) {
    if (const auto it = object.find(key); it != object.end()) ToInt(*it, out);
}

void ReadString(const Json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) out = it->get<std::string>();
}

// A list that is present replaces the old one, and elements that are no int are dropped, so later
// ones move up: [1, "x", 3] gives 1, 3.
void ReadIntList(const Json& object, const char* key, std::vector<int>& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return;
    out.clear();
    for (const Json& v : *it) {
        int n = 0;
        if (ToInt(v, n)) out.push_back(n);
    }
}

void SetWidth(engine::GameObject* go, float width) {
    if (engine::RectTransform* rt = go ? engine::RectTransform::Of(go) : nullptr)
        rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
}

void PlaceAt(engine::GameObject* go, float x) {
    // Keeps the height the template gave the card and sets just its x.
    if (engine::RectTransform* rt = go ? engine::RectTransform::Of(go) : nullptr)
        rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
}

// Gives null for a missing parent or an index out of range. CreatePack relies on this to check a
// category number that came from the server.
engine::GameObject* ChildAt(const engine::Ref<engine::GameObject>& parent, int index) {
    engine::GameObject* p = parent.Get();
    if (p == nullptr || index < 0 || index >= p->transform()->childCount()) return nullptr;
    return p->transform()->GetChild(index)->gameObject();
}

// Destroyed objects can remain children for a while. Counting them would place the cards of a new
// list behind the spaces of the old ones.
int LiveChildren(const engine::GameObject* go) {
    if (go == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < go->transform()->childCount(); ++i)
        n += go->transform()->GetChild(i)->gameObject()->IsPendingDestroy() ? 0 : 1;
    return n;
}

}  // namespace

// Throws for text that is not a JSON object; a missing or unsuitable field just keeps its default.
Pack Pack::FromJson(std::string_view json) {
    const Json object = ParseObject(json, "Pack");
    Pack pack;
    ReadInt(object, "id", pack.id);
    ReadInt(object, "categoryID", pack.categoryID);
    ReadString(object, "title", pack.title);
    ReadString(object, "description", pack.description);
    ReadInt(object, "cost", pack.cost);
    ReadIntList(object, "itemIDs", pack.itemIDs);
    ReadIntList(object, "itemCounts", pack.itemCounts);
    ReadInt(object, "logoTextureID", pack.logoTextureID);
    return pack;
}

News News::FromJson(std::string_view json) {
    const Json object = ParseObject(json, "News");
    News news;
    ReadInt(object, "id", news.id);
    ReadString(object, "title", news.title);
    ReadString(object, "details", news.details);
    ReadString(object, "imageURL", news.imageURL);
    return news;
}

// Gives one piece more than there are bars, empty ones included: "a||b" gives three pieces and an
// empty text gives one empty piece. There is no escape, so a record must not contain a bar itself.
std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t bar = list.find('|', start);
        // In the last piece bar is npos, and substr with that count takes everything to the end.
        // After a closing bar, start equals the size, which substr allows and answers with an
        // empty piece.
        pieces.emplace_back(list.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) return pieces;
        start = bar + 1;
    }
}

void UIController::BindShopCategories() {
    engine::GameObject* categories = shopCategoriesContainer.Get();
    if (categories == nullptr) return;
    for (int i = 0; i < categories->transform()->childCount(); ++i) {
        auto* b = categories->transform()->GetChild(i)->gameObject()->GetComponent<engine::Button>();
        // The index of a category button is also the index of its page in packsContainer, so the
        // children of both must keep the same order.
        if (b != nullptr) b->onClick.AddListener([this, i] { OpenShopCategory(i); });
    }
    // Dropped before connecting again, so a second call doesn't leave two handlers for the same
    // signal.
    atlasSliced_.Disconnect();
    if (GameManager* gm = GameManager::instance)
        atlasSliced_ = gm->atlasSliced.Connect([this] { FillPackPictures(); });
}

int UIController::PackCardCount(int index) const {
    return LiveChildren(ChildAt(packsContainer, index));
}

// Replaces the whole shop. Old cards are destroyed first, while their Refs are still in packs;
// after the assignment nothing here could find them.
void UIController::SetPacks(std::vector<Pack> list) {
    for (Pack& old : packs) {
        if (engine::GameObject* card = old.cardObject.Get()) engine::Destroy(card);
    }
    packs = std::move(list);
    for (Pack& pack : packs)
        CreatePack(pack);
    // CreatePack returns early for a pack it can't show and leaves cardObject empty, so those
    // entries go here, after the loop over the list has ended.
    std::erase_if(packs, [](const Pack& p) { return !p.cardObject; });
}

void UIController::CreatePack(Pack& pack) {
    // The parameter hides the member of the same name: this->pack makes the card, pack is the
    // record.
    if (!this->pack) return;
    engine::GameObject* page = ChildAt(packsContainer, pack.categoryID);
    if (page == nullptr) {
        engine::Log::Infof("[Shop] Pack {} names no category page {}; skipped.", pack.id, pack.categoryID);
        return;
    }
    // Before the atlas is sliced every picture is still unknown: the card
    // waits for it (FillPackPictures); after, a picture that is not there
    // means the pack cannot be shown.
    const GameManager* gm = GameManager::instance;
    std::shared_ptr<engine::Sprite> picture = gm ? gm->BlockSprite(pack.logoTextureID) : nullptr;
    if (gm != nullptr && !gm->blockSprites.empty() && !picture) {
        engine::Log::Infof("[Shop] Pack {} names no picture {}; skipped.", pack.id, pack.logoTextureID);
        return;
    }
    // Counted before the new card becomes a child; counted afterwards, the first card would start
    // one card width too far right.
    const int before = PackCardCount(pack.categoryID);
    engine::GameObject* card = this->pack(page->transform());
    if (card == nullptr) return;
    pack.cardObject = card;
    // With two cards already there, x is 100 + 2 * 711.1096 = 1522.2192.
    PlaceAt(card, kPackPageMargin / 2 + static_cast<float>(before) * kPackCardWidth);
    auto* view = card->GetComponent<PackCardView>();
    if (view == nullptr) return;
    // May be null before the atlas is sliced; FillPackPictures looks for just such cards.
    if (view->picture) view->picture->sprite = picture;
    if (view->description) view->description->SetText("\"" + pack.description + "\"");
    if (view->title) view->title->SetText(pack.title);
    if (view->price) view->price->SetText(std::to_string(pack.cost) + "<sprite index=0>");
    if (engine::Button* buy = view->buy.Get()) {
        buy->onClick.RemoveAllListeners();
        const engine::Ref<engine::GameObject> pageRef = page;
        const int id = pack.id;
        const std::string text = "You are going to buy <color=#81FF89>" + pack.title +
                                 "</color> for <color=#FFEF89>" + std::to_string(pack.cost) +
                                 "</color><sprite index=0>, are you sure?";
        // Captures the id and text by value, not the pack, because entries of packs move or vanish
        // when the list is replaced or trimmed. The page is held as a Ref for the same reason.
        buy->onClick.AddListener([this, pageRef, id, text] {
            engine::GameObject* shown = pageRef.Get();
            // A click counts only while the card's page is visible.
            if (shown == nullptr || !shown->activeInHierarchy()) return;
            SetActive(verification.Get());
            if (verificationText) verificationText->SetText(text);
            if (engine::Button* confirm = verificationConfirm.Get()) {
                // All packs share this confirm button, so the listener of the pack chosen before
                // must go, or one click would buy both.
                confirm->onClick.RemoveAllListeners();
                confirm->onClick.AddListener([this, id] { ConfirmPack(id); });
            }
        });
    }
}

// Runs when the atlas has been sliced and completes the cards made before that. Cards that already
// have a picture are skipped, so it can run again.
void UIController::FillPackPictures() {
    const GameManager* gm = GameManager::instance;
    if (gm == nullptr) return;
    for (Pack& pack : packs) {
        engine::GameObject* card = pack.cardObject.Get();
        auto* view = card ? card->GetComponent<PackCardView>() : nullptr;
        if (view == nullptr || !view->picture || view->picture->sprite) continue;
        if (auto sprite = gm->BlockSprite(pack.logoTextureID)) {
            view->picture->sprite = sprite;
        } else {
            engine::Log::Infof("[Shop] Pack {} names no picture {}; skipped.", pack.id, pack.logoTextureID);
            engine::Destroy(card);
            // Emptied by hand because a destroyed object can linger as pending, and the erase
            // below goes by this Ref. Erasing waits until the loop is over, as it would invalidate
            // the iteration.
            pack.cardObject = nullptr;
        }
    }
    std::erase_if(packs, [](const Pack& p) { return !p.cardObject; });
}

void UIController::ConfirmPack(int packID) {
    // Sends just the id; the cost shown in the question does not go along.
    ClientSend::BuyPack(packID);
    SetActive(verification.Get(), false);
    ResetShopScroll();
}

// Both containers return to x = 0 and share the height of the categories, so switching between
// them does not shift the view up or down.
void UIController::ResetShopScroll() {
    engine::RectTransform* categories = engine::RectTransform::Of(shopCategoriesContainer.Get());
    const float y = categories ? categories->anchoredPosition().y : 0.0f;
    for (engine::GameObject* go : {shopCategoriesContainer.Get(), packsContainer.Get()}) {
        if (engine::RectTransform* rt = go ? engine::RectTransform::Of(go) : nullptr)
            rt->SetAnchoredPosition({0.0f, y});
    }
}

namespace {

void HidePages(const engine::Ref<engine::GameObject>& packsContainer) {
    engine::GameObject* packs = packsContainer.Get();
    if (packs == nullptr) return;
    for (int i = 0; i < packs->transform()->childCount(); ++i)
        packs->transform()->GetChild(i)->gameObject()->SetActive(false);
}

// The scroll area moves one content object, so this has to follow each switch between categories
// and packs; otherwise dragging would move the hidden one.
void ScrollOver(engine::ScrollRect* scroll, engine::GameObject* content) {
    if (scroll != nullptr) scroll->content = content ? engine::RectTransform::Of(content) : nullptr;
}

}  // namespace

void UIController::OpenShopCategory(int index) {
    engine::GameObject* page = ChildAt(packsContainer, index);
    // Tested before anything is hidden, so a category without a page leaves the shop as it is.
    if (page == nullptr) return;
    HidePages(packsContainer);
    ScrollOver(shopScroll.Get(), packsContainer.Get());
    SetActive(shopCategoriesContainer.Get(), false);
    // Sized to the cards on this page: three cards give 3 * 711.1096 + 200 = 2333.3288.
    SetWidth(packsContainer.Get(),
             static_cast<float>(PackCardCount(index)) * kPackCardWidth + kPackPageMargin);
    SetActive(page);
    SetActive(backButton.Get());
    if (backButton) {
        if (auto* back = backButton->GetComponent<engine::Button>()) {
            // Runs on each opening, so without this the back button would gain one more listener
            // per visit.
            back->onClick.RemoveAllListeners();
            back->onClick.AddListener([this] { BackToShopCategories(); });
        }
    }
    // Without this the page would open at the offset to which the categories or an earlier page
    // had been scrolled.
    ResetShopScroll();
}

void UIController::BackToShopCategories() {
    HidePages(packsContainer);
    ScrollOver(shopScroll.Get(), shopCategoriesContainer.Get());
    SetActive(shopCategoriesContainer.Get(), true);
    SetActive(backButton.Get(), false);
    ResetShopScroll();
}

void UIController::ShopCancelButton() {
    // A confirmation left open would buy from a page that is no longer shown.
    if (verification) verification->SetActive(false);
    SetActive(shopCategoriesContainer.Get(), true);
    HidePages(packsContainer);
    SetActive(backButton.Get(), false);
    ScrollOver(shopScroll.Get(), shopCategoriesContainer.Get());
    // Closes all menu pages and then opens the shop page again, now with its categories showing.
    for (const Object& page : scenes)
        if (page) page->SetActive(false);
    if (kShopScene < scenes.size()) SetActive(scenes[kShopScene].Get(), true);
}

void UIController::SetNews(const std::vector<News>& list) {
    for (const Object& card : newsCards)
        if (engine::GameObject* go = card.Get()) engine::Destroy(go);
    // Emptied before the loop because CreateNews takes the place of a card from the number of
    // entries.
    newsCards.clear();
    for (const News& n : list)
        CreateNews(n.title, n.imageURL, n.details);
}

void UIController::CreateNews(const std::string& title, const std::string& url, const std::string& details) {
    engine::GameObject* strip = newsContainer.Get();
    if (strip == nullptr || !news) return;
    // Cards destroyed elsewhere are dropped first, since the count below decides both the width
    // and the position.
    std::erase_if(newsCards, [](const Object& card) { return !card || card->IsPendingDestroy(); });
    const float before = static_cast<float>(newsCards.size());
    // For the second card, before is 1: the strip becomes 898.1102 + 150 = 1048.1102 wide and the
    // card goes to x = 75 + 898.1102 = 973.1102.
    SetWidth(strip, before * kNewsCardWidth + kNewsStripMargin);
    engine::GameObject* card = news(strip->transform());
    if (card == nullptr) return;
    newsCards.push_back(card);
    PlaceAt(card, kNewsStripMargin / 2 + before * kNewsCardWidth);
    auto* view = card->GetComponent<NewsCardView>();
    if (view == nullptr) return;
    // The download runs on its own, so title and details are set without waiting for the picture.
    StartRoutine(PlaceImageFromWeb(view->picture, url));
    if (view->title) view->title->SetText(title);
    if (engine::Button* more = view->details.Get()) {
        // News without details shows no button, and no listener is added for it.
        more->gameObject()->SetActive(!details.empty());
        more->onClick.RemoveAllListeners();
        if (!details.empty()) {
            more->onClick.AddListener(
                [this, details] { CreateDialog("Details", details, {"Ok"}, {0}, {{}}); });
        }
    }
}

// Both parameters are taken by value, since the routine goes on after the caller's url and view
// may be gone.
engine::Routine UIController::PlaceImageFromWeb(engine::Ref<engine::Image> image, std::string mediaUrl) {
    auto request = engine::WebRequest::GetTexture(mediaUrl);
    co_await request->SendWebRequest();
    const auto result = request->result();
    if (result == engine::WebRequest::Result::ConnectionError ||
        result == engine::WebRequest::Result::ProtocolError) {
        engine::Log::Info(request->error());
        co_return;
    }
    auto texture = request->texture();
    // A finished request can still hold data that is no picture, so the texture has its own test.
    if (!texture) {
        engine::Log::Info("A news picture could not be decoded: " + mediaUrl);
        co_return;
    }
    // The card may have been replaced while the picture was on its way.
    engine::Image* target = image.Get();
    if (target == nullptr) co_return;
    target->sprite = engine::Sprite::Create(texture);
    engine::Log::Infof("[News] Picture {}x{} from {}", texture->width(), texture->height(), mediaUrl);
}

namespace ClientHandle {

// A broken record is logged and skipped by itself, so the others still reach the shop. An empty
// text yields one empty piece that fails to parse, and SetPacks then gets an empty list and clears
// the shop.
void GetPackData(Packet& _packet) {
    const std::string list = _packet.ReadString();
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    std::vector<Pack> packs;
    for (const std::string& piece : SplitList(list)) {
        try {
            packs.push_back(Pack::FromJson(piece));
        } catch (const std::exception& e) {
            engine::Log::Infof("[Shop] {}; skipped.", e.what());
        }
    }
    ui->SetPacks(std::move(packs));
}

// Works as GetPackData does: each record stands or falls alone, and the entries that parse replace
// the whole strip in the order received.
void GetNews(Packet& _packet) {
    const std::string list = _packet.ReadString();
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    std::vector<News> entries;
    for (const std::string& piece : SplitList(list)) {
        try {
            entries.push_back(News::FromJson(piece));
        } catch (const std::exception& e) {
            engine::Log::Infof("[News] {}; skipped.", e.what());
        }
    }
    ui->SetNews(entries);
}

}  // namespace ClientHandle

}  // namespace tessera
