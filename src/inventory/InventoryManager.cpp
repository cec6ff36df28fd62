/*
 * Keeps the shown slots, the quickbar, the selection frame and the item in hand in step with the
 * inventory. A slot stores an index into uiInventory.items, so once SetMainInventory has replaced
 * that list, SetInventory must rebuild the slots before they are used again. For a single item,
 * SetQuantity runs first and UpdateInventorySlot then redraws, removes or adds its slot. Selecting
 * writes WorldManager::currentBlockToPlaceID and slotToFollow, and LateUpdate moves the frame to
 * whatever slotToFollow points at.
 */
#include "inventory/InventoryManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "inventory/ItemActions.h"
#include "inventory/ItemPickers.h"
#include "net/ConnectionHooks.h"
#include "world/PutGridManager.h"
#include "world/WorldManager.h"

namespace tessera {
namespace {

constexpr float kSlotCell = 135.0f;
constexpr float kContentMargin = 120.0f;

// This lookup and the two below depend on child order: the icon is the first child of the slot's
// first child, the count text is the second child and the highlight the third. Reordering the
// children in the scene breaks them. A missing child gives null, which callers have to check.
engine::Image* IconImage(engine::GameObject* slotObject) {
    engine::Transform* t = slotObject ? slotObject->transform() : nullptr;
    if (t == nullptr || t->childCount() < 1 || t->GetChild(0)->childCount() < 1) return nullptr;
    return t->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

engine::Text* CountText(engine::GameObject* slotObject) {
    engine::Transform* t = slotObject ? slotObject->transform() : nullptr;
    if (t == nullptr || t->childCount() < 2) return nullptr;
    return t->GetChild(1)->gameObject()->GetComponent<engine::Text>();
}

engine::Image* Highlight(engine::GameObject* slotObject) {
    engine::Transform* t = slotObject ? slotObject->transform() : nullptr;
    if (t == nullptr || t->childCount() < 3) return nullptr;
    return t->GetChild(2)->gameObject()->GetComponent<engine::Image>();
}

engine::Button* ButtonOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void InventoryManager::Awake() {
    if (!engine::ClaimInstance(instance, this)) return;
    // Only the slots are dropped; uiInventory, the quickbar and the item in hand stay. With the
    // slot list empty, the next SetInventory counts as a first build and selects slot 0.
    cleanup_ = ConnectionHooks::Cleanup(ConnectionHooks::CleanupStep::DestroyTransient).Connect([this] {
        ClearSlots();
    });
}

void InventoryManager::OnDestroy() {
    engine::ReleaseInstance(instance, this);
}

void InventoryManager::LateUpdate() {
    engine::GameObject* follow = slotToFollow.Get();
    engine::GameObject* frame = indicator.Get();
    if (follow == nullptr || frame == nullptr) return;
    frame->transform()->SetPosition(follow->transform()->position());
    // A slot inside a hidden panel keeps its place; the frame must not stay
    // drawn there on its own. Nor over the panel's edge: the frame is not
    // clipped with the slots, so a slot scrolled out of the view hides it.
    bool shown = follow->activeInHierarchy();
    engine::GameObject* content = slotsBase.Get();
    // Only objects directly under the content are tested against the view. A followed object with
    // another parent skips the test and depends on its active state alone.
    if (shown && content != nullptr && follow->transform()->parent() == content->transform()) {
        const engine::RectTransform* view = engine::RectTransform::Of(content->transform()->parent());
        const engine::Vector3 at = follow->transform()->position();
        // One point is tested, the slot's position, so a partly scrolled slot keeps its frame
        // while that point is inside the view.
        if (view != nullptr && !view->ContainsWorldPoint({at.x, at.y})) shown = false;
    }
    // Hiding goes through alpha and leaves the frame's active flag to the selection code, which
    // sets it separately.
    if (auto* group = frame->GetComponent<engine::CanvasGroup>()) group->alpha = shown ? 1.0f : 0.0f;
}

void InventoryManager::SetMainInventory(Inventory _inventory, Inventory _uiInventory) {
    (void)_inventory;
    uiInventory = std::move(_uiInventory);
}

// Ten slots at width 600 give floor(600 / 135) = 4 per row, (10 + 3) / 4 = 3 rows and a height of
// 3 * 135 + 120 = 525. A width of 100 still counts as one column, and no slots leave just the
// margin of 120.
float InventoryManager::ContentHeight(size_t n, float width) {
    // Whole cells per row: a fractional count would leave the last row
    // partly outside the content and out of the scroll's reach.
    const size_t perRow = std::max<size_t>(1, static_cast<size_t>(std::floor(width / kSlotCell)));
    const size_t rows = (n + perRow - 1) / perRow;
    return static_cast<float>(rows) * kSlotCell + kContentMargin;
}

void InventoryManager::ResizeContent() {
    engine::RectTransform* content = engine::RectTransform::Of(slotsBase.Get());
    if (content == nullptr) return;
    content->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                       ContentHeight(slots.size(), content->rect().width));
}

// An unknown id, or a missing GameManager, gives 0. That differs from kBlockType, so such an item
// is handled as a non-block.
int InventoryManager::TypeOf(int itemID) {
    const GameManager* gm = GameManager::instance;
    if (gm == nullptr || !gm->HasItem(itemID)) return 0;
    return gm->items[static_cast<size_t>(itemID)].typeID;
}

std::shared_ptr<engine::Sprite> InventoryManager::IconOf(int itemID, bool fallback) {
    const GameManager* gm = GameManager::instance;
    if (gm == nullptr || !gm->HasItem(itemID)) return nullptr;
    const Item& item = gm->items[static_cast<size_t>(itemID)];
    // With fallback set, an item whose textureID is 0 borrows blockSprites[1], or gets no icon
    // when that list has fewer than two entries.
    if (fallback && item.textureID == 0) return gm->blockSprites.size() > 1 ? gm->blockSprites[1] : nullptr;
    return item.texture;
}

void InventoryManager::SetGrid(int itemID) {
    PutGridManager* grid = PutGridManager::instance;
    if (grid == nullptr) return;
    if (TypeOf(itemID) == kBlockType) {
        grid->SetGridOn();
    } else {
        grid->SetGridOff();
    }
}

// Null when the template or the content is missing, so callers check before storing a slot. The
// click listener is left to them because each passes its own value for added.
engine::GameObject* InventoryManager::MakeSlotObject(const GameItem& item) {
    if (!slot || !slotsBase) return nullptr;
    engine::GameObject* go = slot(slotsBase->transform());
    if (go == nullptr) return nullptr;
    if (engine::Image* icon = IconImage(go)) icon->SetSprite(IconOf(item.id, true));
    if (engine::Text* count = CountText(go)) count->SetText(std::to_string(item.quantity));
    return go;
}

InventoryManager::Slot* InventoryManager::FindSlot(int itemID) {
    // The bounds check matters because an entry may still index a longer list that has since been
    // replaced.
    for (Slot& s : slots)
        if (s.entry < uiInventory.items.size() && ItemOf(s).id == itemID) return &s;
    return nullptr;
}

void InventoryManager::ClearSlots() {
    for (Slot& s : slots)
        if (engine::GameObject* go = s.slotObject.Get()) engine::Destroy(go);
    slots.clear();
}

void InventoryManager::SetInventory() {
    // A first build selects the first slot. A rebuild keeps the selection
    // when its item is still held (or when it sits on the quickbar) and
    // otherwise moves it to what is held, never to an item that is gone.
    const bool hadSlots = !slots.empty();
    const int selected = WorldManager::instance ? WorldManager::instance->currentBlockToPlaceID : kFist;
    // The old slots index the inventory this message replaced, so only their
    // objects are compared here.
    const bool followedSlot = std::any_of(slots.begin(), slots.end(), [this](const Slot& s) {
        return slotToFollow && s.slotObject.Get() == slotToFollow.Get();
    });
    // Must come after followedSlot is worked out, since clearing the list removes the objects it
    // compares.
    ClearSlots();
    for (size_t i = 0; i < uiInventory.items.size(); ++i) {
        const GameItem& item = uiInventory.items[i];
        if (item.quantity <= 0) continue;
        engine::GameObject* go = MakeSlotObject(item);
        if (go == nullptr) continue;
        // The index counts entries that get no slot as well: quantities 0, 5, 0, 3 give two slots
        // with entries 1 and 3.
        slots.push_back({i, go, 0.0f});
        if (engine::Button* button = ButtonOf(go)) {
            // The listener keeps the object rather than a position, because positions in slots
            // shift when an emptied slot is erased.
            const engine::Ref<engine::GameObject> ref = go;
            button->onClick.AddListener([this, ref] { OnSlotClicked(ref.Get(), false); });
        }
    }
    if (!hadSlots) {
        if (!slots.empty()) Select(0, SelectSteps::Build);
    } else if (followedSlot) {
        if (Slot* keep = FindSlot(selected)) {
            // The item's former slot object has been destroyed, so the frame needs the new one.
            slotToFollow = keep->slotObject;
            BindWearAndInfoButtons(selected);
        } else if (!slots.empty()) {
            Select(0, SelectSteps::Build);
        } else {
            SelectFist();
        }
    }
    ResizeContent();
    RefreshAllQuickbarSlots();
}

bool InventoryManager::SetQuantity(int _itemID, int _quantity) {
    bool found = false;
    for (GameItem& item : uiInventory.items) {
        if (item.id != _itemID) continue;
        item.quantity = _quantity;
        found = true;
    }
    return found;
}

// Expects the new quantity to be stored already. Only the first slot with the id is handled, as
// the loop returns after it; the part below the loop runs when no slot shows the item.
void InventoryManager::UpdateInventorySlot(int _itemID) {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].entry >= uiInventory.items.size() || ItemOf(slots[i]).id != _itemID) continue;
        Slot& shown = slots[i];
        if (ItemOf(shown).quantity <= 0) {
            // The object is destroyed before the erase, because shown refers into slots and no
            // longer names this slot afterwards.
            if (engine::GameObject* go = shown.slotObject.Get()) engine::Destroy(go);
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
            // Choose among what is still held, never the emptied item.
            if (!slots.empty()) {
                ChooseFirst();
            } else {
                SelectFist();
            }
            ResizeContent();
        } else {
            engine::GameObject* go = shown.slotObject.Get();
            if (engine::Image* icon = IconImage(go)) icon->SetSprite(IconOf(_itemID, false));
            if (engine::Text* count = CountText(go)) count->SetText(std::to_string(ItemOf(shown).quantity));
        }
        RefreshAllQuickbarSlots();
        return;
    }
    GameItem* entry = uiInventory.Find(_itemID);
    if (entry == nullptr || entry->quantity <= 0) return;
    engine::GameObject* go = MakeSlotObject(*entry);
    if (go != nullptr) {
        // The new object is placed at index 2 among the content's children, while slots gets it at
        // the end. List order and screen order can therefore differ, and clicks are matched by
        // object.
        go->transform()->SetSiblingIndex(2);
        if (engine::Button* button = ButtonOf(go)) {
            const engine::Ref<engine::GameObject> ref = go;
            button->onClick.AddListener([this, ref] { OnSlotClicked(ref.Get(), true); });
        }
        // The entry pointer aims into uiInventory.items, so the subtraction yields its index.
        slots.push_back({static_cast<size_t>(entry - uiInventory.items.data()), go, 0.0f});
        ResizeContent();
    }
    RefreshAllQuickbarSlots();
}

