/*
 * Drives the selected item's buttons, its info panel and the amount dialog, ending in a request to
 * the server. Bind ties an item id to the wear and info buttons, OpenInfo fills the panel and
 * gives its action buttons listeners that open the dialog, and confirming there parses the amount
 * and sends it. Listeners are replaced on each binding or opening, so they carry the latest id.
 * Meanwhile Update rebuilds the preview from the item in hand and the dialog's title text.
 */
#include "inventory/ItemActions.h"

#include <array>
#include <charconv>

#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "ui/UIController.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

// The same call is made on opening and on leaving a panel, so a handler that leaves has to make it
// for the panels then open.
void Toggle(engine::GameObject* obj) {
    UIController* ui = UIController::instance;
    if (ui != nullptr && obj != nullptr) ui->SetActive(obj);
}

engine::GameObject* DarkScreen() {
    return UIController::instance ? UIController::instance->darkScreen.Get() : nullptr;
}
engine::GameObject* InfoMenu() {
    return UIController::instance ? UIController::instance->itemInfoMenu.Get() : nullptr;
}
engine::GameObject* ActionMenu() {
    return UIController::instance ? UIController::instance->itemActionMenu.Get() : nullptr;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

void ItemActions::Awake() {
    if (instance == nullptr) instance = this;
}

void ItemActions::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The pointer aims into GameManager's item list and is meant for immediate use; listeners capture
// the id and look the item up again.
const Item* ItemActions::ItemAt(int itemID) {
    const GameManager* gm = GameManager::instance;
    if (gm == nullptr || !gm->HasItem(itemID)) return nullptr;
    return &gm->items[static_cast<size_t>(itemID)];
}

std::string ItemActions::TypeLabel(int typeID) {
    static const std::array<const char*, 10> kLabels = {"Block", "Prop",  "Hair", "Chest Costume", "Pant",
                                                        "Shoes", "Wings", "Face", "Hand",          "Face 2"};
    if (typeID < 1 || typeID > 10) return "Item";
    // Types start at 1 and the array at 0, so type 1 reads "Block" and type 10 reads "Face 2".
    return kLabels[static_cast<size_t>(typeID - 1)];
}

// These words are also keys: PreviewLine compares the dialog's title with them, so a change here
// needs the same change there.
const char* ItemActions::Title(Action action) {
    switch (action) {
        case kDrop:
            return "Drop";
        case kTrash:
            return "Trash";
        case kRecycle:
            return "Recycle";
    }
    return "";
}

std::optional<int> ItemActions::ParseAmount(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (begin < end && text[begin] == '+') ++begin;
    if (begin == end) return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
    // Parsing stops at the first character that is not a digit, so the end must have been reached:
    // "12a" is refused. The error code catches values beyond int, such as 3000000000.
    if (ec != std::errc() || ptr != text.data() + end) return std::nullopt;
    return value;
}

std::optional<std::string> ItemActions::PreviewLine(const std::string& title, const std::string& amount,
                                                    const Item& item) {
    // Recycling needs a number to work out the gems, so text that does not parse is shown as 0.
    // The other titles repeat the text as typed.
    if (title == "Recycle") {
        const std::optional<int> n = ParseAmount(amount);
        if (!n) return "You will recycle 0 " + item.name + "(s) to 0 Gems(s).";
        // One factor is widened before multiplying, because a product such as 200 * 20000000 =
        // 4000000000 does not fit in a 32-bit int.
        const long long gems = static_cast<long long>(item.rarity) * *n;
        return "You will recycle " + amount + " " + item.name + "(s) to " + std::to_string(gems) + " Gem(s).";
    }
    if (title == "Drop") return "You will drop " + amount + " " + item.name + "(s).";
    if (title == "Trash") return "You will trash " + amount + " " + item.name + "(s).";
    if (title == "Trade") return "You will trade " + amount + " " + item.name + "(s).";
    return std::nullopt;
}

void ItemActions::Update() {
    engine::Text* preview = menu.preview.Get();
    engine::Text* title = menu.title.Get();
    engine::InputField* amount = menu.amount.Get();
    if (preview == nullptr || title == nullptr || amount == nullptr ||
        !preview->gameObject()->activeInHierarchy())
        return;
    const WorldManager* wm = WorldManager::instance;
    const Item* item = ItemAt(wm ? wm->currentBlockToPlaceID : -1);
    if (item == nullptr) return;
    std::optional<std::string> line = PreviewLine(title->text(), amount->text(), *item);
    // The text is set only when it differs, as this runs on every update while the dialog is
    // shown.
    if (line && preview->text() != *line) preview->SetText(*line);
}

void ItemActions::Bind(int itemID) {
    const Item* item = ItemAt(itemID);
    if (engine::Button* wear = wearButton.Get()) {
        // Binding happens again with each selection, so the previous item's listener must go or
        // one click would send a request for both.
        wear->onClick.RemoveAllListeners();
        const bool costume = item != nullptr && IsCostume(item->typeID);
        wear->gameObject()->SetActive(costume);
        if (costume) wear->onClick.AddListener([itemID] { ClientSend::WearCostume(itemID); });
    }
    if (engine::Button* button = infoButton.Get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this, itemID] { OpenInfo(itemID); });
    }
}

