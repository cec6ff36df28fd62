// The shop page (categories, one page of pack cards per category, the
// confirmation box and the back button) and the news page with its strip of
// cards, and the two card templates.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/Shop.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// The categories the server's packs name by index.
constexpr const char* kCategories[] = {"Outfits", "Wings", "Supplies"};
// Runs parallel to kCategories: BuildShopPage reads both arrays with one index, so a new category
// needs an entry in each at the same place, and a higher bound in both of its loops.
constexpr const char* kCategoryHints[] = {"Premium clothes and sets", "Fly higher", "Blocks, keys and tools"};
constexpr Vector2 kViewSize{1160, 540};
constexpr Vector2 kPackCardSize{680, 500};
constexpr Vector2 kNewsCardSize{850, 860};
// The news cards are drawn at this scale so a few fit side by side.
constexpr float kNewsScale = 0.62f;

// A rectangle pinned at its parent's left edge (at `anchorY` of its height)
// with its own left edge on that point.
engine::RectTransform* LeftPinned(const std::string& name, engine::Transform* parent, Vector2 size,
                                  float anchorY) {
    engine::RectTransform* rt = engine::CreateUIRect(name, parent);
    // Both anchors are one point, so the size delta set below is the real size and does not follow
    // the parent's.
    rt->SetAnchors({0.0f, anchorY}, {0.0f, anchorY});
    // The pivot sits on the anchor, so a strip that is widened later grows to the right while its
    // left edge stays put.
    rt->SetPivot({0.0f, anchorY});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition({0, 0});
    return rt;
}

// Builds a blank card: the texts are empty and the picture has no sprite. PackCardView keeps the
// pointers through which a pack's data can be filled in.
engine::GameObject* MakePackCard(engine::Transform* parent) {
    engine::RectTransform* card = LeftPinned("Pack", parent, kPackCardSize, 0.5f);
    AddPanel(card->gameObject(), Style::kPanel);
    auto* view = card->gameObject()->AddComponent<PackCardView>();
    engine::RectTransform* frame = Place("Picture Frame", card->transform(), {0, -140}, {220, 220}, kTop);
    // Frame and picture are decoration and take no pointer hits, so a press there is left to what
    // lies behind them.
    AddPanel(frame->gameObject(), Style::kPanelInner)->raycastTarget = false;
    engine::RectTransform* picture = Place("Picture", frame->transform(), {0, 0}, {180, 180});
    view->picture = picture->gameObject()->AddComponent<engine::Image>();
    view->picture->preserveAspect = true;
    view->picture->raycastTarget = false;
    view->title = AddLabel(Place("Title", card->transform(), {0, -290}, {620, 56}, kTop)->gameObject(), "",
                           38, Style::kAccent, engine::TextAnchor::MiddleCenter, true);
    view->description =
        AddLabel(Place("Description", card->transform(), {0, -358}, {620, 76}, kTop)->gameObject(), "",
                 Style::kSmallSize, Style::kMuted);
    view->description->italic = true;
    // The label is left empty because it serves as the price text, picked up two lines below.
    engine::Button* buy = MakeButton("Buy", card->transform(), {0, 58}, {300, 72}, "", 0, 32, {0.5f, 0.0f});
    view->buy = buy;
    // Finds the text that MakeButton put on the button's Label child. It is the one text under the
    // button; a second one added before this line could be picked up instead.
    view->price = buy->gameObject()->GetComponentInChildren<engine::Text>(true);
    return card->gameObject();
}

// Laid out at full size; the strip's scale shrinks it. At 0.62 a card of 850 by 860 takes up 527
// by about 533, so three cards need 1581 of the 1760 wide view, gaps not counted.
engine::GameObject* MakeNewsCard(engine::Transform* parent) {
    engine::RectTransform* card = LeftPinned("News Card", parent, kNewsCardSize, 0.5f);
    AddPanel(card->gameObject(), Style::kPanelInner);
    auto* view = card->gameObject()->AddComponent<NewsCardView>();
    engine::RectTransform* frame = Place("Picture Frame", card->transform(), {0, -250}, {810, 456}, kTop);
    AddPanel(frame->gameObject(), Style::kPanel)->raycastTarget = false;
    // Six units of inset on each side leave 798 by 444 for the picture and let the frame show as a
    // border.
    engine::RectTransform* picture = Fill("Picture", frame->transform(), 6);
    view->picture = picture->gameObject()->AddComponent<engine::Image>();
    view->picture->raycastTarget = false;
    view->title = AddLabel(Place("Title", card->transform(), {0, -560}, {790, 90}, kTop)->gameObject(), "",
                           Style::kTitleSize, Style::kText, engine::TextAnchor::MiddleCenter, true);
    view->title->outlineWidth = 0.08f;
    engine::Button* details =
        MakeButton("Details", card->transform(), {0, 90}, {320, 90}, "Details", 2, 36, {0.5f, 0.0f});
    // Starts hidden; the pointer stored in the view is the handle for showing it on a card that
    // has details.
    details->gameObject()->SetActive(false);
    view->details = details;
    return card->gameObject();
}

}  // namespace