// Looks past entries with quantity 0, so a later duplicate that is held still counts, unlike with
// Find, which stops at the first match.
bool InventoryManager::HasItem(int itemID) const {
    for (const GameItem& item : uiInventory.items)
        if (item.id == itemID && item.quantity > 0) return true;
    return false;
}

int InventoryManager::GetSelectedLure() const {
    const WorldManager* wm = WorldManager::instance;
    return wm != nullptr && wm->currentBlockToPlaceID == kLure ? kLure : -1;
}

// Finds the slot's current position at click time. ItemPickers gets the first chance at the item,
// and when Offer returns true the selection stays as it was.
void InventoryManager::OnSlotClicked(engine::GameObject* slotObject, bool added) {
    if (slotObject == nullptr) return;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].slotObject.Get() != slotObject) continue;
        const int id = ItemOf(slots[i]).id;
        if (ItemPickers::Offer(id, added ? ItemPickers::Order::Added : ItemPickers::Order::Built)) return;
        SelectSlot(i);
        return;
    }
}

void InventoryManager::SelectSlot(size_t slotIndex) {
    Select(slotIndex, SelectSteps::Click);
}

void InventoryManager::Select(size_t slotIndex, SelectSteps steps) {
    if (slotIndex >= slots.size()) return;
    const int id = ItemOf(slots[slotIndex]).id;
    if (WorldManager* wm = WorldManager::instance) wm->currentBlockToPlaceID = id;
    // The type decides who lights the quickbar: a non-block lights the slot that already holds it,
    // if one does, while PushToQuickbar below acts on blocks alone.
    if (TypeOf(id) != kBlockType) {
        for (int q = 0; q < kQuickbarSlots; ++q) {
            if (quickbarItemIDs[static_cast<size_t>(q)] != id) continue;
            SetQuickbarIndicator(q);
            break;
        }
    }
    PushToQuickbar(id);
    if (engine::GameObject* frame = indicator.Get()) frame->SetActive(true);
    slotToFollow = slots[slotIndex].slotObject;
    BindWearAndInfoButtons(id);
    // A selection made by a rebuild stops here, so a server message neither switches the grid nor
    // opens the trade's amount dialog.
    if (steps == SelectSteps::Build) return;
    SetGrid(id);
    if (InventoryTrade& trade = InventoryTrade::Current(); trade.IsTrading()) trade.OpenAmountDialog(id);
}

