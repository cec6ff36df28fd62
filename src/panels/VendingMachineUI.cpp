/*
 * Drives a vending machine panel with five views, of which the server's answers choose the listed,
 * earnings or empty one. OpenPanel stores the tile, shows a loading text and sends a request;
 * VendingMachineData unpacks the reply and OnDataReceived selects the view from the item, the
 * proceeds and whether the viewer is the owner. The add item and add stock views are opened
 * locally by buttons, and their confirm handlers check the input before sending. Requests go out
 * for currentPosition, and replies for another tile are dropped.
 */
#include "panels/VendingMachineUI.h"

#include <functional>

#include "engine/core/Log.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "ui/UIController.h"
#include "world/WorldFlow.h"

namespace tessera {
namespace {

using PanelCommon::SetText;

// For a Ref to a GameObject both overloads match equally well, and C++ then prefers this
// non-template one. A missing object is skipped.
void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (engine::GameObject* go = obj.Get()) go->SetActive(shown);
}

// Components are shown or hidden through the object they sit on, so anything else on that object
// goes with them.
template <typename T>
void SetShown(const engine::Ref<T>& component, bool shown) {
    if (T* c = component.Get()) c->gameObject()->SetActive(shown);
}

void Bind(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(fn));
}

// Only exactly 1 is singular, so zero reads "0 World Keys".
std::string Plural(int count) {
    return count == 1 ? "" : "s";
}

}  // namespace

void VendingMachineUI::Awake() {
    if (instance == nullptr) instance = this;
    // The picker polls isSelectingItem through the first lambda and delivers the clicked item
    // through the second, so the flag has to be true only while the item box waits for a choice.
    picker_ = ItemPickers::Join(
        ItemPickers::Panel::VendingMachine,
        {[this] { return isSelectingItem; }, [this](int itemID) { OnItemSelected(itemID); }});
    // Leaving a world and the lost-connection clean-up both run the closers;
    // a panel left open would keep answering for a tile of the old world.
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::VendingMachine, [this] { ClosePanel(); });
    // The opener supplies whole tile coordinates; they become floats because the panel and its
    // requests use a Vector2.
    opener_ = InputPanels::Register(kVendingMachineBlockID, [this](int tx, int ty) {
        OpenPanel({static_cast<float>(tx), static_cast<float>(ty)});
    });
}

void VendingMachineUI::Start() {
    SetShown(vendingPanel, false);
    Bind(addItemButton, [this] { OnAddItemPressed(); });
    Bind(selectItemBoxButton, [this] { OnSelectItemBoxPressed(); });
    Bind(acceptButton, [this] { OnAcceptPressed(); });
    Bind(actionButton, [this] { OnActionButtonPressed(); });
    Bind(claimButton, [this] { OnClaimPressed(); });
    Bind(openAddStockButton, [this] { OnOpenAddStockPressed(); });
    Bind(addStockConfirmButton, [this] { OnAddStockConfirmPressed(); });
    // The list holds addresses, so the loop binds the member Refs themselves without copying them.
    // All five views share the same close action.
    for (const auto* cancel : {&emptyCancelButton, &addItemCancelButton, &listedCancelButton,
                               &earningsCancelButton, &addStockCancelButton})
        Bind(*cancel, [this] { ClosePanel(); });
}

void VendingMachineUI::OnDestroy() {
    // The opener's lambda captures this, so it is removed before the component goes away. Setting
    // -1 afterwards marks that nothing is registered.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool VendingMachineUI::IsOpen() const {
    const engine::GameObject* panel = vendingPanel.Get();
    return panel != nullptr && panel->activeSelf();
}

// Views are compared by the object they point to. If the requested view is missing from the scene,
// nothing matches and the other views are all hidden.
void VendingMachineUI::ShowOnly(const engine::Ref<engine::GameObject>& view) {
    for (const auto* v : {&emptyView, &addItemView, &listedView, &earningsView, &addStockView})
        SetShown(*v, v->Get() != nullptr && v->Get() == view.Get());
}

