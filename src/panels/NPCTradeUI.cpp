/*
 * Shows a fixed list of recipes as cards and sends the pressed one to the server by its index.
 * RefreshTradeList rebuilds the cards from the recipe table and the player's item counts, so what
 * a card says about affordability is as fresh as the last rebuild. The answer arrives in
 * NPCTradeResult, which sets the status text and, after a success, leads to another rebuild. The
 * price check sits in free functions that need no panel.
 */
#include "panels/NPCTradeUI.h"

#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "inventory/InventoryManager.h"
#include "net/ClientSend.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "world/WorldFlow.h"

namespace tessera {

int HeldForTrade(int itemID) {
    // A missing inventory counts as holding nothing, so recipes with a positive price show as
    // unaffordable instead of failing.
    const InventoryManager* inv = InventoryManager::instance;
    if (inv == nullptr) return 0;
    const GameItem* item = inv->uiInventory.Find(itemID);
    return item != nullptr ? item->quantity : 0;
}

bool CanAffordTrade(const TradeRecipe& trade) {
    // Both prices must be met: for a recipe asking 5 and 3, holding 5 and 2 is not enough. A price
    // of 0 is met even without an entry for its item.
    return HeldForTrade(trade.input1ID) >= trade.input1Amount &&
           HeldForTrade(trade.input2ID) >= trade.input2Amount;
}

void NPCTradeUI::Awake() {
    if (instance == nullptr) instance = this;
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::NPCTrade, [this] { ClosePanel(); });
    // The tile is ignored, because the recipes are the same at each trader and the trade request
    // carries no position.
    opener_ = InputPanels::Register(kNPCTraderBlockID, [this](int, int) { OpenPanel(); });
}

void NPCTradeUI::Start() {
    if (engine::GameObject* panel = tradePanel.Get()) panel->SetActive(false);
    if (engine::Button* b = closeButton.Get()) b->onClick.AddListener([this] { ClosePanel(); });
}

void NPCTradeUI::OnDestroy() {
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool NPCTradeUI::IsOpen() const {
    const engine::GameObject* panel = tradePanel.Get();
    return panel != nullptr && panel->activeSelf();
}

void NPCTradeUI::OpenPanel() {
    if (engine::GameObject* panel = tradePanel.Get()) panel->SetActive(true);
    PanelCommon::SetText(statusText, "");
    // Item counts may have changed while the panel was hidden, so the cards are rebuilt on each
    // opening.
    RefreshTradeList();
}

void NPCTradeUI::ClosePanel() {
    if (engine::GameObject* panel = tradePanel.Get()) panel->SetActive(false);
    selectedTradeIndex = -1;
}

void NPCTradeUI::RefreshTradeList() {
    // Hidden at once, the old cards take no place in the layout below.
    PanelCommon::DestroyAll(spawnedCards);
    engine::Transform* content = tradeListContent.Get();
    // Calling an empty std::function would throw, so a missing template ends the work here, with
    // the old cards already removed.
    if (content == nullptr || !tradeCardTemplate) return;
    const auto trades = ClientNPCData::trades;
    for (size_t i = 0; i < trades.size(); ++i) {
        const ClientNPCTrade& trade = trades[i];
        engine::GameObject* card = tradeCardTemplate(content);
        if (card == nullptr) continue;
        // Recorded before the view is checked, so a card without its view component is still
        // destroyed by the next rebuild.
        spawnedCards.emplace_back(card);
        auto* view = card->GetComponent<NPCTradeCardView>();
        if (view == nullptr) continue;
        const bool affordable = CanTrade(trade);
        PanelCommon::SetText(view->nameText, trade.name);
        PanelCommon::SetIcon(view->input1Icon, PanelCommon::ItemSprite(trade.input1ID));
        PanelCommon::SetText(view->input1AmountText, "x" + std::to_string(trade.input1Amount));
        PanelCommon::SetIcon(view->input2Icon, PanelCommon::ItemSprite(trade.input2ID));
        PanelCommon::SetText(view->input2AmountText, "x" + std::to_string(trade.input2Amount));
        PanelCommon::SetIcon(view->outputIcon, PanelCommon::ItemSprite(trade.outputID));
        PanelCommon::SetText(view->outputAmountText, "x" + std::to_string(trade.outputAmount));
        if (engine::Button* b = view->tradeButton.Get()) {
            // This is a snapshot: the button does not follow the inventory until the cards are
            // rebuilt.
            b->interactable = affordable;
            // The listener keeps its own copy of the recipe's place in the table, which is the
            // value sent to the server. Sorting or filtering the cards must not change it.
            const int index = static_cast<int>(i);
            b->onClick.AddListener([this, index] { OnTradePressed(index); });
        }
        if (engine::CanvasGroup* group = view->group.Get()) group->alpha = affordable ? 1.0f : 0.5f;
    }
    // Lays the new cards out now instead of waiting for the next layout pass.
    if (auto* rt = engine::RectTransform::Of(content->gameObject()))
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void NPCTradeUI::OnTradePressed(int index) {
    selectedTradeIndex = index;
    // This text stays until the server answers or the panel is opened again.
    PanelCommon::SetText(statusText, "<color=yellow>Processing trade...</color>");
    ClientSend::NPCTrade(index);
}

void NPCTradeUI::OnTradeSuccess() {
    PanelCommon::SetText(statusText, "<color=green>Trade successful!</color>");
    // The counts the trade changed arrive as their own messages after this
    // answer; the cards are rebuilt once they are in.
    engine::Invoke(this, "RefreshTradeList", 0.5, [this] { RefreshTradeList(); });
}

void NPCTradeUI::OnTradeFailed() {
    // The cards stay as they are; just a success schedules a rebuild.
    PanelCommon::SetText(statusText, "<color=red>Trade failed!</color>");
}

namespace ClientHandle {

void NPCTradeResult(Packet& _packet) {
    const bool success = _packet.ReadBool();
    // Both values are read to move past them and then dropped; the flag alone decides the outcome.
    _packet.ReadInt();
    _packet.ReadInt();
    NPCTradeUI* ui = NPCTradeUI::instance;
    // An answer that comes after the panel is destroyed is dropped.
    if (ui == nullptr) return;
    if (success)
        ui->OnTradeSuccess();
    else
        ui->OnTradeFailed();
}

}  // namespace ClientHandle

}  // namespace tessera
