#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"
#include "inventory/Inventory.h"
#include "protocol/Packet.h"
#include "ui/UIController.h"

namespace tessera {

// Owns the client's copy of the inventory, its slot objects and the four-slot
// quickbar, and turns a click on a slot into a selection (the item in hand,
// WorldManager::currentBlockToPlaceID). Counts change only through the
// server's messages. Main thread.
class InventoryManager : public engine::Component {
public:
    // One shown slot. `entry` indexes uiInventory.items, so a count change
    // made through the inventory is what the slot shows.
    struct Slot {
        size_t entry = 0;
        engine::Ref<engine::GameObject> slotObject;
        float nextTime = 0.0f;
    };

    static inline InventoryManager* instance = nullptr;

    static constexpr int kFist = 7;
    static constexpr int kWrench = 8;
    static constexpr int kLure = 211;
    static constexpr int kBlockType = 1;
    static constexpr int kQuickbarSlots = 4;

    Inventory uiInventory;
    // Scene data: the slot template, the scrollable content the slots are
    // made in, the quickbar slot objects, the selection frame and the
    // selected item's buttons.
    UITemplate slot;
    engine::Ref<engine::GameObject> slotsBase;
    std::vector<Slot> slots;
    std::array<int, kQuickbarSlots> quickbarItemIDs = {kFist, kWrench, -1, -1};
    std::array<engine::Ref<engine::GameObject>, kQuickbarSlots> quickbarSlotObjects;
    int currentQuickbarIndex = 0;
    engine::Ref<engine::Button> wearButton, infoButton;
    engine::Ref<engine::GameObject> indicator;
    engine::Ref<engine::GameObject> slotToFollow;
    float doubleClickTime = 0.0f;

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void SetMainInventory(Inventory _inventory, Inventory _uiInventory);
    // Shows one slot per held item, in the inventory's order, replacing the
    // slots shown before.
    void SetInventory();
    // Sets the quantity of every entry with the id; false (nothing changed)
    // when no entry has it.
    bool SetQuantity(int _itemID, int _quantity);
    void UpdateInventorySlot(int _itemID);
    bool HasItem(int itemID) const;
    int GetSelectedLure() const;

    void PushToQuickbar(int itemID);
    void SetQuickbarIndicator(int activeSlotIndex);
    void RefreshQuickbarSlot(int slotIndex);
    void RefreshAllQuickbarSlots();

    // Selects the item of a shown slot (all steps, as a click that no panel took).
    void SelectSlot(size_t slotIndex);
    // Binds the wear and info buttons to one item.
    void BindWearAndInfoButtons(int itemID);

    // The shown slot holding the id (the first one), or null.
    Slot* FindSlot(int itemID);
    // The slot's item id and quantity as the inventory holds them.
    const GameItem& ItemOf(const Slot& s) const { return uiInventory.items[s.entry]; }
    // Destroys every slot object and empties the list.
    void ClearSlots();

    // The content height that fits n slots of 135 units in rows of width w,
    // with a margin of 120 below the last row.
    static float ContentHeight(size_t n, float width);

private:
    enum class SelectSteps { Build, Click };
    void Select(size_t slotIndex, SelectSteps steps);
    // After a slot is emptied: the first shown slot, or the fist when none
    // is left. The quickbar keeps its items.
    void ChooseFirst();
    void SelectFist();
    engine::GameObject* MakeSlotObject(const GameItem& item);
    void OnSlotClicked(engine::GameObject* slotObject, bool added);
    void ResizeContent();
    static void SetGrid(int itemID);
    static int TypeOf(int itemID);
    static std::shared_ptr<engine::Sprite> IconOf(int itemID, bool fallback);

    engine::Connection cleanup_;
};

namespace ClientHandle {
// sendInventoryData: string inventory JSON (compressed), string (compressed, unused).
void GetInventoryData(Packet& _packet);
// editInventoryData: int item id, int new quantity.
void EditInventoryData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
