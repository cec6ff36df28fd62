/*
 * Builds a list of recipe rows in code and sends the pressed one to the server by its index.
 * OpenPanel shows the panel and calls BuildRows, which destroys the old rows and makes a new one
 * for each entry of the recipe table. Small helpers add the slots, signs and labels with fixed
 * layout sizes, while colors and button state follow whether the player can pay at that moment.
 * Rows are not updated in place: after a successful trade the whole list is rebuilt half a second
 * later.
 */
#include "panels/SeedStationUI.h"

#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "ui/UIController.h"
#include "world/WorldFlow.h"

namespace tessera {
namespace {

const engine::Color kArrowYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
const engine::Color kHalfBright{0.5f, 0.5f, 0.5f, 1.0f};

engine::LayoutElement* Sized(engine::GameObject* go, float width, float height) {
    // Minimum and preferred size get the same value, which leaves a layout group no range in which
    // to shrink the object.
    auto* e = go->AddComponent<engine::LayoutElement>();
    e->preferredWidthValue = width;
    e->minWidthValue = width;
    e->preferredHeightValue = height;
    e->minHeightValue = height;
    return e;
}

engine::Text* Label(engine::GameObject* go, const std::string& text, float size, engine::Color color,
                    engine::TextAnchor alignment) {
    auto* t = go->AddComponent<engine::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->alignment = alignment;
    // Text takes no pointer hits, so a label lying over a button does not catch the press meant
    // for it.
    t->raycastTarget = false;
    return t;
}

// An item slot: the icon over its amount, at half brightness when the
// player cannot afford the recipe.
void ItemSlot(engine::Transform* row, const std::string& name, int itemID, int amount, bool affordable) {
    engine::RectTransform* slot = engine::CreateUIRect(name, row);
    Sized(slot->gameObject(), 65, -1);
    auto* column = slot->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
    column->childAlignment = engine::TextAnchor::MiddleCenter;
    column->spacing = 2;
    // Without forced expansion the icon and amount keep the sizes set by Sized instead of sharing
    // out spare room.
    column->childForceExpandWidth = false;
    column->childForceExpandHeight = false;
    engine::RectTransform* iconRect = engine::CreateUIRect("Icon", slot->transform());
    Sized(iconRect->gameObject(), 50, 50);
    auto* icon = iconRect->gameObject()->AddComponent<engine::Image>();
    // A sprite that is not square is fitted into the 50 by 50 area without being distorted.
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    const GameManager* gm = GameManager::instance;
    // The id must be above 0 and inside the catalog: with 100 items, 99 is the last one accepted,
    // while 0 and 100 get no sprite.
    const bool known = itemID > 0 && gm != nullptr && static_cast<size_t>(itemID) < gm->items.size();
    icon->sprite = known ? PanelCommon::ItemSprite(itemID) : nullptr;
    // A known item can still lack a sprite. Alpha 0 hides the picture, but its place and the
    // amount below remain, so the rows still line up.
    if (!icon->sprite)
        icon->color = engine::Color(1, 1, 1, 0);
    else
        icon->color = affordable ? engine::Color::white() : kHalfBright;
    engine::RectTransform* amountRect = engine::CreateUIRect("Amount", slot->transform());
    Sized(amountRect->gameObject(), 65, 20);
    Label(amountRect->gameObject(), "x" + std::to_string(amount), 18, engine::Color::white(),
          engine::TextAnchor::MiddleCenter);
}

// Adds a sign between two slots. Its width is fixed, so the columns match from row to row whatever
// the text is.
void Glyph(engine::Transform* row, const std::string& name, const std::string& text, float size,
           engine::Color color, float width) {
    engine::RectTransform* rt = engine::CreateUIRect(name, row);
    Sized(rt->gameObject(), width, -1);
    Label(rt->gameObject(), text, size, color, engine::TextAnchor::MiddleCenter);
}

}  // namespace

void SeedStationUI::Awake() {
    if (instance == nullptr) instance = this;
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::SeedStation, [this] { ClosePanel(); });
    // Each station offers the same recipes, so the tile is not used.
    opener_ = InputPanels::Register(kSeedStationBlockID, [this](int, int) { OpenPanel(); });
}

void SeedStationUI::Start() {
    if (engine::GameObject* p = panel.Get()) p->SetActive(false);
    if (engine::Button* b = closeButton.Get()) b->onClick.AddListener([this] { ClosePanel(); });
}

void SeedStationUI::OnDestroy() {
    // The handle is negative when nothing is registered, and it is reset after removal so that it
    // can't be used twice.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool SeedStationUI::IsOpen() const {
    const engine::GameObject* p = panel.Get();
    return p != nullptr && p->activeSelf();
}

void SeedStationUI::OpenPanel() {
    engine::GameObject* p = panel.Get();
    // UIController does the showing when it exists; without it the panel is activated directly.
    if (UIController* ui = UIController::instance; ui != nullptr && p != nullptr)
        ui->SetActive(p, true);
    else if (p != nullptr)
        p->SetActive(true);
    PanelCommon::SetText(statusText, "");
    // Built on each opening, so colors and buttons match the items held now.
    BuildRows();
}

void SeedStationUI::ClosePanel() {
    engine::GameObject* p = panel.Get();
    // A missing or already hidden panel needs no work, and UIController is not called for it.
    if (p == nullptr || !p->activeSelf()) return;
    if (UIController* ui = UIController::instance)
        ui->SetActive(p, false);
    else
        p->SetActive(false);
}