// The page opens on the categories: the pack pages, the back button and the confirmation box are
// all built here but switched off, and the controller receives pointers to show them.
void BuildShopPage(UIController& ui, engine::Transform* page) {
    // The listeners below keep this raw pointer, so the controller must outlive the buttons.
    UIController* controller = &ui;
    engine::RectTransform* shop = TitledPanel("Shop Panel", page, {0, -50}, {1240, 760}, "Shop");
    engine::RectTransform* coins = Place("Coins", shop->transform(), {-40, -44}, {300, 50}, {1.0f, 1.0f});
    // With the pivot on its right edge the box ends 40 units inside the panel, and the
    // right-aligned count grows to the left as it gets longer.
    coins->SetPivot({1.0f, 0.5f});
    ui.shopCoinLabel = AddLabel(coins->gameObject(), "<sprite index=0> 0", Style::kBodySize, Style::kAccent,
                                engine::TextAnchor::MiddleRight, true);

    engine::RectTransform* view = Place("Shop View", shop->transform(), {0, -390}, kViewSize, kTop);
    AddPanel(view->gameObject(), Style::kPanelInner);
    // Cuts off cards that scroll past the view's edges, which would otherwise draw over the rest
    // of the panel.
    view->gameObject()->AddComponent<engine::RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    ui.shopScroll = scroll;

    engine::RectTransform* categories = LeftPinned("Categories", view->transform(), kViewSize, 1.0f);
    for (int i = 0; i < 3; ++i) {
        // The buttons stand at x = 210, 580 and 950: a step of 370 less a width of 340 leaves gaps
        // of 30.
        engine::Button* b = MakeButton(kCategories[i], categories->transform(), {210.0f + 370.0f * i, -250},
                                       {340, 380}, kCategories[i], 2, 44, {0.0f, 1.0f});
        engine::RectTransform* hint = Place("Hint", b->transform(), {0, 60}, {300, 60}, {0.5f, 0.0f});
        AddLabel(hint->gameObject(), kCategoryHints[i], Style::kSmallSize, engine::Color(1, 1, 1, 0.85f));
    }
    ui.shopCategoriesContainer = categories->gameObject();
    // The scroll starts on the categories. The packs strip is a sibling in the same view, so it
    // has to become the content before it can be scrolled.
    scroll->content = categories;

    // The pages stretch with this strip, so its width sets theirs. The 200 is a starting value and
    // no measure of the content: one card is already 680 wide.
    engine::RectTransform* packs = LeftPinned("Packs", view->transform(), {200, kViewSize.y}, 1.0f);
    for (int i = 0; i < 3; ++i) {
        // Pages are added in the order of kCategories, so a page's position among the children
        // equals its category index.
        engine::RectTransform* p = Fill(std::string("Page ") + kCategories[i], packs->transform());
        p->gameObject()->SetActive(false);
    }
    ui.packsContainer = packs->gameObject();
    // Hands over the builder itself; no card exists until it is called with a parent.
    ui.pack = MakePackCard;

    engine::Button* back = MakeButton("Back", shop->transform(), {130, 62}, {180, 60}, "Back", 1,
                                      Style::kSmallSize, {0.0f, 0.0f});
    back->onClick.AddListener([controller] { controller->BackToShopCategories(); });
    back->gameObject()->SetActive(false);
    ui.backButton = back->gameObject();

    // Last, so it draws over the cards.
    engine::RectTransform* verification = Place("Verification", shop->transform(), {0, -40}, {780, 330});
    AddPanel(verification->gameObject(), Style::kPanelInner);
    engine::RectTransform* text = Place("Text", verification->transform(), {0, -110}, {700, 170}, kTop);
    ui.verificationText = AddLabel(text->gameObject(), "", Style::kBodySize, Style::kText);
    engine::Button* confirm = MakeButton("Confirm", verification->transform(), {-150, 62}, {250, 76}, "Buy",
                                         0, Style::kBodySize, {0.5f, 0.0f});
    // Unlike Cancel, this button gets no listener here; the controller is given the button itself.
    ui.verificationConfirm = confirm;
    engine::Button* cancel = MakeButton("Cancel", verification->transform(), {150, 62}, {250, 76}, "Cancel",
                                        1, Style::kBodySize, {0.5f, 0.0f});
    cancel->onClick.AddListener([controller] { controller->ShopCancelButton(); });
    verification->gameObject()->SetActive(false);
    ui.verification = verification->gameObject();
}

void BuildNewsPage(UIController& ui, engine::Transform* page) {
    engine::RectTransform* panel = TitledPanel("News Panel", page, {0, -50}, {1840, 760}, "News");
    engine::RectTransform* view = Place("News View", panel->transform(), {0, -420}, {1760, 640}, kTop);
    auto* scroll = view->gameObject()->AddComponent<engine::ScrollRect>();
    scroll->vertical = false;
    // The height is divided by the scale so that the strip fills the view once shrunk: 640 / 0.62
    // is about 1032, and 1032 times 0.62 is 640 again.
    engine::RectTransform* strip = LeftPinned("News", view->transform(), {150, 640 / kNewsScale}, 0.5f);
    // Scaling the strip scales the cards in it, and with the pivot at the left edge it shrinks
    // towards that edge.
    strip->transform()->SetLocalScale({kNewsScale, kNewsScale, 1.0f});
    scroll->content = strip;
    ui.newsContainer = strip->gameObject();
    ui.news = MakeNewsCard;
}

}  // namespace tessera::scene
