#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Item.h"

namespace tessera {

// The selected item's info panel and the shared amount dialog (drop, trash,
// recycle; the trade uses it too), and the dialog's preview line. Sends the
// request with the amount as typed; the server decides. Main thread.
class ItemActions : public engine::Component {
public:
    enum Action { kDrop = 0, kTrash = 1, kRecycle = 2 };

    static inline ItemActions* instance = nullptr;

    // Scene data inside UIController::itemInfoMenu.
    struct InfoPanel {
        engine::Ref<engine::Text> description, name, rarity, type, drop, trash;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Button> dropButton, trashButton, recycleButton, closeButton;
    };
    // Scene data inside UIController::itemActionMenu.
    struct AmountMenu {
        engine::Ref<engine::Text> title, preview, confirmLabel;
        engine::Ref<engine::InputField> amount;
        engine::Ref<engine::Button> confirmButton, cancelButton;
    };

    InfoPanel info;
    AmountMenu menu;
    // The selected item's buttons (InventoryManager::wearButton, infoButton).
    engine::Ref<engine::Button> wearButton, infoButton;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Binds the wear and info buttons to the item.
    void Bind(int itemID);
    void OpenInfo(int itemID);
    void OpenAmountDialog(Action action, int itemID);

    // The info panel's type line for an item type; types outside 1 to 10 read "Item".
    static std::string TypeLabel(int typeID);
    static bool IsCostume(int typeID) { return typeID >= 3 && typeID <= 10; }
    static const char* Title(Action action);
    // The amount as the player typed it, read as a decimal int (spaces
    // around it and a sign allowed); empty when it is not one.
    static std::optional<int> ParseAmount(const std::string& text);
    // The dialog's preview line for its title, or empty for a title that
    // has none.
    static std::optional<std::string> PreviewLine(const std::string& title, const std::string& amount,
                                                  const Item& item);

private:
    static const Item* ItemAt(int itemID);
};

}  // namespace tessera
