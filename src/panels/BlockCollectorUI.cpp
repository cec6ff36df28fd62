/*
 * Drives the collector panel as a conversation with the server. Opening stores the tile and sends
 * a request; the reply comes back through ClientHandle::BlockCollectorData to OnDataReceived,
 * which picks the add or the info view. The buttons send requests for the stored tile and change
 * neither view themselves. Item picks arrive through ItemPickers while isSelectingItem is set, and
 * selectedItemID is -1 as long as nothing is chosen.
 */
#include "panels/BlockCollectorUI.h"

#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "panels/ContainerPanels.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"

namespace tessera {

using ContainerPanels::Bind;
using ContainerPanels::SetShown;

void BlockCollectorUI::Awake() {
    if (instance == nullptr) instance = this;
    // The first callback tells whether this panel is waiting for a pick, the second takes the
    // picked item.
    picker_ = ItemPickers::Join(
        ItemPickers::Panel::BlockCollector,
        {[this] { return isSelectingItem; }, [this](int itemID) { OnItemSelected(itemID); }});
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::BlockCollector, [this] { ClosePanel(); });
    opener_ = InputPanels::Register(kBlockCollectorBlockID, [this](int tx, int ty) {
        OpenPanel({static_cast<float>(tx), static_cast<float>(ty)});
    });
}

void BlockCollectorUI::Start() {
    // Switched off directly rather than through Hide, so no closing animation plays at startup.
    SetShown(collectorPanel, false);
    Bind(selectItemBoxButton, [this] { OnSelectItemBoxPressed(); });
    Bind(operateButton, [this] { OnOperatePressed(); });
    Bind(collectButton, [this] { OnCollectPressed(); });
    Bind(clearButton, [this] { OnClearPressed(); });
    Bind(addCancelButton, [this] { ClosePanel(); });
    Bind(infoCancelButton, [this] { ClosePanel(); });
}

void BlockCollectorUI::OnDestroy() {
    // -1 means no opener is registered. The callback captures this, so it has to be removed before
    // the component goes away.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool BlockCollectorUI::IsOpen() const {
    return ContainerPanels::IsShown(collectorPanel);
}

std::string BlockCollectorUI::QuantityText(int quantity) {
    return std::to_string(quantity) + "/" + std::to_string(MaxCapacity);
}

// Neither view shows until the server says whether the collector works.
void BlockCollectorUI::OpenPanel(engine::Vector2 position) {
    // Stored before the request goes out, because OnDataReceived drops any reply whose tile
    // differs from it.
    currentPosition = position;
    selectedItemID = -1;
    PanelCommon::SetIcon(selectItemIcon, nullptr);
    if (collectorPanel.Get() == nullptr) {
        engine::Log::Warning("Collector panel not assigned.");
        return;
    }
    SetShown(addView, false);
    SetShown(infoView, false);
    ContainerPanels::Show(collectorPanel);
    ClientSend::BlockCollectorRequest(position);
}

void BlockCollectorUI::ClosePanel() {
    ContainerPanels::Hide(collectorPanel);
    // Ends a pick still in progress, so an item chosen later is not taken for a closed panel.
    isSelectingItem = false;
    selectedItemID = -1;
}

void BlockCollectorUI::OnSelectItemBoxPressed() {
    isSelectingItem = true;
}

// A refused pick leaves the box and the earlier choice as they were.
void BlockCollectorUI::OnItemSelected(int itemID) {
    isSelectingItem = false;
    const GameManager* gm = GameManager::instance;
    // HasItem has to come before the lookup, since itemID is used directly as the index into
    // items.
    if (gm == nullptr || !gm->HasItem(itemID) ||
        gm->items[static_cast<size_t>(itemID)].typeID != kBlockType) {
        PanelCommon::ShowError("You can only collect blocks or seeds!");
        return;
    }
    selectedItemID = itemID;
    PanelCommon::SetIcon(selectItemIcon, PanelCommon::ItemSprite(itemID));
}

void BlockCollectorUI::OnDataReceived(engine::Vector2 position, int itemID, int quantity) {
    // Data for other collectors arrives here too; with the panel opened on tile (12, 5), a message
    // for (13, 5) changes nothing.
    if (!PanelCommon::SamePosition(position, currentPosition)) return;
    // Item id 0 marks an idle collector, which gets the add view. Any other id gets the info view,
    // where a quantity of 250 reads "250/10000".
    if (itemID == 0) {
        SetShown(infoView, false);
        SetShown(addView, true);
        return;
    }
    SetShown(addView, false);
    SetShown(infoView, true);
    PanelCommon::SetIcon(infoIcon, PanelCommon::ItemSprite(itemID));
    PanelCommon::SetText(infoQuantityText, QuantityText(quantity));
}

void BlockCollectorUI::OnOperatePressed() {
    if (selectedItemID == -1) {
        PanelCommon::ShowError("Select a block or seed first!");
        return;
    }
    // The add view stays up until the server's data message for this tile brings a nonzero item.
    ClientSend::BlockCollectorSetItem(currentPosition, selectedItemID);
}

void BlockCollectorUI::OnCollectPressed() {
    ClientSend::BlockCollectorCollect(currentPosition);
}

void BlockCollectorUI::OnClearPressed() {
    ClientSend::BlockCollectorClear(currentPosition);
}

namespace ClientHandle {

// The reads advance through the packet, so they must keep the order of the message: tile, item id,
// quantity.
void BlockCollectorData(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    const int itemID = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    // The world's icon first: every player in the world gets this message.
    if (WorldManager* wm = WorldManager::instance) wm->SetBlockCollectorIcon(position, itemID);
    if (BlockCollectorUI* panel = BlockCollectorUI::instance)
        panel->OnDataReceived(position, itemID, quantity);
}

}  // namespace ClientHandle

}  // namespace tessera
