/*
 * Connects one storage box's slots to the server. Opening sends a request for the tile, and
 * StorageBoxData unpacks the reply for OnDataReceived, which stores the contents and redraws the
 * slots. The add and retrieve buttons only set a mode; the following inventory click or slot click
 * sends the request and ends that mode. The two flags are kept mutually exclusive, and the slot
 * contents change only when a matching reply comes in.
 */
#include "panels/StorageBoxUI.h"

#include "engine/core/Log.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "panels/ContainerPanels.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "world/WorldFlow.h"

namespace tessera {

using ContainerPanels::Bind;

void StorageBoxUI::Awake() {
    // The first component to wake becomes the instance that packets are delivered to; OnDestroy
    // clears it only if it is still this one.
    if (instance == nullptr) instance = this;
    picker_ = ItemPickers::Join(
        ItemPickers::Panel::StorageBox,
        {[this] { return isAddingItem; }, [this](int itemID) { OnItemSelectedFromInventory(itemID); }});
    // Leaving a world and the lost-connection clean-up both run the closers;
    // a box left in add mode would keep taking inventory clicks.
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::StorageBox, [this] { ClosePanel(); });
    opener_ = InputPanels::Register(kStorageBoxBlockID, [this](int tx, int ty) {
        OpenPanel({static_cast<float>(tx), static_cast<float>(ty)});
    });
}

void StorageBoxUI::Start() {
    ContainerPanels::SetShown(storagePanel, false);
    Bind(addItemButton, [this] { OnAddItemPressed(); });
    Bind(retrieveButton, [this] { OnRetrievePressed(); });
    Bind(closeButton, [this] { ClosePanel(); });
    // The index is captured by value: the listeners run long after the loop variable is gone.
    for (int i = 0; i < kSlots; ++i)
        Bind(slotButtons[static_cast<size_t>(i)], [this, i] { OnSlotPressed(i); });
}

void StorageBoxUI::OnDestroy() {
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool StorageBoxUI::IsOpen() const {
    return ContainerPanels::IsShown(storagePanel);
}

// The total is written out here apart from kSlots, so a change to the slot count has to touch
// both.
std::string StorageBoxUI::CountText(int filledSlots) {
    return "Items in the storage box (" + std::to_string(filledSlots) + "/5)";
}

// The slots keep showing the last box's contents until the answer replaces them.
void StorageBoxUI::OpenPanel(engine::Vector2 position) {
    currentPosition = position;
    // Both modes are cleared before the panel check, so a mode left from another box can't act on
    // the new tile.
    isAddingItem = false;
    isRetrieving = false;
    if (storagePanel.Get() == nullptr) {
        engine::Log::Warning("Storage panel not assigned.");
        return;
    }
    ContainerPanels::Show(storagePanel);
    ClientSend::StorageBoxRequest(position);
}

void StorageBoxUI::ClosePanel() {
    ContainerPanels::Hide(storagePanel);
    isAddingItem = false;
    isRetrieving = false;
}

void StorageBoxUI::OnDataReceived(engine::Vector2 position, const std::string& ownerName,
                                  const std::array<int, kSlots>& itemIDs,
                                  const std::array<int, kSlots>& quantities) {
    // Only the box opened last may fill the slots. With tile (8, 4) open, a delayed answer for (3,
    // 4) is ignored.
    if (!PanelCommon::SamePosition(position, currentPosition)) return;
    currentItemIDs = itemIDs;
    currentQuantities = quantities;
    int filled = 0;
    // Empty slots are redrawn too, which wipes what an earlier box left there. Ids {12, 0, 7, 0,
    // 0} fill slots 0 and 2, blank the rest and give "(2/5)".
    for (size_t i = 0; i < kSlots; ++i) {
        const bool full = itemIDs[i] != 0;
        if (full) ++filled;
        PanelCommon::SetIcon(slotIcons[i], full ? PanelCommon::ItemSprite(itemIDs[i]) : nullptr);
        PanelCommon::SetText(slotQuantities[i], full ? std::to_string(quantities[i]) : std::string());
    }
    PanelCommon::SetText(countText, CountText(filled));
}

void StorageBoxUI::OnAddItemPressed() {
    isAddingItem = true;
    // Turning the other mode off keeps a single click from having two meanings.
    isRetrieving = false;
}

void StorageBoxUI::OnRetrievePressed() {
    isRetrieving = true;
    isAddingItem = false;
}

void StorageBoxUI::OnItemSelectedFromInventory(int itemID) {
    // One press of the add button covers one item: the mode ends here, and a further item needs
    // another press. No quantity is sent.
    isAddingItem = false;
    ClientSend::StorageBoxAddItem(currentPosition, itemID);
}

// An empty slot keeps the retrieve mode, so the player can still pick a full one.
void StorageBoxUI::OnSlotPressed(int slot) {
    // The range tests come before the lookup, because short-circuiting is what keeps a bad index
    // away from currentItemIDs. Emptiness is judged by the last answer received.
    if (!isRetrieving || slot < 0 || slot >= kSlots || currentItemIDs[static_cast<size_t>(slot)] == 0) return;
    isRetrieving = false;
    ClientSend::StorageBoxRetrieveItem(currentPosition, slot);
}

namespace ClientHandle {

void StorageBoxData(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    // The string sits between the tile and the slots, so it must be read for the item pairs to
    // line up.
    const std::string owner = _packet.ReadString();
    std::array<int, StorageBoxUI::kSlots> ids{}, quantities{};
    // Id and quantity alternate for each slot; they are not two separate runs of five.
    for (size_t i = 0; i < ids.size(); ++i) {
        ids[i] = _packet.ReadInt();
        quantities[i] = _packet.ReadInt();
    }
    if (StorageBoxUI* panel = StorageBoxUI::instance) panel->OnDataReceived(position, owner, ids, quantities);
}

}  // namespace ClientHandle

}  // namespace tessera