void ItemActions::OpenInfo(int itemID) {
    const Item* item = ItemAt(itemID);
    // An unknown item returns before any panel is touched, so the screen does not darken over an
    // empty panel.
    if (item == nullptr) return;
    Toggle(DarkScreen());
    Toggle(InfoMenu());
    SetText(info.rarity, std::to_string(item->rarity) + " Rarity <sprite=6>");
    SetText(info.type, TypeLabel(item->typeID) + " <sprite=6>");
    SetText(info.drop, item->isDropable ? "Oops! <sprite=2>" : "Can't drop <sprite=8>");
    SetText(info.trash, item->isTrashable ? "Oops! <sprite=2>" : "Can't trash <sprite=8>");
    if (engine::Image* icon = info.icon.Get()) icon->SetSprite(item->texture);
    SetText(info.name, item->name);
    SetText(info.description, "\"" + item->description + "\"");
    const std::array<std::pair<engine::Ref<engine::Button>*, Action>, 3> actions = {
        {{&info.dropButton, kDrop}, {&info.trashButton, kTrash}, {&info.recycleButton, kRecycle}}};
    for (auto [button, action] : actions) {
        engine::Button* b = button->Get();
        if (b == nullptr) continue;
        b->onClick.RemoveAllListeners();
        // The init capture copies action because a C++17 lambda cannot capture a structured
        // binding directly.
        b->onClick.AddListener([this, action = action, itemID] { OpenAmountDialog(action, itemID); });
    }
    if (engine::Button* close = info.closeButton.Get()) {
        close->onClick.RemoveAllListeners();
        close->onClick.AddListener([] {
            Toggle(DarkScreen());
            Toggle(InfoMenu());
        });
    }
}

// Swaps the info panel for the dialog and leaves the dark screen alone. Cancelling swaps the two
// back, while confirming leaves both behind and so handles the dark screen as well.
void ItemActions::OpenAmountDialog(Action action, int itemID) {
    Toggle(InfoMenu());
    Toggle(ActionMenu());
    SetText(menu.title, Title(action));
    if (engine::InputField* amount = menu.amount.Get()) amount->SetText("0");
    SetText(menu.confirmLabel, Title(action));
    if (engine::Button* confirm = menu.confirmButton.Get()) {
        confirm->onClick.RemoveAllListeners();
        confirm->onClick.AddListener([this, action, itemID] {
            Toggle(DarkScreen());
            Toggle(ActionMenu());
            engine::InputField* amount = menu.amount.Get();
            // The amount is read at the click, not when the dialog opens. Text that is not an int
            // sends nothing, though the dialog has already been dismissed.
            const std::optional<int> n = amount ? ParseAmount(amount->text()) : std::nullopt;
            if (n) ClientSend::ItemAction(action, itemID, *n);
        });
    }
    if (engine::Button* cancel = menu.cancelButton.Get()) {
        cancel->onClick.RemoveAllListeners();
        cancel->onClick.AddListener([] {
            Toggle(InfoMenu());
            Toggle(ActionMenu());
        });
    }
}

}  // namespace tessera
