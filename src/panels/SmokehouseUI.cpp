/*
 * Runs the smokehouse panel from a block use to the server's answer. Awake hooks the panel into
 * the inventory picker, the world closers and the block openers; Start wires the buttons.
 * OpenPanel records the tile and sends a request, and SmokehouseData passes the reply to
 * OnDataReceived, which picks the add or cooking view. Fish selection and adding both work on
 * currentPosition, so that tile ties every request and reply together.
 */
#include "panels/SmokehouseUI.h"

#include <fmt/format.h>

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

void SmokehouseUI::Awake() {
    if (instance == nullptr) instance = this;
    // The picker asks the first lambda whether a fish is being chosen and hands the clicked item
    // to the second, so isSelectingFish alone decides whether inventory clicks land here.
    picker_ = ItemPickers::Join(
        ItemPickers::Panel::Smokehouse,
        {[this] { return isSelectingFish; }, [this](int itemID) { OnFishSelected(itemID); }});
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::Smokehouse, [this] { ClosePanel(); });
    opener_ = InputPanels::Register(kSmokehouseBlockID, [this](int tx, int ty) {
        OpenPanel({static_cast<float>(tx), static_cast<float>(ty)});
    });
}

void SmokehouseUI::Start() {
    SetShown(smokehousePanel, false);
    Bind(selectFishBoxButton, [this] { OnSelectFishBoxPressed(); });
    Bind(addItemButton, [this] { OnAddItemPressed(); });
    Bind(addFishCancelButton, [this] { ClosePanel(); });
    Bind(cookingOkayButton, [this] { ClosePanel(); });
}

void SmokehouseUI::OnDestroy() {
    // Registration ids are zero or above and -1 means none. The opener captures this, so it has to
    // be gone before the component is.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool SmokehouseUI::IsOpen() const {
    return ContainerPanels::IsShown(smokehousePanel);
}

// The remainder after whole hours gives the minutes: 3725 seconds is 1h, 125 left over is 2m, and
// 3725 % 60 is 5s. Hours are not wrapped into days, so 90000 reads 25h 0m 0s.
std::string SmokehouseUI::CookingText(int64_t remainingSeconds) {
    return fmt::format("Your fish preparation is still in progress,\nplease come back in {0}h {1}m {2}s.",
                       remainingSeconds / 3600, (remainingSeconds % 3600) / 60, remainingSeconds % 60);
}

void SmokehouseUI::OpenPanel(engine::Vector2 position) {
    currentPosition = position;
    if (smokehousePanel.Get() == nullptr) {
        engine::Log::Warning("Smokehouse panel not assigned.");
        return;
    }
    // The add view stands in until the answer arrives; a busy smokehouse switches to the cooking
    // view then.
    SetShown(addFishView, true);
    SetShown(cookingView, false);
    selectedFishID = -1;
    PanelCommon::SetIcon(selectFishBoxIcon, nullptr);
    PanelCommon::ClearInput(quantityInput);
    ContainerPanels::Show(smokehousePanel);
    ClientSend::SmokehouseRequest(position);
}

void SmokehouseUI::ClosePanel() {
    ContainerPanels::Hide(smokehousePanel);
    // Ending the selection here stops the closed panel from claiming the next inventory click.
    isSelectingFish = false;
    selectedFishID = -1;
}

void SmokehouseUI::OnSelectFishBoxPressed() {
    isSelectingFish = true;
}

void SmokehouseUI::OnFishSelected(int itemID) {
    selectedFishID = itemID;
    PanelCommon::SetIcon(selectFishBoxIcon, PanelCommon::ItemSprite(itemID));
    isSelectingFish = false;
}

void SmokehouseUI::OnDataReceived(engine::Vector2 position, int itemID, int quantity,
                                  int64_t remainingSeconds) {
    // A late answer for a tile used earlier is dropped, so it can't overwrite the smokehouse now
    // on screen.
    if (!PanelCommon::SamePosition(position, currentPosition)) return;
    // Item 0 means idle. Exactly one of the two views is chosen from the same test.
    SetShown(addFishView, itemID == 0);
    SetShown(cookingView, itemID != 0);
    if (itemID != 0) PanelCommon::SetText(cookingText, CookingText(remainingSeconds));
}

// Without a fish the button does nothing; the panel stays open either way.
void SmokehouseUI::OnAddItemPressed() {
    if (selectedFishID == -1) return;
    const auto quantity = PanelCommon::ParsePositive(PanelCommon::InputText(quantityInput));
    // The chosen fish survives a bad quantity, so the player only has to correct the number.
    if (!quantity) {
        PanelCommon::ShowError("Enter a valid quantity!");
        return;
    }
    ClientSend::SmokehouseAddItem(currentPosition, selectedFishID, *quantity);
}

namespace ClientHandle {

void SmokehouseData(Packet& _packet) {
    // Reads go into locals one by one because C++ leaves the evaluation order of function
    // arguments open, and the fields must be taken in packet order.
    const engine::Vector2 position = _packet.ReadVector2();
    const int itemID = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    const int64_t remaining = _packet.ReadLong();
    if (SmokehouseUI* panel = SmokehouseUI::instance)
        panel->OnDataReceived(position, itemID, quantity, remaining);
}

}  // namespace ClientHandle

}  // namespace tessera
