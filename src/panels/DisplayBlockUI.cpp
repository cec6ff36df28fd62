/*
 * Runs the display block panel, whose single item box serves both the server's state and the
 * player's pick. Opening clears the box, remembers the tile and requests its data;
 * DisplayBlockData passes the answer to OnDataReceived, which fills the box. A pick replaces the
 * icon locally and is kept in selectedItemID until Display sends it.
 */
#include "panels/DisplayBlockUI.h"

#include "engine/core/Log.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "panels/ContainerPanels.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"

namespace tessera {

using ContainerPanels::Bind;

void DisplayBlockUI::Awake() {
    if (instance == nullptr) instance = this;
    // Picks are routed by isSelectingItem: the first callback reports it, the second receives the
    // item and ends the selection.
    picker_ = ItemPickers::Join(
        ItemPickers::Panel::DisplayBlock,
        {[this] { return isSelectingItem; }, [this](int itemID) { OnItemSelected(itemID); }});
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::DisplayBlock, [this] { ClosePanel(); });
    opener_ = InputPanels::Register(kDisplayBlockID, [this](int tx, int ty) {
        OpenPanel({static_cast<float>(tx), static_cast<float>(ty)});
    });
}

void DisplayBlockUI::Start() {
    // Hidden at once, without the closing animation that Hide would run through UIController.
    ContainerPanels::SetShown(displayPanel, false);
    Bind(selectItemBoxButton, [this] { OnSelectItemBoxPressed(); });
    Bind(displayButton, [this] { OnDisplayPressed(); });
    Bind(takeBackButton, [this] { OnTakeBackPressed(); });
    Bind(closeButton, [this] { ClosePanel(); });
}

void DisplayBlockUI::OnDestroy() {
    // The registered callback holds this, so it must not outlive the component; -1 marks that
    // there is nothing to remove.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool DisplayBlockUI::IsOpen() const {
    return ContainerPanels::IsShown(displayPanel);
}

void DisplayBlockUI::OpenPanel(engine::Vector2 position) {
    // Set ahead of the request so that the reply matches in OnDataReceived.
    currentPosition = position;
    selectedItemID = -1;
    // Clears what the previously opened block left in the box, which would otherwise stay visible
    // until the reply arrives.
    PanelCommon::SetIcon(selectItemBoxIcon, nullptr);
    PanelCommon::SetText(quantityText, "");
    if (displayPanel.Get() == nullptr) {
        engine::Log::Warning("Display panel not assigned.");
        return;
    }
    ContainerPanels::Show(displayPanel);
    ClientSend::DisplayBlockRequest(position);
}

void DisplayBlockUI::ClosePanel() {
    ContainerPanels::Hide(displayPanel);
    // Without this, the next inventory pick would still be claimed by the closed panel.
    isSelectingItem = false;
    selectedItemID = -1;
}

void DisplayBlockUI::OnSelectItemBoxPressed() {
    isSelectingItem = true;
}

void DisplayBlockUI::OnItemSelected(int itemID) {
    selectedItemID = itemID;
    PanelCommon::SetIcon(selectItemBoxIcon, PanelCommon::ItemSprite(itemID));
    isSelectingItem = false;
}

void DisplayBlockUI::OnDataReceived(engine::Vector2 position, int itemID, int quantity) {
    // Ignores data about any tile but the one last opened, as messages come for every display
    // block in the world.
    if (!PanelCommon::SamePosition(position, currentPosition)) return;
    // Item id 0 means the block displays nothing, so icon and text are both emptied; item 40 with
    // quantity 1 would show its sprite and "x1".
    if (itemID == 0) {
        PanelCommon::SetIcon(selectItemBoxIcon, nullptr);
        PanelCommon::SetText(quantityText, "");
        return;
    }
    PanelCommon::SetIcon(selectItemBoxIcon, PanelCommon::ItemSprite(itemID));
    PanelCommon::SetText(quantityText, "x" + std::to_string(quantity));
}

void DisplayBlockUI::OnDisplayPressed() {
    // Only a pick made since opening counts. An item that the server reported fills the box but
    // leaves selectedItemID at -1, so pressing Display then gives the error.
    if (selectedItemID == -1) {
        PanelCommon::ShowError("Select an item first!");
        return;
    }
    // One piece is offered per press, whatever amount the player holds.
    ClientSend::DisplayBlockSetItem(currentPosition, selectedItemID, 1);
}

void DisplayBlockUI::OnTakeBackPressed() {
    ClientSend::DisplayBlockTakeBack(currentPosition);
}

namespace ClientHandle {

// The three reads must follow the message layout, because each one starts where the last ended.
void DisplayBlockData(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    const int itemID = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    // The world's icon first: every player in the world gets this message,
    // most of them with no panel open.
    if (WorldManager* wm = WorldManager::instance) wm->SetDisplayIcon(position, itemID);
    if (DisplayBlockUI* panel = DisplayBlockUI::instance) panel->OnDataReceived(position, itemID, quantity);
}

}  // namespace ClientHandle

}  // namespace tessera
