#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "protocol/Packet.h"

namespace tessera {

// The panel of one vending machine at a time. It asks the server for the
// machine at the used tile and shows one of its views from each answer for
// that tile; every button is a request, and nothing changes on screen until
// the server's next answer. Main thread.
class VendingMachineUI : public engine::Component {
public:
    static inline VendingMachineUI* instance = nullptr;

    // The block whose wrench press opens the panel.
    static constexpr int kVendingMachineBlockID = 555;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> vendingPanel;
    engine::Ref<engine::GameObject> emptyView, addItemView, listedView, earningsView, addStockView;
    // empty view
    engine::Ref<engine::Text> emptyText;
    engine::Ref<engine::Button> addItemButton, emptyCancelButton;
    // add item view
    engine::Ref<engine::Button> selectItemBoxButton;
    engine::Ref<engine::Image> selectItemBoxIcon;
    engine::Ref<engine::InputField> countInput, priceInput;
    engine::Ref<engine::Button> acceptButton, addItemCancelButton;
    // listed view
    engine::Ref<engine::Image> listedItemIcon;
    engine::Ref<engine::Text> listedItemNameText, listedCountText, listedPriceText, listedProceedsText;
    engine::Ref<engine::Button> actionButton;
    engine::Ref<engine::Text> actionButtonText;
    engine::Ref<engine::Button> openAddStockButton, listedCancelButton;
    // earnings view
    engine::Ref<engine::Text> earningsText;
    engine::Ref<engine::Button> claimButton, earningsCancelButton;
    // add stock view
    engine::Ref<engine::Image> addStockItemIcon;
    engine::Ref<engine::Text> addStockItemNameText;
    engine::Ref<engine::InputField> addStockAmountInput;
    engine::Ref<engine::Button> addStockConfirmButton, addStockCancelButton;

    engine::Vector2 currentPosition;
    bool isOwnerView = false;
    int selectedItemID = -1;
    bool isSelectingItem = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel(engine::Vector2 position);
    void ClosePanel();
    void OnItemSelected(int itemID);
    void OnDataReceived(engine::Vector2 position, const std::string& ownerName, int itemID, int quantity,
                        int unitsPerPurchase, int price, int lockedProceeds, bool isOwner);

    void OnAddItemPressed();
    void OnSelectItemBoxPressed();
    void OnAcceptPressed();
    void OnActionButtonPressed();
    void OnClaimPressed();
    void OnOpenAddStockPressed();
    void OnAddStockConfirmPressed();

    bool IsOpen() const;

    // "Price: 2 World Keys per 5 items".
    static std::string PriceText(int price, int unitsPerPurchase);
    // "Earnings: 1 World Key".
    static std::string ProceedsText(int lockedProceeds);

private:
    void ShowOnly(const engine::Ref<engine::GameObject>& view);

    engine::Connection picker_, closer_;
    int opener_ = -1;
    // The listed item's name, for the add stock view.
    std::string listedName_;
};

namespace ClientHandle {
// vendingMachineData: Vector2 tile, string owner, int item id, int quantity,
// int units per purchase, int price, int locked proceeds, bool viewer is owner.
void VendingMachineData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
