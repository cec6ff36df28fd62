#include "protocol/ServerPackets.h"
#include "server/game/ContainerRules.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// Storage boxes and donation boxes: five slots each, kept with the world.
// A storage box is its owner's alone: only the owner sees and moves its
// contents. Anyone may give to a donation box; only its owner sees the gifts
// and claims them. Items move between a box and an inventory only here, each
// exchange is stored at once in one transaction, and every request gets the
// box's state back, a refused one unchanged.

namespace tessera::server {
namespace {

using ContainerRules::kMaxSlotCount;
using ContainerRules::RoomFor;

constexpr int kSlots = PanelBlock::kSlots;

}  // namespace

std::string GameServer::PanelOwnerName(const PanelTarget& t) const {
    if (t.block == nullptr || t.lw == nullptr) return {};
    return t.block->owner.empty() ? t.lw->world.owner : t.block->owner;
}

// Anyone but the owner sees an empty box.
void GameServer::SendStorageData(Client& c, const PanelTarget& t) {
    const bool shown = OwnsPanel(c, t) && t.block->slots.size() == static_cast<size_t>(kSlots);
    Packet p(ServerPackets::storageBoxData);
    p.Write(t.position);
    p.Write(PanelOwnerName(t));
    for (int i = 0; i < kSlots; ++i) {
        const PanelSlot* s = shown ? &t.block->slots[static_cast<size_t>(i)] : nullptr;
        p.Write(static_cast<int32_t>(s ? s->itemID : 0));
        p.Write(static_cast<int32_t>(s ? s->quantity : 0));
    }
    ToClient(c.id, Seal(p));
}

void GameServer::HandleStorageRequest(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    SendStorageData(c, PanelAt(c, point, PanelBlockIDs::kStorageBox));
}

// Puts every one of the item the player holds into the slot that already
// holds that item, or else into the first empty slot, as far as it has room.
void GameServer::HandleStorageAdd(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int itemID = p.ReadInt();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kStorageBox);
    const int held = c.inventory.Count(itemID);
    if (t.block == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now()) ||
        !ContainerRules::Storable(catalog, itemID) || held <= 0) {
        SendStorageData(c, t);
        return;
    }
    std::vector<PanelSlot>& slots = t.block->Slots();
    PanelSlot* slot = nullptr;
    for (PanelSlot& s : slots)
        if (slot == nullptr && s.itemID == itemID && s.quantity > 0) slot = &s;
    for (PanelSlot& s : slots)
        if (slot == nullptr && (s.itemID == 0 || s.quantity <= 0)) slot = &s;
    const int move = slot == nullptr ? 0 : std::min(held, kMaxSlotCount - std::max(0, slot->quantity));
    if (move <= 0) {
        SendNotification(c, ContainerRules::kRefused, "The storage box is full!", 2.0f);
        SendStorageData(c, t);
        return;
    }
    SetCount(c, itemID, held - move);
    if (slot->itemID != itemID) *slot = PanelSlot{itemID, 0, {}};
    slot->quantity += move;
    t.lw->world.dirty = true;
    SavePanelExchange("storage box add");
    SendStorageData(c, t);
}

// Hands the slot back to the owner as far as the inventory has room.
void GameServer::HandleStorageRetrieve(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int index = p.ReadInt();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kStorageBox);
    if (t.block == nullptr || index < 0 || index >= kSlots || !OwnsPanel(c, t) || !InPanelReach(c, t) ||
        !c.editLimit.Allow(Now())) {
        SendStorageData(c, t);
        return;
    }
    PanelSlot& slot = t.block->Slots()[static_cast<size_t>(index)];
    if (slot.itemID == 0 || slot.quantity <= 0 || !catalog.Has(slot.itemID)) {
        SendStorageData(c, t);
        return;
    }
    const int give = std::min(slot.quantity, RoomFor(c.inventory, slot.itemID));
    if (give <= 0) {
        SendNotification(c, ContainerRules::kRefused, ContainerRules::kInventoryFull, 2.0f);
        SendStorageData(c, t);
        return;
    }
    SetCount(c, slot.itemID, c.inventory.Count(slot.itemID) + give);
    slot.quantity -= give;
    if (slot.quantity == 0) slot = PanelSlot{};
    t.lw->world.dirty = true;
    SavePanelExchange("storage box retrieve");
    SendStorageData(c, t);
}

