/*
 * Runs the crafting panel, from picking two items to sending the craft request as a chat message.
 * On waking it registers with the inventory pickers, the panel closers and the block panels; on
 * starting it wires the buttons. A picked item must pass the catalog, sprite and duplicate checks
 * before it takes the first free slot. The stored names double as the slot state, and the craft
 * button sends them and then empties both slots.
 */
#include "inventory/CraftingManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "players/InputPanels.h"
#include "world/WorldFlow.h"

namespace tessera {

void CraftingManager::Awake() {
    instance = this;
    // While shown, an inventory click only offers its item to the slots.
    picker_ =
        ItemPickers::Join(ItemPickers::Panel::Crafting,
                          {[this] { return IsShown(); }, [this](int itemID) { TryAddItemToSlot(itemID); }});
    // Leaving a world and the lost-connection clean-up both close the block panels.
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::Crafting, [this] { Close(); });
    opener_ = InputPanels::Register(kCraftingBlockID, [this](int, int) { ToggleCraftingUI(); });
}

void CraftingManager::Start() {
    if (engine::Button* b = craftButton.Get())
        b->onClick.AddListener([this] { OnCraftButtonPressed(); });
    else
        engine::Log::Warning("Craft button not assigned in CraftingManager.");
    if (engine::Button* b = clearButton.Get())
        b->onClick.AddListener([this] { ClearSlots(); });
    else
        engine::Log::Warning("Clear button not assigned in CraftingManager.");
    if (engine::Button* b = closeButton.Get())
        b->onClick.AddListener([this] { Close(); });
    else
        engine::Log::Warning("Close button not assigned in CraftingManager.");
}

void CraftingManager::OnDestroy() {
    // The opener's callback holds this, so it is removed before the object goes away; -1 marks no
    // registration and keeps a second call from removing it twice.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

std::string CraftingManager::CraftCommand(const std::string& first, const std::string& second) {
    return "/craft " + first + "+" + second;
}

// A missing panel counts as hidden, which is also the answer the inventory picker gets.
bool CraftingManager::IsShown() const {
    const engine::GameObject* panel = craftingUI.Get();
    return panel != nullptr && panel->activeSelf();
}

void CraftingManager::ToggleCraftingUI() {
    engine::GameObject* panel = craftingUI.Get();
    if (panel == nullptr) {
        engine::Log::Warning("Crafting UI not assigned.");
        return;
    }
    panel->SetActive(true);
}

void CraftingManager::Close() {
    if (engine::GameObject* panel = craftingUI.Get()) panel->SetActive(false);
}

void CraftingManager::TryAddItemToSlot(int itemID) {
    const GameManager* gm = GameManager::instance;
    // Without a manager the size is 0 and any id fails the check below, so gm is dereferenced only
    // when it exists.
    const size_t catalogSize = gm != nullptr ? gm->items.size() : 0;
    if (itemID < 0 || static_cast<size_t>(itemID) >= catalogSize) {
        engine::Log::Warningf("[Crafting] Invalid item ID: {0}", itemID);
        return;
    }
    // The catalog is indexed by id; a row that names another id is not this item's record.
    const Item& item = gm->items[static_cast<size_t>(itemID)];
    if (item.id != itemID) {
        engine::Log::Warningf("[Crafting] No item data found for ID {0}", itemID);
        return;
    }
    // Before the atlas is sliced blockSprites is empty, so items are refused until then.
    if (item.textureID < 0 || static_cast<size_t>(item.textureID) >= gm->blockSprites.size()) {
        engine::Log::Warningf("[Crafting] Invalid sprite index ({0}) for item ID {1}", item.textureID,
                              itemID);
        return;
    }
    std::shared_ptr<engine::Sprite> sprite = gm->blockSprites[static_cast<size_t>(item.textureID)];
    if (!sprite) {
        engine::Log::Warningf("[Crafting] Sprite is null for item ID {0} at index {1}", itemID,
                              item.textureID);
        return;
    }
    // Slots are compared by name, so two catalog entries sharing a name count as the same item. An
    // unnamed item also stops here while a slot is free, because it equals that slot's empty name.
    if (item.name == item1Name || item.name == item2Name) {
        engine::Log::Info("[Crafting] Item " + item.name + " already in a slot.");
        return;
    }
    int slot = 0;
    if (item1Name.empty())
        slot = 1;
    else if (item2Name.empty())
        slot = 2;
    else {
        engine::Log::Info("[Crafting] Both slots already filled.");
        return;
    }
    SetSlotItem(slot, item.name, std::move(sprite));
}

// Replaces whatever the slot held and does not look for duplicates; that check is in
// TryAddItemToSlot. The name is stored even when the image or label is missing, so crafting does
// not depend on them.
void CraftingManager::SetSlotItem(int slotIndex, const std::string& itemName,
                                  std::shared_ptr<engine::Sprite> itemSprite) {
    if (itemName.empty() || !itemSprite || (slotIndex != 1 && slotIndex != 2)) {
        engine::Log::Warning("[CraftingManager] SetSlotItem received invalid data.");
        return;
    }
    (slotIndex == 1 ? item1Name : item2Name) = itemName;
    if (engine::Image* image = (slotIndex == 1 ? slot1Image : slot2Image).Get()) {
        image->sprite = std::move(itemSprite);
        image->SetEnabled(true);
    }
    if (engine::Text* label = (slotIndex == 1 ? slot1Label : slot2Label).Get()) label->SetText(itemName);
    engine::Log::Infof("[CraftingManager] Set slot {0} to item {1}", slotIndex, itemName);
}

void CraftingManager::OnCraftButtonPressed() {
    if (item1Name.empty() || item2Name.empty()) {
        SetResult("Please place two items.");
        return;
    }
    // Copies are needed because ClearSlots empties both names. It also blanks the result text, so
    // the progress message has to be set after it. With Dirt and Rock in the slots the command is
    // "/craft Dirt+Rock".
    const std::string first = item1Name, second = item2Name;
    ClientSend::SendChatMessage(CraftCommand(first, second));
    ClearSlots();
    SetResult("Trying to craft " + first + " + " + second + "...");
}

void CraftingManager::ClearSlots() {
    item1Name.clear();
    item2Name.clear();
    for (engine::Image* image : {slot1Image.Get(), slot2Image.Get()}) {
        if (image == nullptr) continue;
        image->sprite = nullptr;
        image->SetEnabled(false);
    }
    for (engine::Text* label : {slot1Label.Get(), slot2Label.Get()})
        if (label != nullptr) label->SetText("");
    SetResult("");
}

void CraftingManager::SetResult(const std::string& text) {
    if (engine::Text* t = resultText.Get()) t->SetText(text);
}

}  // namespace tessera
