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
#include "engine/ui/Text.h"
#include "protocol/Packet.h"

namespace tessera {

// The panel of one storage box at a time: five slots as the server last
// described them, an add mode in which the next inventory click goes into the
// box, and a retrieve mode in which the next click on a full slot takes it
// out. The server decides ownership and how much moves. Main thread.
class StorageBoxUI : public engine::Component {
public:
    static inline StorageBoxUI* instance = nullptr;

    static constexpr int kStorageBoxBlockID = 556;
    static constexpr int kSlots = 5;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> storagePanel;
    engine::Ref<engine::Text> countText;
    std::array<engine::Ref<engine::Button>, kSlots> slotButtons;
    std::array<engine::Ref<engine::Image>, kSlots> slotIcons;
    std::array<engine::Ref<engine::Text>, kSlots> slotQuantities;
    engine::Ref<engine::Button> addItemButton, retrieveButton, closeButton;

    engine::Vector2 currentPosition;
    // Item 0 marks an empty slot.
    std::array<int, kSlots> currentItemIDs{};
    std::array<int, kSlots> currentQuantities{};
    bool isAddingItem = false;
    bool isRetrieving = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel(engine::Vector2 position);
    void ClosePanel();
    void OnItemSelectedFromInventory(int itemID);
    void OnDataReceived(engine::Vector2 position, const std::string& ownerName,
                        const std::array<int, kSlots>& itemIDs, const std::array<int, kSlots>& quantities);

    void OnAddItemPressed();
    void OnRetrievePressed();
    void OnSlotPressed(int slot);

    bool IsOpen() const;
    // "Items in the storage box (3/5)".
    static std::string CountText(int filledSlots);

private:
    engine::Connection picker_, closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// storageBoxData: Vector2 tile, string owner, 5 x (int item id, int quantity).
void StorageBoxData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
