#pragma once

#include <array>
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

// The panel of one donation box at a time. A visitor picks an item and a
// quantity and gives it; the owner sees up to five gifts with their donors
// and claims them. Which view shows is the server's word on ownership.
// Main thread.
class DonationBoxUI : public engine::Component {
public:
    static inline DonationBoxUI* instance = nullptr;

    static constexpr int kDonationBoxBlockID = 567;
    static constexpr int kSlots = 5;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> donationPanel;
    // donor view
    engine::Ref<engine::GameObject> donatorView;
    engine::Ref<engine::Button> selectItemBoxButton;
    engine::Ref<engine::Image> selectItemIcon;
    engine::Ref<engine::InputField> quantityInput;
    engine::Ref<engine::Button> donateButton, donatorCancelButton;
    // owner view
    engine::Ref<engine::GameObject> ownerView;
    std::array<engine::Ref<engine::GameObject>, kSlots> ownerSlots;
    std::array<engine::Ref<engine::Image>, kSlots> ownerSlotIcons;
    std::array<engine::Ref<engine::Text>, kSlots> ownerSlotQuantities, ownerSlotDonors;
    engine::Ref<engine::Button> claimButton, ownerCancelButton;

    engine::Vector2 currentPosition;
    int selectedItemID = -1;
    bool isSelectingItem = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel(engine::Vector2 position);
    void ClosePanel();
    void OnItemSelected(int itemID);
    void OnDataReceived(engine::Vector2 position, const std::string& ownerName,
                        const std::array<int, kSlots>& itemIDs, const std::array<int, kSlots>& quantities,
                        const std::array<std::string, kSlots>& donorNames, bool isOwnerView);

    void OnSelectItemBoxPressed();
    void OnDonatePressed();
    void OnClaimPressed();

    bool IsOpen() const;

private:
    engine::Connection picker_, closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// donationBoxData: Vector2 tile, string owner, 5 x (int item id, int quantity,
// string donor), bool viewer is owner.
void DonationBoxData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