// Only the owner sees the gifts and who gave them.
void GameServer::SendDonationData(Client& c, const PanelTarget& t) {
    const bool owner = OwnsPanel(c, t);
    const bool shown = owner && t.block->slots.size() == static_cast<size_t>(kSlots);
    Packet p(ServerPackets::donationBoxData);
    p.Write(t.position);
    p.Write(PanelOwnerName(t));
    for (int i = 0; i < kSlots; ++i) {
        const PanelSlot* s = shown ? &t.block->slots[static_cast<size_t>(i)] : nullptr;
        p.Write(static_cast<int32_t>(s ? s->itemID : 0));
        p.Write(static_cast<int32_t>(s ? s->quantity : 0));
        p.Write(s ? s->donor : std::string());
    }
    p.Write(owner);
    ToClient(c.id, Seal(p));
}

void GameServer::HandleDonationRequest(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    SendDonationData(c, PanelAt(c, point, PanelBlockIDs::kDonationBox));
}

// A gift joins the slot holding the same item from the same donor, or takes
// the first empty slot.
void GameServer::HandleDonationDonate(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const int itemID = p.ReadInt();
    const int quantity = p.ReadInt();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kDonationBox);
    const int held = c.inventory.Count(itemID);
    if (t.block == nullptr || !InPanelReach(c, t) || !c.editLimit.Allow(Now()) ||
        !ContainerRules::Storable(catalog, itemID) || quantity <= 0) {
        SendDonationData(c, t);
        return;
    }
    if (quantity > held) {
        SendNotification(c, ContainerRules::kRefused, "You don't have that many.", 2.0f);
        SendDonationData(c, t);
        return;
    }
    const std::string donor = c.account->name;
    std::vector<PanelSlot>& slots = t.block->Slots();
    PanelSlot* slot = nullptr;
    for (PanelSlot& s : slots)
        if (slot == nullptr && s.itemID == itemID && s.quantity > 0 &&
            TextRules::Lower(s.donor) == TextRules::Lower(donor))
            slot = &s;
    for (PanelSlot& s : slots)
        if (slot == nullptr && (s.itemID == 0 || s.quantity <= 0)) slot = &s;
    if (slot == nullptr || (slot->itemID == itemID && slot->quantity > kMaxSlotCount - quantity)) {
        SendNotification(c, ContainerRules::kRefused, "The donation box is full!", 2.0f);
        SendDonationData(c, t);
        return;
    }
    SetCount(c, itemID, held - quantity);
    if (slot->itemID != itemID || slot->quantity <= 0) *slot = PanelSlot{itemID, 0, donor};
    slot->quantity += quantity;
    t.lw->world.dirty = true;
    SavePanelExchange("donation");
    SendDonationData(c, t);
    // An owner with the box open sees the gift arrive.
    for (int id : t.lw->players) {
        Client* o = Find(id);
        if (o != nullptr && o != &c && OwnsPanel(*o, t)) SendDonationData(*o, t);
    }
}

// Every gift goes to the owner as far as the inventory has room; what does
// not fit stays in its slot.
void GameServer::HandleDonationClaim(Client& c, Packet& p) {
    const engine::Vector2 point = p.ReadVector2();
    const PanelTarget t = PanelAt(c, point, PanelBlockIDs::kDonationBox);
    if (t.block == nullptr || !OwnsPanel(c, t) || !InPanelReach(c, t) || !c.editLimit.Allow(Now())) {
        SendDonationData(c, t);
        return;
    }
    bool moved = false, left = false;
    for (PanelSlot& slot : t.block->Slots()) {
        if (slot.itemID == 0 || slot.quantity <= 0 || !catalog.Has(slot.itemID)) continue;
        const int give = std::min(slot.quantity, RoomFor(c.inventory, slot.itemID));
        if (give > 0) {
            SetCount(c, slot.itemID, c.inventory.Count(slot.itemID) + give);
            slot.quantity -= give;
            moved = true;
        }
        if (slot.quantity == 0)
            slot = PanelSlot{};
        else
            left = true;
    }
    if (left) SendNotification(c, ContainerRules::kRefused, ContainerRules::kInventoryFull, 2.0f);
    if (moved) {
        t.lw->world.dirty = true;
        SavePanelExchange("donation claim");
    }
    SendDonationData(c, t);
}

}  // namespace tessera::server