// Requires a non-empty slots list, since slots[0] is read directly. Unlike Select, it does not
// touch the quickbar highlight or the trade.
void InventoryManager::ChooseFirst() {
    const int id = ItemOf(slots[0]).id;
    if (WorldManager* wm = WorldManager::instance) wm->currentBlockToPlaceID = id;
    if (engine::GameObject* frame = indicator.Get()) frame->SetActive(true);
    slotToFollow = slots[0].slotObject;
    SetGrid(id);
    BindWearAndInfoButtons(id);
}

void InventoryManager::SelectFist() {
    if (WorldManager* wm = WorldManager::instance) wm->currentBlockToPlaceID = kFist;
    slotToFollow = quickbarSlotObjects[0];
    // The frame is switched off when the first quickbar slot has no object to follow.
    if (engine::GameObject* frame = indicator.Get()) frame->SetActive(static_cast<bool>(slotToFollow));
    SetQuickbarIndicator(0);
    BindWearAndInfoButtons(kFist);
    SetGrid(kFist);
}

void InventoryManager::BindWearAndInfoButtons(int itemID) {
    if (ItemActions* actions = ItemActions::instance) actions->Bind(itemID);
}

// Quickbar slots 2 and 3 hold the latest two blocks. From {7, 8, 50, -1}, pushing block 60 gives
// {7, 8, 60, 50}; pushing 50 next swaps the last two. Pushing the block already in slot 2 only
// moves the highlight.
void InventoryManager::PushToQuickbar(int itemID) {
    if (TypeOf(itemID) != kBlockType) return;
    if (quickbarItemIDs[2] != itemID) {
        quickbarItemIDs[3] = quickbarItemIDs[2];
        quickbarItemIDs[2] = itemID;
        RefreshAllQuickbarSlots();
    }
    SetQuickbarIndicator(2);
}

