/*
 * Turns the point in a panel request into a tile and its stored record, and gives the handlers
 * their checks, save and broadcast. A handler calls PanelAt first, tests block, ownership and
 * reach, changes the record in place, marks the world dirty, saves and then broadcasts the icon.
 * Record and foreground tile are stored apart, so lookups compare block ids before they rely on a
 * record.
 */
#include <cmath>

#include "engine/core/Log.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"

// What every panel block shares: finding the tile a request names, who may
// use it, its icon in the world, storing an exchange, and the rules of
// placing and breaking such a block.

namespace tessera::server {
namespace {

// A panel request names its tile by the tile's own coordinates; rounding
// takes a point a little off them to that tile too.
bool PanelTile(engine::Vector2 point, int& x, int& y) {
    // Both range checks must precede the rounding, since lround gives no usable result for NaN or
    // huge values. After them 4.4 becomes 4 and 4.5 becomes 5.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    if (std::fabs(point.x) > 1e6f || std::fabs(point.y) > 1e6f) return false;
    x = static_cast<int>(std::lround(point.x));
    y = static_cast<int>(std::lround(point.y));
    return true;
}

void WriteTile(Packet& p, int x, int y) {
    p.Write(engine::Vector2(static_cast<float>(x), static_cast<float>(y)));
}

}  // namespace

// Fills the target step by step and returns at the first failure without setting block, so callers
// test block for null before using it. The position echoes the request's point until the tile is
// known to lie inside the world, then becomes the tile's own coordinates.
GameServer::PanelTarget GameServer::PanelAt(Client& c, engine::Vector2 point, int blockID) {
    PanelTarget t;
    t.position = point;
    t.lw = WorldOf(c);
    if (t.lw == nullptr || !PanelTile(point, t.x, t.y)) return t;
    World& w = t.lw->world;
    if (!w.Inside(t.x, t.y)) return t;
    t.position = engine::Vector2(static_cast<float>(t.x), static_cast<float>(t.y));
    if (w.At(World::kForeground, t.x, t.y).id != blockID) return t;
    t.block = &w.Panels().Ensure(t.x, t.y, blockID);
    return t;
}

// Straight-line distance, with the limit itself included: a tile 3 across and 4 up is 5 away. It
// does not look at block, so it means something only for a target that PanelAt resolved.
bool GameServer::InPanelReach(const Client& c, const PanelTarget& t) const {
    return std::hypot(c.position.x - static_cast<float>(t.x), c.position.y - static_cast<float>(t.y)) <=
           config.reach;
}

bool GameServer::OwnsPanel(const Client& c, const PanelTarget& t) const {
    return t.block != nullptr && t.lw != nullptr && c.account &&
           t.block->OwnedBy(c.account->name, t.lw->world.owner);
}

void GameServer::BroadcastPanelIcon(LoadedWorld& lw, int x, int y, const PanelBlock& block) {
    switch (block.blockID) {
        case PanelBlockIDs::kVendingMachine: {
            Packet p(ServerPackets::vendingMachineIcon);
            WriteTile(p, x, y);
            p.Write(static_cast<int32_t>(block.itemID));
            ToWorld(lw, Seal(p));
            return;
        }
        case PanelBlockIDs::kDisplayBlock:
        case PanelBlockIDs::kBlockCollector: {
            Packet p(block.blockID == PanelBlockIDs::kDisplayBlock ? ServerPackets::displayBlockData
                                                                   : ServerPackets::blockCollectorData);
            // Same field order as the reply to a single player, because both go out under the same
            // packet id.
            WriteTile(p, x, y);
            p.Write(static_cast<int32_t>(block.itemID));
            p.Write(static_cast<int32_t>(block.quantity));
            ToWorld(lw, Seal(p));
            return;
        }
        default:
            return;
    }
}

// The exception ends here, so callers go on to broadcast the change even when the save failed; the
// label is used only in the log.
void GameServer::SavePanelExchange(const char* what) {
    // Should the save fail, the changes stay marked in memory and the next
    // save stores the world and the accounts together.
    try {
        SaveChanges();
    } catch (const std::exception& e) {
        engine::Log::Errorf("Saving a {} exchange failed: {}", what, e.what());
    }
}

void GameServer::PanelPlaced(Client& c, LoadedWorld& lw, int blockID, int x, int y) {
    if (!PanelBlockIDs::IsPanelBlock(blockID) || !c.account) return;
    PanelBlock& block = lw.world.Panels().Ensure(x, y, blockID);
    // Wipes whatever record the tile had, so a new block starts without an old item or owner. The
    // wipe clears the block id too, hence the next line.
    block = PanelBlock{};
    block.blockID = blockID;
    block.owner = c.account->name;
}

bool GameServer::PanelRefusesBreak(Client& c, LoadedWorld& lw, int x, int y) {
    const int blockID = lw.world.At(World::kForeground, x, y).id;
    if (!PanelBlockIDs::IsPanelBlock(blockID)) return false;
    const PanelBlock* block = lw.world.Panels().Find(x, y);
    // A record of another kind than the tile, or one holding nothing, does not stop the break.
    if (block == nullptr || block->blockID != blockID || !block->HoldsItems()) return false;
    const std::string name = catalog.Has(blockID) ? catalog.Get(blockID).name : "block";
    SendNotification(c, "<color=red>Warning", "Empty the " + name + " before breaking it.", 3.0f);
    return true;
}

// Whatever the record still holds goes with it, so PanelRefusesBreak has to be asked first.
void GameServer::PanelBroken(LoadedWorld& lw, int x, int y) {
    lw.world.Panels().Erase(x, y);
}

void GameServer::WritePanelIcons(const World& w, Packet& p) const {
    for (int kind :
         {PanelBlockIDs::kVendingMachine, PanelBlockIDs::kDisplayBlock, PanelBlockIDs::kBlockCollector}) {
        // The count goes ahead of its entries, so both loops must apply the same condition or the
        // reader loses its place. With one filled and one empty display and nothing else, the
        // packet gets 0, then 1 with a tile and an item, then 0.
        int count = 0;
        for (const auto& [key, block] : w.Panels().All()) {
            if (block.blockID == kind && block.itemID != 0 &&
                w.At(World::kForeground, key.first, key.second).id == kind)
                ++count;
        }
        p.Write(static_cast<int32_t>(count));
        for (const auto& [key, block] : w.Panels().All()) {
            if (block.blockID != kind || block.itemID == 0 ||
                w.At(World::kForeground, key.first, key.second).id != kind)
                continue;
            WriteTile(p, key.first, key.second);
            p.Write(static_cast<int32_t>(block.itemID));
        }
    }
}

}  // namespace tessera::server