void VendingMachineUI::OpenPanel(engine::Vector2 position) {
    // The tile is recorded before the request goes out, since OnDataReceived compares each reply
    // with it.
    currentPosition = position;
    engine::GameObject* panel = vendingPanel.Get();
    if (panel == nullptr) {
        engine::Log::Warning("Vending panel not assigned.");
        return;
    }
    panel->SetActive(true);
    ShowOnly(emptyView);
    SetText(emptyText, "Loading...");
    // Whether the viewer may add an item is known only from the answer, so the button stays hidden
    // while loading.
    SetShown(addItemButton, false);
    if (UIController* ui = UIController::instance) ui->SetActive(panel, true);
    ClientSend::VendingMachineRequest(position);
}

void VendingMachineUI::ClosePanel() {
    engine::GameObject* panel = vendingPanel.Get();
    if (panel != nullptr) panel->SetActive(false);
    // The selection state is reset even when the panel object is missing, so the picker stops
    // offering clicks to this panel.
    isSelectingItem = false;
    selectedItemID = -1;
    if (UIController* ui = UIController::instance; ui != nullptr && panel != nullptr)
        ui->SetActive(panel, false);
}

std::string VendingMachineUI::PriceText(int price, int unitsPerPurchase) {
    return "Price: " + std::to_string(price) + " World Key" + Plural(price) + " per " +
           std::to_string(unitsPerPurchase) + " item" + Plural(unitsPerPurchase);
}

std::string VendingMachineUI::ProceedsText(int lockedProceeds) {
    return "Earnings: " + std::to_string(lockedProceeds) + " World Key" + Plural(lockedProceeds);
}

void VendingMachineUI::OnDataReceived(engine::Vector2 position, const std::string& ownerName, int itemID,
                                      int quantity, int unitsPerPurchase, int price, int lockedProceeds,
                                      bool isOwner) {
    // An answer for a machine opened earlier must not replace the current one's views or its
    // isOwnerView.
    if (!PanelCommon::SamePosition(position, currentPosition)) return;
    isOwnerView = isOwner;
    // A listed item takes priority over earnings: an owner with stock and 3 keys of proceeds sees
    // the listed view with "Earnings: 3 World Keys". The dedicated earnings view appears only once
    // the item id is 0.
    if (itemID != 0) {
        ShowOnly(listedView);
        PanelCommon::SetIcon(listedItemIcon, PanelCommon::ItemSprite(itemID));
        // Kept because the add stock view is built later from a button press, when the item id of
        // this answer is no longer at hand.
        listedName_ = PanelCommon::ItemName(itemID);
        SetText(listedItemNameText, listedName_);
        SetText(listedCountText, "Count: " + std::to_string(quantity));
        SetText(listedPriceText, PriceText(price, unitsPerPurchase));
        // The label follows the same flag that OnActionButtonPressed tests, so the text and the
        // request agree.
        SetText(actionButtonText, isOwner ? "Take items" : "Buy");
        SetShown(openAddStockButton, isOwner);
        SetShown(listedProceedsText, isOwner);
        if (isOwner) SetText(listedProceedsText, ProceedsText(lockedProceeds));
        return;
    }
    // Reached only with nothing listed. An owner with proceeds of 3 gets the claim view; with 0
    // the code falls through to the empty view, where the owner sees the add button and a visitor
    // does not.
    if (isOwner && lockedProceeds > 0) {
        ShowOnly(earningsView);
        SetText(earningsText, "World Key Earnings: " + std::to_string(lockedProceeds));
        return;
    }
    ShowOnly(emptyView);
    SetText(emptyText, "No items for sale.");
    SetShown(addItemButton, isOwner);
}

void VendingMachineUI::OnAddItemPressed() {
    SetShown(emptyView, false);
    SetShown(listedView, false);
    SetShown(addItemView, true);
    // The form starts blank, and -1 makes OnAcceptPressed refuse until an item is picked again.
    selectedItemID = -1;
    PanelCommon::SetIcon(selectItemBoxIcon, nullptr);
    PanelCommon::ClearInput(countInput);
    PanelCommon::ClearInput(priceInput);
}