// The index is stored even where a slot object or its highlight is missing; those slots are
// skipped while drawing.
void InventoryManager::SetQuickbarIndicator(int activeSlotIndex) {
    currentQuickbarIndex = activeSlotIndex;
    for (int q = 0; q < kQuickbarSlots; ++q) {
        engine::Image* highlight = Highlight(quickbarSlotObjects[static_cast<size_t>(q)].Get());
        if (highlight == nullptr) continue;
        highlight->color = engine::Color(1.0f, 1.0f, 1.0f, q == activeSlotIndex ? 1.0f : 0.0f);
    }
}

void InventoryManager::RefreshQuickbarSlot(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= kQuickbarSlots) return;
    const size_t q = static_cast<size_t>(slotIndex);
    engine::GameObject* go = quickbarSlotObjects[q].Get();
    engine::Log::Infof("[Quickbar] Slot {} | slotObj={} | itemID={}", slotIndex, go ? go->name.str() : "null",
                       quickbarItemIDs[q]);
    if (go == nullptr) return;
    int& id = quickbarItemIDs[q];
    const GameItem* held = id >= 0 ? uiInventory.Find(id) : nullptr;
    // Because id is a reference, this empties the stored quickbar slot as well as the drawn one:
    // an item in slot 2 whose quantity falls to 0 becomes -1. Slots 0 and 1 keep their items
    // whether or not the inventory holds them.
    if (slotIndex >= 2 && id >= 0 && (held == nullptr || held->quantity <= 0)) id = -1;
    engine::Image* icon = IconImage(go);
    engine::Text* count = CountText(go);
    engine::Button* button = ButtonOf(go);
    // Each refresh adds a listener below, so the earlier one has to go first. Otherwise one click
    // would run several, and an emptied slot would still select its former item.
    if (button != nullptr) button->onClick.RemoveAllListeners();
    if (id < 0) {
        if (icon != nullptr) {
            icon->SetSprite(nullptr);
            icon->color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
        }
        if (count != nullptr) count->SetText("");
        return;
    }
    if (icon != nullptr) {
        icon->SetSprite(IconOf(id, true));
        icon->color = engine::Color::white();
    }
    if (count != nullptr) {
        // Slots 0 and 1 show no count, whatever the inventory holds.
        const bool counted = slotIndex >= 2 && held != nullptr && held->quantity != 0;
        count->SetText(counted ? std::to_string(held->quantity) : std::string());
    }
    if (button == nullptr) return;
    const int chosen = id;
    button->onClick.AddListener([this, chosen, slotIndex] {
        if (WorldManager* wm = WorldManager::instance) wm->currentBlockToPlaceID = chosen;
        if (engine::GameObject* frame = indicator.Get()) frame->SetActive(true);
        slotToFollow = quickbarSlotObjects[static_cast<size_t>(slotIndex)];
        SetQuickbarIndicator(slotIndex);
        // The frame prefers the item's inventory slot and stays on the quickbar slot only when the
        // item has none.
        if (Slot* shown = FindSlot(chosen)) slotToFollow = shown->slotObject;
        SetGrid(chosen);
    });
}

void InventoryManager::RefreshAllQuickbarSlots() {
    for (int q = 0; q < kQuickbarSlots; ++q)
        RefreshQuickbarSlot(q);
}

}  // namespace tessera
