/*
 * Applies what players do to tiles, dropped items, held items, clothes and signs, and sends the
 * results to the world. An edit goes through HandleEdit, which tries Place and falls back to
 * Punch; a punch that uses up a tile's health goes on to BreakTile, whose loot lands through
 * SpawnDrop. Players dropping items and leftovers from a partial pickup use SpawnDrop too. The
 * handlers work on the client's current world and inventory, and check a request before changing
 * either. Tile changes must be made before EditFrame is called, since it reads the tile as it
 * stands.
 */
#include <algorithm>
#include <cmath>

#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// Tile edits, pickups, item actions, costumes and signs.

namespace tessera::server {
namespace {

// These go out as the last field of signData and tell the client what happened to the sign.
constexpr int kSignAdd = 0, kSignRemove = 1, kSignReplace = 2;
// The action number a client sends to HandleItemAction; other values are ignored there.
constexpr int kActionDrop = 0, kActionTrash = 1, kActionRecycle = 2;
constexpr int kBlockType = 1;

float Distance(engine::Vector2 a, engine::Vector2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Turns a point sent by a client into tile coordinates, or returns false and leaves x and y alone.
// Values that are not finite or lie beyond a million are refused first, because casting such a
// float to int can be undefined. The result may still be outside the world, so callers check
// Inside next.
bool TileOf(engine::Vector2 point, int& x, int& y) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    if (std::fabs(point.x) > 1e6f || std::fabs(point.y) > 1e6f) return false;
    // Floor, not a plain cast: -0.5 becomes -1, while a cast would give 0 and hit the first
    // column.
    x = static_cast<int>(std::floor(point.x));
    y = static_cast<int>(std::floor(point.y));
    return true;
}

}  // namespace

// Builds the message without sending it. The puncher is the id of the player who caused the
// change; GrowSeeds passes 0.
Frame GameServer::EditFrame(const World& world, int layer, int x, int y, int puncher) {
    const Tile& tile = world.At(layer, x, y);
    Packet p(ServerPackets::editWorldData);
    p.Write(static_cast<int32_t>(tile.id));
    p.Write(static_cast<int32_t>(tile.health));
    p.Write(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
    p.Write(static_cast<int32_t>(layer));
    p.Write(static_cast<int32_t>(puncher));
    return Seal(p);
}

// The world, bounds and rate limit are checked before reach and edit rights. A request that fails
// a check gets no reply.
void GameServer::HandleEdit(Client& c, Packet& p) {
    int itemID = p.ReadInt();
    engine::Vector2 point = p.ReadVector2();
    LoadedWorld* lw = WorldOf(c);
    int x = 0, y = 0;
    if (!lw || !TileOf(point, x, y) || !lw->world.Inside(x, y)) return;
    if (!c.editLimit.Allow(Now())) return;
    engine::Vector2 centre(static_cast<float>(x), static_cast<float>(y));
    if (Distance(c.position, centre) > config.reach) return;
    if (!CanEdit(c, lw->world)) return;
    // Only the fist, blocks and seeds act on tiles. Anything else in hand (a
    // lure or rod while fishing, a costume) changes nothing: a tap on water
    // with a lure selected would otherwise punch the water away.
    const bool block = catalog.Has(itemID) && catalog.Get(itemID).typeID == kBlockType;
    if (itemID != ItemCatalog::kFist && !block) return;
    if (block && itemID != ItemCatalog::kAir && c.inventory.Count(itemID) > 0) {
        // True means the request is settled, even if nothing was placed. False lets the same tap
        // punch, so tapping an occupied tile with a block in hand damages what is there.
        if (Place(c, *lw, itemID, x, y)) return;
    }
    Punch(c, *lw, x, y);
}

// Hits the foreground tile, or the background only where the foreground is empty. Bedrock, the
// main door and tiles whose catalog health is 0 or less cannot be damaged.
void GameServer::Punch(Client& c, LoadedWorld& lw, int x, int y) {
    World& w = lw.world;
    int layer = w.At(World::kForeground, x, y).id != 0 ? World::kForeground : World::kBackground;
    Tile& tile = w.At(layer, x, y);
    if (tile.id == 0) return;
    if (tile.id == catalog.bedrockID || tile.id == catalog.mainDoorID || catalog.HealthOf(tile.id) <= 0)
        return;
    if (layer == World::kForeground && PanelRefusesBreak(c, lw, x, y)) return;
    // At least 1 is taken even if the configured damage is 0. With health 3 and damage 1, two
    // punches only send the lower health and the third breaks the tile.
    tile.health -= std::max(1, config.punchDamage);
    w.dirty = true;
    if (tile.health > 0) {
        w.NoteDamage(layer, x, y, Now());
        ToWorld(lw, EditFrame(w, layer, x, y, c.id));
        return;
    }
    // BreakTile sets the tile's id to 0, so the id for the quest is kept first.
    const int broken = tile.id;
    BreakTile(lw, layer, x, y, c.id);
    NoteQuestWork(c, "break", broken);
}

// Empties the tile, clears the state tied to its position, then rolls the loot. It does not set
// the dirty flag itself; Punch has done so before calling.
void GameServer::BreakTile(LoadedWorld& lw, int layer, int x, int y, int puncher) {
    World& w = lw.world;
    Tile& tile = w.At(layer, x, y);
    int old = tile.id;
    tile.id = 0;
    tile.health = catalog.HealthOf(0);
    w.ClearDamage(layer, x, y);
    if (layer == World::kForeground) {
        // Growth is kept by position, so a leftover entry would later act on whatever stands here
        // next.
        w.Growing().erase({x, y});
        PanelBroken(lw, x, y);
    }
    ToWorld(lw, EditFrame(w, layer, x, y, puncher));
    if (layer == World::kForeground && catalog.Get(old).isSign) {
        w.Signs().erase({x, y});
        Packet s(ServerPackets::signData);
        s.Write(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
        s.Write(std::string_view(""));
        s.Write(static_cast<int32_t>(kSignRemove));
        ToWorld(lw, Seal(s));
    }
    // Every break gives something: the block itself, its seed, or gems.
    const CatalogItem& item = catalog.Get(old);
    engine::Vector2 at(static_cast<float>(x), static_cast<float>(y));
    // A block collector set to the dropped kind takes it before it lands.
    auto drop = [&](int itemID, int quantity) {
        // CollectDrop returns the quantity still to land, and SpawnDrop ignores 0.
        SpawnDrop(lw, itemID, CollectDrop(lw, itemID, quantity), at);
    };
    int roll = static_cast<int>(dropRng() % 100);
    // Rolls 0 to 19 give the block, 20 to 49 its seed and 50 to 99 gems. Without a seed, 20 to 99
    // all give gems; without gems, they all give the seed; with neither, the block always drops.
    if (roll < 20 || (item.seedID < 0 && catalog.gemID < 0)) {
        drop(old, 1);
    } else if (roll < 50 && item.seedID >= 0) {
        drop(item.seedID, 1);
    } else if (catalog.gemID >= 0) {
        // Rarity 5 gives 1 to 5 gems; rarity 0 or below counts as 1.
        int gems = 1 + static_cast<int>(dropRng() % static_cast<uint32_t>(std::max(1, item.rarity)));
        drop(catalog.gemID, gems);
    } else {
        drop(item.seedID, 1);
    }
}

void GameServer::SpawnDrop(LoadedWorld& lw, int itemID, int quantity, engine::Vector2 position) {
    if (!catalog.Has(itemID) || itemID == 0 || quantity <= 0) return;
    // The reference points into the world's own drops, so it is used up before the trimming below
    // erases entries.
    const DroppedItem& drop = lw.world.AddDrop(itemID, quantity, position);
    Packet p(ServerPackets::createDroppedItem);
    p.Write(static_cast<int32_t>(drop.id));
    p.Write(static_cast<int32_t>(drop.itemID));
    p.Write(static_cast<int32_t>(drop.quantity));
    p.Write(drop.position);
    ToWorld(lw, Seal(p));
    auto& drops = lw.world.Drops();
    while (drops.size() > static_cast<size_t>(kMaxDropsPerWorld)) {
        // Ids only grow, so the first entry is the oldest pickup.
        Packet gone(ServerPackets::removeDroppedItem);
        gone.Write(static_cast<int32_t>(drops.begin()->first));
        gone.Write(true);
        drops.erase(drops.begin());
        ToWorld(lw, Seal(gone));
    }
}

// Puts one block on the layer its catalog entry names, provided that layer is empty here. The
// caller must have checked that the item exists, that the player holds one and that x and y are
// inside the world.
bool GameServer::Place(Client& c, LoadedWorld& lw, int itemID, int x, int y) {
    World& w = lw.world;
    const CatalogItem& item = catalog.Get(itemID);
    if (itemID == catalog.mainDoorID || itemID == catalog.bedrockID) return false;
    int layer = item.background ? World::kBackground : World::kForeground;
    Tile& tile = w.At(layer, x, y);
    if (tile.id != 0) return false;
    if (layer == World::kForeground) {
        // Never inside a player: a body is about one tile wide and tall.
        for (int id : lw.players) {
            const Client* o = Find(id);
            // Distances are taken from the tile's own coordinates. For a tile at x 5 in the
            // player's row, a player at 4.2 is 0.8 away and blocks it, while one at 4.0 does not.
            if (o && std::fabs(o->position.x - static_cast<float>(x)) < 0.9f &&
                std::fabs(o->position.y - static_cast<float>(y)) < 0.95f) {
                return true;  // refused, and no punch either
            }
        }
    }
    tile.id = itemID;
    tile.health = catalog.HealthOf(itemID);
    w.ClearDamage(layer, x, y);
    w.dirty = true;
    SetCount(c, itemID, c.inventory.Count(itemID) - 1);
    if (layer == World::kForeground) PanelPlaced(c, lw, itemID, x, y);
    if (auto grow = config.data.growSeconds.find(itemID);
        layer == World::kForeground && grow != config.data.growSeconds.end()) {
        // Stores the moment of ripeness, not the duration: 30 seconds planted at 100 gives 130,
        // which GrowSeeds compares with its current time.
        w.Growing()[{x, y}] = Now() + grow->second;
    }
    ToWorld(lw, EditFrame(w, layer, x, y, c.id));
    if (layer == World::kForeground && item.isSign) {
        w.Signs()[{x, y}] = "";
        Packet s(ServerPackets::signData);
        s.Write(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
        s.Write(std::string_view(""));
        s.Write(static_cast<int32_t>(kSignAdd));
        ToWorld(lw, Seal(s));
    }
    NoteQuestWork(c, "place", itemID);
    return true;
}

// Gives the player as much of a drop as the stack has room for. With room for 30 and a drop of 50,
// 30 are taken and 20 are put back under a new id.
void GameServer::HandleTakeDrop(Client& c, Packet& p) {
    int dropID = p.ReadInt();
    // The remaining fields are read and ignored; item, quantity and position come from the
    // server's own record.
    p.ReadInt();
    p.ReadInt();
    p.ReadVector2();
    LoadedWorld* lw = WorldOf(c);
    if (!lw) return;
    auto& drops = lw->world.Drops();
    auto it = drops.find(dropID);
    if (it == drops.end()) return;
    if (Distance(c.position, it->second.position) > config.pickupReach) return;
    // A copy, because the entry is erased before its values are last used.
    DroppedItem drop = it->second;
    int room = Inventory::kMaxStack - c.inventory.Count(drop.itemID);
    if (room <= 0) return;
    int taken = std::min(room, drop.quantity);
    SetCount(c, drop.itemID, c.inventory.Count(drop.itemID) + taken);
    lw->world.dirty = true;
    if (taken < drop.quantity) {
        // Whatever does not fit stays on the ground as a fresh pickup.
        drops.erase(it);
        SpawnDrop(*lw, drop.itemID, drop.quantity - taken, drop.position);
    } else {
        drops.erase(it);
    }
    // The old id is removed for everyone in both cases, since any remainder has its own.
    Packet out(ServerPackets::removeDroppedItem);
    out.Write(static_cast<int32_t>(dropID));
    out.Write(false);
    ToWorld(*lw, Seal(out));
}

void GameServer::HandleItemAction(Client& c, Packet& p) {
    int action = p.ReadInt();
    int itemID = p.ReadInt();
    int amount = p.ReadInt();
    if (!c.editLimit.Allow(Now())) return;
    if (!catalog.Has(itemID) || amount <= 0 || c.inventory.Count(itemID) < amount) return;
    if (itemID == ItemCatalog::kFist || itemID == ItemCatalog::kWrench) return;
    const CatalogItem& item = catalog.Get(itemID);
    LoadedWorld* lw = WorldOf(c);
    switch (action) {
        case kActionDrop: {
            if (!item.isDropable || !lw) return;
            float facing = c.scale.x < 0.0f ? -1.0f : 1.0f;
            // A player may stand on the very edge, so the spot ahead can lie outside.
            const World& w = lw->world;
            // The last valid column is the width minus 1, so in a world 100 wide the drop lands
            // between 0 and 99.
            engine::Vector2 at(
                std::clamp(c.position.x + facing, 0.0f, static_cast<float>(std::max(0, w.Width() - 1))),
                std::clamp(c.position.y, 0.0f, static_cast<float>(std::max(0, w.Height() - 1))));
            SetCount(c, itemID, c.inventory.Count(itemID) - amount);
            SpawnDrop(*lw, itemID, amount, at);
            break;
        }
        case kActionTrash:
            if (!item.isTrashable) return;
            SetCount(c, itemID, c.inventory.Count(itemID) - amount);
            break;
        case kActionRecycle: {
            if (!item.isTrashable || catalog.gemID < 0 || itemID == catalog.gemID) return;
            if (item.rarity > 0) {
                // Only as many items go as the gem stack can still pay for; the rest stay held.
                int room = Inventory::kMaxStack - c.inventory.Count(catalog.gemID);
                // With rarity 4, room for 10 gems and 5 items offered, 10 / 4 allows 2 items for 8
                // gems and 3 stay held. This also keeps the gem total within the stack limit.
                // Items of rarity 0 skip this and go for nothing.
                amount = std::min(amount, room / item.rarity);
                if (amount <= 0) return;
            }
            long long gems = static_cast<long long>(item.rarity) * amount;
            SetCount(c, itemID, c.inventory.Count(itemID) - amount);
            if (gems > 0) {
                SetCount(c, catalog.gemID, c.inventory.Count(catalog.gemID) + static_cast<int>(gems));
            }
            break;
        }
        default:
            return;
    }
    // An item that is no longer held cannot stay worn.
    if (catalog.IsWearable(itemID) && c.inventory.Count(itemID) == 0) {
        // Clothes slots are numbered from item type 3, so type 3 is slot 0. HandleWear uses the
        // same mapping, and the two must stay in step.
        size_t slot = static_cast<size_t>(item.typeID - 3);
        if (c.clothes[slot] == itemID) {
            c.clothes[slot] = 0;
            if (lw) {
                Packet out(ServerPackets::editCostumeData);
                out.Write(static_cast<int32_t>(c.id));
                out.Write(static_cast<int32_t>(0));
                out.Write(static_cast<int32_t>(slot));
                ToWorld(*lw, Seal(out));
            }
        }
    }
}

void GameServer::HandleWear(Client& c, Packet& p) {
    int itemID = p.ReadInt();
    if (!catalog.IsWearable(itemID) || c.inventory.Count(itemID) <= 0) return;
    if (!c.relayLimit.Allow(Now())) return;
    size_t slot = static_cast<size_t>(catalog.Get(itemID).typeID - 3);
    // Wearing the item already in the slot takes it off; another item of the same type replaces
    // it.
    c.clothes[slot] = c.clothes[slot] == itemID ? 0 : itemID;
    c.accountDirty = true;
    Packet out(ServerPackets::editCostumeData);
    out.Write(static_cast<int32_t>(c.id));
    out.Write(static_cast<int32_t>(c.clothes[slot]));
    out.Write(static_cast<int32_t>(slot));
    Frame f = Seal(out);
    if (LoadedWorld* lw = WorldOf(c)) {
        ToWorld(*lw, f);
    } else {
        // Outside a world nobody else needs the change, but the player's own client still gets it.
        ToClient(c.id, f);
    }
}

// Only an existing foreground sign can be written to. The cleaned text is both stored and sent, so
// players see what the server keeps.
void GameServer::HandleSignText(Client& c, Packet& p) {
    engine::Vector2 point = p.ReadVector2();
    std::string text = TextRules::CleanSignText(p.ReadString());
    LoadedWorld* lw = WorldOf(c);
    int x = 0, y = 0;
    if (!lw || !TileOf(point, x, y) || !lw->world.Inside(x, y)) return;
    if (!c.editLimit.Allow(Now())) return;
    World& w = lw->world;
    int signID = w.At(World::kForeground, x, y).id;
    if (!catalog.Has(signID) || !catalog.Get(signID).isSign) return;
    if (!CanEdit(c, w)) return;
    if (Distance(c.position, engine::Vector2(static_cast<float>(x), static_cast<float>(y))) > config.reach)
        return;
    w.Signs()[{x, y}] = text;
    w.dirty = true;
    Packet out(ServerPackets::signData);
    out.Write(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
    out.Write(text);
    out.Write(static_cast<int32_t>(kSignReplace));
    ToWorld(*lw, Seal(out));
}

}  // namespace tessera::server
