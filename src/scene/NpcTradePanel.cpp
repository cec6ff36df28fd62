/*
 * Builds the trading panel and the cards listed in it. BuildNPCTradePanel creates the NPCTradeUI
 * component and hands it the list, the status line, the buttons' panel and a function that makes
 * cards. Each card carries an NPCTradeCardView whose fields point at its icons, amounts and
 * button, so the card can be filled without searching its children. Cards are created empty; the
 * list's layout group places them.
 */
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "panels/NPCTradeUI.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr float kCardWidth = 600.0f, kCardHeight = 150.0f, kIcon = 72.0f;

// An item icon in a rounded frame with its amount below, as the card shows
// a price or the result.
void MakeCardItem(const std::string& name, engine::Transform* card, float x, engine::Ref<engine::Image>& icon,
                  engine::Ref<engine::Text>& amount) {
    engine::RectTransform* box = Place(name, card, {x, -78}, {kIcon, kIcon}, kTop);
    AddPanel(box->gameObject(), Style::kPanel);
    engine::RectTransform* iconRect = Fill("Icon", box->transform(), kIcon * 0.12f);
    auto* image = iconRect->gameObject()->AddComponent<engine::Image>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    // Fully transparent while there is no sprite, since an image without one could show as a plain
    // square. Code that sets the icon has to raise the alpha too.
    image->color = engine::Color(1, 1, 1, 0);
    icon = image;
    engine::RectTransform* label = Place(name + " Amount", card, {x, -130}, {110, 32}, kTop);
    amount = AddLabel(label->gameObject(), "", Style::kSmallSize, Style::kAccent,
                      engine::TextAnchor::MiddleCenter, true);
}

void MakeSign(const std::string& name, engine::Transform* card, float x, const std::string& text) {
    engine::RectTransform* rt = Place(name, card, {x, -78}, {48, 60}, kTop);
    AddLabel(rt->gameObject(), text, Style::kBodySize, Style::kMuted, engine::TextAnchor::MiddleCenter, true);
}

// One recipe card: the result's name, the two prices and the result with
// their amounts, and the trade button; its canvas group greys the card out.
engine::GameObject* MakeTradeCard(engine::Transform* parent) {
    // Created without a position, because the layout group of the list sets it.
    engine::RectTransform* rt = engine::CreateUIRect("Trade Card", parent);
    rt->SetSizeDelta({kCardWidth, kCardHeight});
    AddPanel(rt->gameObject(), Style::kPanelInner);
    // The list controls its children's size and takes it from these preferred values, so they have
    // to match the card's real size.
    auto* element = rt->gameObject()->AddComponent<engine::LayoutElement>();
    element->preferredWidthValue = kCardWidth;
    element->preferredHeightValue = kCardHeight;
    auto* view = rt->gameObject()->AddComponent<NPCTradeCardView>();
    view->group = rt->gameObject()->AddComponent<engine::CanvasGroup>();
    engine::Transform* t = rt->transform();
    engine::RectTransform* name = Place("Name", t, {-60, -26}, {440, 40}, kTop);
    view->nameText = AddLabel(name->gameObject(), "", Style::kBodySize, Style::kText,
                              engine::TextAnchor::MiddleLeft, true);
    // The prices, signs and result stand 70 apart, from -240 to 40. The 72-unit boxes and 48-unit
    // signs leave 10 between neighbours, and the result ends at 76, clear of the button that
    // starts at 135.
    MakeCardItem("Price 1", t, -240, view->input1Icon, view->input1AmountText);
    MakeSign("Plus", t, -170, "+");
    MakeCardItem("Price 2", t, -100, view->input2Icon, view->input2AmountText);
    MakeSign("Arrow", t, -30, "\xE2\x86\x92");
    MakeCardItem("Result", t, 40, view->outputIcon, view->outputAmountText);
    view->tradeButton =
        MakeButton("Trade", t, {-90, 0}, {150, 64}, "Trade", 0, Style::kSmallSize, {1.0f, 0.5f});
    return rt->gameObject();
}

}  // namespace

void BuildNPCTradePanel(engine::Transform* hud) {
    engine::GameObject* root = engine::GameObject::Create("NPC Trade");
    // Kept inactive until the last line, so that NPCTradeUI becomes active only when its fields
    // are set. The root is separate from the panel, so hiding the panel does not switch the
    // component off.
    root->SetActive(false);
    auto* trader = root->AddComponent<NPCTradeUI>();

    engine::RectTransform* panel = TitledPanel("NPC Trade Panel", hud, {-330, 60}, {640, 740}, "NPC Trader");
    engine::Transform* t = panel->transform();
    // Three cards below the title line, the first one's top 104 under the panel's top.
    constexpr float kListHeight = 3 * kCardHeight + 2 * 12;
    // The list is 3 * 150 + 2 * 12 = 474 high and ends 578 below the panel's top. The status line
    // starts at 590, so a fourth card would run over it.
    engine::RectTransform* list =
        Place("Trades", t, {0, -104 - kListHeight / 2}, {kCardWidth, kListHeight}, kTop);
    auto* column = list->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->spacing = 12;
    column->childControlWidth = true;
    column->childControlHeight = true;
    // With fewer than three cards, each keeps its own height instead of being stretched to fill
    // the list.
    column->childForceExpandHeight = false;
    trader->tradeListContent = list->transform();
    trader->tradeCardTemplate = [](engine::Transform* parent) { return MakeTradeCard(parent); };

    engine::RectTransform* status = Place("Status", t, {0, 128}, {580, 44}, {0.5f, 0.0f});
    trader->statusText =
        AddLabel(status->gameObject(), "", Style::kSmallSize, Style::kText, engine::TextAnchor::MiddleCenter);
    trader->closeButton =
        MakeButton("Close", t, {0, 56}, {220, 64}, "Close", 1, Style::kSmallSize, {0.5f, 0.0f});
    trader->tradePanel = panel->gameObject();
    panel->gameObject()->AddComponent<EscapeClosable>();
    // Only the panel starts hidden; the root is switched on right after.
    panel->gameObject()->SetActive(false);
    root->SetActive(true);
}

}  // namespace tessera::scene