void VendingMachineUI::OnSelectItemBoxPressed() {
    isSelectingItem = true;
}

void VendingMachineUI::OnItemSelected(int itemID) {
    selectedItemID = itemID;
    PanelCommon::SetIcon(selectItemBoxIcon, PanelCommon::ItemSprite(itemID));
    // One press of the item box takes one inventory click; choosing a different item needs another
    // press.
    isSelectingItem = false;
}

// Checks run in the order item, count, price, and the first failure shows its message and stops,
// so at most one error appears per press. What was already entered stays in place, and the request
// is sent only when all three are present.
void VendingMachineUI::OnAcceptPressed() {
    if (selectedItemID == -1) {
        PanelCommon::ShowError("Select an item first!");
        return;
    }
    const auto count = PanelCommon::ParsePositive(PanelCommon::InputText(countInput));
    if (!count) {
        PanelCommon::ShowError("Enter a valid count!");
        return;
    }
    const auto price = PanelCommon::ParsePositive(PanelCommon::InputText(priceInput));
    if (!price) {
        PanelCommon::ShowError("Enter a valid price!");
        return;
    }
    ClientSend::VendingMachineSetItem(currentPosition, selectedItemID, *count, *price);
}

void VendingMachineUI::OnActionButtonPressed() {
    // isOwnerView comes from the last accepted answer. One button therefore serves both sides: the
    // owner collects, anyone else buys.
    if (isOwnerView)
        ClientSend::VendingMachineCollect(currentPosition);
    else
        ClientSend::VendingMachineBuy(currentPosition);
}

void VendingMachineUI::OnClaimPressed() {
    // Sends the same collect request as the owner's action button in the listed view.
    ClientSend::VendingMachineCollect(currentPosition);
}

void VendingMachineUI::OnOpenAddStockPressed() {
    SetShown(listedView, false);
    SetShown(addStockView, true);
    PanelCommon::ClearInput(addStockAmountInput);
    // The picture is copied from the listed view, which still holds the sprite set by the last
    // answer.
    if (const engine::Image* listed = listedItemIcon.Get())
        PanelCommon::SetIcon(addStockItemIcon, listed->sprite);
    std::string name = listedName_;
    // Strips the six characters of "Item: " wherever they occur, so "Item: Dirt" becomes "Add more
    // Dirt". Each pass shortens the name, so the loop ends. It works on a copy, which leaves
    // listedName_ intact for the next opening.
    for (size_t at = name.find("Item: "); at != std::string::npos; at = name.find("Item: "))
        name.erase(at, 6);
    SetText(addStockItemNameText, "Add more " + name);
}

void VendingMachineUI::OnAddStockConfirmPressed() {
    const auto amount = PanelCommon::ParsePositive(PanelCommon::InputText(addStockAmountInput));
    if (!amount) {
        PanelCommon::ShowError("Enter a valid amount!");
        return;
    }
    // Only the amount is sent; the tile identifies the machine, and the item is not named.
    ClientSend::VendingMachineAddStock(currentPosition, *amount);
}

namespace ClientHandle {

void VendingMachineData(Packet& _packet) {
    // Each field is read in its own statement, in packet order. Passing the reads straight as
    // arguments would leave their order to the compiler and could mix up the integers.
    const engine::Vector2 position = _packet.ReadVector2();
    const std::string owner = _packet.ReadString();
    const int itemID = _packet.ReadInt();
    const int quantity = _packet.ReadInt();
    const int units = _packet.ReadInt();
    const int price = _packet.ReadInt();
    const int proceeds = _packet.ReadInt();
    const bool isOwner = _packet.ReadBool();
    // With no panel alive the packet is still read in full and then discarded.
    if (VendingMachineUI* panel = VendingMachineUI::instance)
        panel->OnDataReceived(position, owner, itemID, quantity, units, price, proceeds, isOwner);
}

}  // namespace ClientHandle

}  // namespace tessera