void SeedStationUI::BuildRows() {
    // Old rows go first, even if content is missing and no new ones can be built.
    PanelCommon::DestroyAll(rows);
    if (content.Get() == nullptr) return;
    const auto trades = SeedStationData::trades;
    // Each row is stored in rows, which is how the next rebuild finds it to destroy it. The loop
    // index is also the recipe number sent to the server, so the rows must follow the table's
    // order.
    for (size_t i = 0; i < trades.size(); ++i)
        rows.emplace_back(BuildRow(static_cast<int>(i), trades[i], CanTrade(trades[i])));
}

// Assembles a row from left to right: name, first input, plus, second input, arrow, output, spacer
// and button. The order of creation is the order on screen, so moving a step here moves that part
// of the row.
engine::GameObject* SeedStationUI::BuildRow(int index, const SeedStationTrade& trade, bool affordable) {
    engine::RectTransform* row = engine::CreateUIRect("Row_" + std::to_string(index), content.Get());
    auto* background = row->gameObject()->AddComponent<engine::Image>();
    // Rows 0, 2 and 4 take the even color, rows 1, 3 and 5 the odd one.
    background->color = index % 2 == 0 ? RowColorEven : RowColorOdd;
    auto* height = row->gameObject()->AddComponent<engine::LayoutElement>();
    // The height is fixed at 110, while the flexible width lets the row spread across the list.
    height->preferredHeightValue = 110;
    height->minHeightValue = 110;
    height->flexibleWidthValue = 1;
    auto* line = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    line->childAlignment = engine::TextAnchor::MiddleLeft;
    line->spacing = 8;
    line->padding = {10, 10, 5, 5};
    line->childForceExpandWidth = false;
    line->childForceExpandHeight = false;
    engine::Transform* t = row->transform();

    engine::RectTransform* name = engine::CreateUIRect("Name", t);
    Sized(name->gameObject(), 160, -1);
    Label(name->gameObject(), trade.name, 22, engine::Color::white(), engine::TextAnchor::MiddleLeft);
    ItemSlot(t, "Input1", trade.input1ID, trade.input1Amount, affordable);
    Glyph(t, "Plus", "+", 40, engine::Color::white(), 40);
    ItemSlot(t, "Input2", trade.input2ID, trade.input2Amount, affordable);
    // These bytes are the UTF-8 form of the right arrow, U+2192. As escapes they do not depend on
    // the encoding of the source.
    Glyph(t, "Arrow", "\xE2\x86\x92", 28, kArrowYellow, 30);
    // The output is passed as affordable, so it stays bright even when the inputs are dimmed.
    ItemSlot(t, "Output", trade.outputID, trade.outputAmount, true);
    engine::RectTransform* spacer = engine::CreateUIRect("Spacer", t);
    // The spacer takes the room left over and so pushes the button to the right. The fixed parts
    // need 160 + 65 + 40 + 65 + 30 + 65 + 80 = 505, and seven gaps of 8 bring that to 561 before
    // padding.
    spacer->gameObject()->AddComponent<engine::LayoutElement>()->flexibleWidthValue = 1;

    engine::RectTransform* buttonRect = engine::CreateUIRect("Trade Button", t);
    Sized(buttonRect->gameObject(), 80, 64);
    auto* face = buttonRect->gameObject()->AddComponent<engine::Image>();
    face->color = affordable ? kTradeColor : kNotEnoughColor;
    auto* button = buttonRect->gameObject()->AddComponent<engine::Button>();
    // The listener is attached in either case; this flag is what blocks the press when the price
    // can't be paid.
    button->interactable = affordable;
    // The index is captured by value because the listener runs long after this function has
    // returned.
    button->onClick.AddListener([this, index] { OnTradePressed(index); });
    engine::RectTransform* labelRect = engine::CreateUIRect("Label", buttonRect->transform());
    // The label fills the button face, and its centered text stays in the middle at any button
    // size.
    labelRect->Stretch(0, 0, 0, 0);
    Label(labelRect->gameObject(), affordable ? "Trade" : "Not Enough", 20, engine::Color::white(),
          engine::TextAnchor::MiddleCenter);
    return row->gameObject();
}

void SeedStationUI::OnTradePressed(int index) {
    PanelCommon::SetText(statusText, "<color=yellow>Trading...</color>");
    // Just the index goes out; the status text above stands until the result replaces it.
    ClientSend::SeedStationTrade(index);
}

void SeedStationUI::OnTradeSuccess() {
    PanelCommon::SetText(statusText, "<color=green>Trade successful!</color>");
    // The counts the trade changed arrive after this answer.
    engine::Invoke(this, "BuildRows", 0.5, [this] { BuildRows(); });
}

void SeedStationUI::OnTradeFailed() {
    // The answer carries a flag and no reason, so this one text is shown for each failure.
    PanelCommon::SetText(statusText, "<color=red>Not enough items!</color>");
}

namespace ClientHandle {

void SeedStationTradeResult(Packet& _packet) {
    const bool success = _packet.ReadBool();
    SeedStationUI* ui = SeedStationUI::instance;
    // With no panel left to show it, the result is dropped.
    if (ui == nullptr) return;
    if (success)
        ui->OnTradeSuccess();
    else
        ui->OnTradeFailed();
}

}  // namespace ClientHandle

}  // namespace tessera
