#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tessera {

// The crafting panel's controller: two ingredient slots filled by inventory
// clicks while the panel is shown, and a Craft button that asks the server
// through the chat command. The client knows no recipe; the server answers
// with a chat line and count changes. Main thread.
class CraftingManager : public engine::Component {
public:
    static inline CraftingManager* instance = nullptr;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> craftingUI;
    engine::Ref<engine::Image> slot1Image, slot2Image;
    engine::Ref<engine::Button> craftButton, clearButton, closeButton;
    engine::Ref<engine::Text> resultText;
    // Optional captions under the slots that show the ingredient's name.
    engine::Ref<engine::Text> slot1Label, slot2Label;

    // Catalog names of the items in slots 1 and 2; empty while the slot is free.
    std::string item1Name, item2Name;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows the panel; it never hides it.
    void ToggleCraftingUI();
    void TryAddItemToSlot(int itemID);
    void SetSlotItem(int slotIndex, const std::string& itemName, std::shared_ptr<engine::Sprite> itemSprite);
    void OnCraftButtonPressed();
    void ClearSlots();
    // Hides the panel; the slots keep their items.
    void Close();
    bool IsShown() const;

    // The block whose wrench press opens the panel.
    static constexpr int kCraftingBlockID = 357;
    // The chat command that asks the server to craft the two items.
    static std::string CraftCommand(const std::string& first, const std::string& second);

private:
    void SetResult(const std::string& text);

    engine::Connection picker_, closer_, cleanup_;
    int opener_ = -1;
};

}  // namespace tessera
