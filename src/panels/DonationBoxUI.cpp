/*
 * Opens a donation box panel for one tile, asks the server for that box's state and shows the view
 * that fits the answer. DonationBoxData decodes the packet and hands it to OnDataReceived, which
 * turns on the donor or the owner view. Item choice runs through the shared pickers, which get a
 * way to read isSelectingItem and a callback for the chosen id. Donating and claiming just send
 * messages; no item count is changed here. currentPosition ties requests and answers to one box.
 */
#include "panels/DonationBoxUI.h"

#include "engine/core/Log.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "panels/ContainerPanels.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "world/WorldFlow.h"

namespace tessera {

using ContainerPanels::Bind;
using ContainerPanels::SetShown;

void DonationBoxUI::Awake() {
    // The first panel to wake takes the static slot that DonationBoxData looks up; a later one
    // leaves it alone.
    if (instance == nullptr) instance = this;
    picker_ = ItemPickers::Join(
        ItemPickers::Panel::DonationBox,
        {[this] { return isSelectingItem; }, [this](int itemID) { OnItemSelected(itemID); }});
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::DonationBox, [this] { ClosePanel(); });
    opener_ = InputPanels::Register(kDonationBoxBlockID, [this](int tx, int ty) {
        OpenPanel({static_cast<float>(tx), static_cast<float>(ty)});
    });
}

void DonationBoxUI::Start() {
    SetShown(donationPanel, false);
    Bind(selectItemBoxButton, [this] { OnSelectItemBoxPressed(); });
    Bind(donateButton, [this] { OnDonatePressed(); });
    Bind(claimButton, [this] { OnClaimPressed(); });
    Bind(donatorCancelButton, [this] { ClosePanel(); });
    Bind(ownerCancelButton, [this] { ClosePanel(); });
}

void DonationBoxUI::OnDestroy() {
    // The handle from Register is the key for removal. Negative means nothing is registered, and
    // the reset below keeps a repeated call from removing it twice.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool DonationBoxUI::IsOpen() const {
    return ContainerPanels::IsShown(donationPanel);
}

// Neither view shows until the server says whose box it is.
void DonationBoxUI::OpenPanel(engine::Vector2 position) {
    // Set before the request leaves, because OnDataReceived drops a state whose tile differs from
    // this one.
    currentPosition = position;
    // -1 means no choice, so an item picked for an earlier box can't be donated to this one.
    selectedItemID = -1;
    PanelCommon::SetIcon(selectItemIcon, nullptr);
    PanelCommon::ClearInput(quantityInput);
    if (donationPanel.Get() == nullptr) {
        engine::Log::Warning("Donation panel not assigned.");
        return;
    }
    SetShown(donatorView, false);
    SetShown(ownerView, false);
    ContainerPanels::Show(donationPanel);
    ClientSend::DonationBoxRequest(position);
}

void DonationBoxUI::ClosePanel() {
    ContainerPanels::Hide(donationPanel);
    // A pick still pending ends with the panel, so the flag no longer reports a selection.
    isSelectingItem = false;
    selectedItemID = -1;
}

void DonationBoxUI::OnSelectItemBoxPressed() {
    isSelectingItem = true;
}

void DonationBoxUI::OnItemSelected(int itemID) {
    selectedItemID = itemID;
    PanelCommon::SetIcon(selectItemIcon, PanelCommon::ItemSprite(itemID));
    // One press of the item box allows one pick; changing the item needs another press.
    isSelectingItem = false;
}

void DonationBoxUI::OnDataReceived(engine::Vector2 position, const std::string& ownerName,
                                   const std::array<int, kSlots>& itemIDs,
                                   const std::array<int, kSlots>& quantities,
                                   const std::array<std::string, kSlots>& donorNames, bool isOwnerView) {
    // If the player opens (3, 4) and then (5, 4), a late state for (3, 4) is dropped here.
    if (!PanelCommon::SamePosition(position, currentPosition)) return;
    SetShown(donatorView, !isOwnerView);
    SetShown(ownerView, isOwnerView);
    if (!isOwnerView) return;
    for (size_t i = 0; i < kSlots; ++i) {
        // Item id 0 marks an empty slot. It is hidden, and its old icon and texts stay unseen
        // until the slot fills again.
        const bool full = itemIDs[i] != 0;
        SetShown(ownerSlots[i], full);
        if (!full) continue;
        PanelCommon::SetIcon(ownerSlotIcons[i], PanelCommon::ItemSprite(itemIDs[i]));
        PanelCommon::SetText(ownerSlotQuantities[i], "x" + std::to_string(quantities[i]));
        PanelCommon::SetText(ownerSlotDonors[i], "From: " + donorNames[i]);
    }
}

void DonationBoxUI::OnDonatePressed() {
    if (selectedItemID == -1) {
        PanelCommon::ShowError("Select an item first!");
        return;
    }
    // Empty text, "0", "-3" and "2.5" all give nothing and end in the error. Whether the player
    // holds that many is not checked here.
    const auto quantity = PanelCommon::ParsePositive(PanelCommon::InputText(quantityInput));
    if (!quantity) {
        PanelCommon::ShowError("Enter a valid quantity!");
        return;
    }
    ClientSend::DonationBoxDonate(currentPosition, selectedItemID, *quantity);
    // Closing resets selectedItemID, so it must follow the send that uses it.
    ClosePanel();
}

// The panel stays open; the server's next state shows what is left.
void DonationBoxUI::OnClaimPressed() {
    ClientSend::DonationBoxClaim(currentPosition);
}

namespace ClientHandle {

void DonationBoxData(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    const std::string owner = _packet.ReadString();
    std::array<int, DonationBoxUI::kSlots> ids{}, quantities{};
    std::array<std::string, DonationBoxUI::kSlots> donors;
    // Empty slots are read too, since the ownership flag comes after all five.
    for (size_t i = 0; i < ids.size(); ++i) {
        ids[i] = _packet.ReadInt();
        quantities[i] = _packet.ReadInt();
        donors[i] = _packet.ReadString();
    }
    const bool isOwner = _packet.ReadBool();
    if (DonationBoxUI* panel = DonationBoxUI::instance)
        panel->OnDataReceived(position, owner, ids, quantities, donors, isOwner);
}

}  // namespace ClientHandle

}  // namespace tessera
