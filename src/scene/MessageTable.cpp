/*
 * Declares which server messages the client handles, with what function and in which state. Rows
 * supplies the handled messages, Unhandled the known ones that have no handler, and GameSession
 * answers whether the player is logged in or in a world. GameMessageTable joins the three into one
 * constant table. The table itself never changes after that: what varies while the game runs is
 * the answer of GameSession, which reads the managers anew on each question.
 */
#include "scene/MessageTable.h"

#include "effects/EffectHandlers.h"
#include "fishing/FishingManager.h"
#include "game/GameManager.h"
#include "inventory/InventoryManager.h"
#include "inventory/TradeManager.h"
#include "net/ClientHandle.h"
#include "panels/BlockCollectorUI.h"
#include "panels/DisplayBlockUI.h"
#include "panels/DonationBoxUI.h"
#include "panels/NPCTradeUI.h"
#include "panels/QuestUI.h"
#include "panels/SeedStationUI.h"
#include "panels/SmokehouseUI.h"
#include "panels/StorageBoxUI.h"
#include "panels/VendingMachineUI.h"
#include "players/PlayerHandlers.h"
#include "ui/Account.h"
#include "ui/Chat.h"
#include "ui/Shop.h"
#include "world/DroppedItem.h"
#include "world/WorldFlow.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"

namespace tessera::scene {

namespace {

// Logged in once a login reply named the account; in a world from the world
// data until the world is left or the connection drops.
class GameSession final : public SessionState {
public:
    // GameSession keeps no state or pointer of its own. It looks the manager up on each call, so
    // it stays valid when a manager is created after the table, and a missing manager simply
    // counts as not logged in.
    bool LoggedIn() const override {
        const GameManager* gm = GameManager::instance;
        // The user name doubles as the login flag. Code that sets it opens the rows that need
        // LoggedIn, and code that empties it closes them again.
        return gm != nullptr && !gm->username.empty();
    }
    // This does not look at LoggedIn: the two answers come from different managers and are
    // independent here. Code that ends a session has to see to both the user name and the world
    // flag.
    bool InWorld() const override {
        const WorldManager* wm = WorldManager::instance;
        // Having a WorldManager is not enough, since it can exist with no world loaded; the flag
        // must be true as well.
        return wm != nullptr && wm->worldDataFilled;
    }
};

// Each row's name repeats the handler function's name, which may differ from the identifier:
// tempWorldData is listed as GetWorldData. Choose the needed state by when a message may arrive,
// not by its topic. Welcome and AuthUser take Any because no user name may be known yet, and
// JoinWorld and GetWorldData ask just for LoggedIn because InWorld stays false until the world
// data is filled. Inventory rows also ask for LoggedIn, so they are not tied to a world.
// ClientHandle is a namespace, and the header that declares a new handler has to be included
// above.
std::vector<HandlerRow> Rows() {
    using S = ServerPackets;
    using N = HandlerNeeds;
    namespace H = ClientHandle;
    // To handle a message, add its row here and take it off the list below.
    return {
        // identifier, handler name, the state it needs, handler
        {S::welcome, "Welcome", N::Any, &H::Welcome},
        {S::sendItemData, "GetItemData", N::LoggedIn, &H::GetItemData},
        {S::editWorldData, "EditWorldData", N::InWorld, &H::EditWorldData},
        {S::authUser, "AuthUser", N::Any, &H::AuthUser},
        {S::reply, "Reply", N::LoggedIn, &H::Reply},
        {S::setPosition, "SetPosition", N::LoggedIn, &H::SetPosition},
        {S::joinWorld, "JoinWorld", N::LoggedIn, &H::JoinWorld},
        {S::signData, "SignData", N::InWorld, &H::SignData},
        {S::tempWorldData, "GetWorldData", N::LoggedIn, &H::GetWorldData},
        {S::sendActiveWorlds, "GetActiveWorlds", N::LoggedIn, &H::GetActiveWorlds},
        {S::sendOrbelCount, "GetOrbelCount", N::LoggedIn, &H::GetOrbelCount},
        {S::sendPackData, "GetPackData", N::LoggedIn, &H::GetPackData},
        {S::sendNews, "GetNews", N::LoggedIn, &H::GetNews},
        {S::updateAccountData, "GetAccountData", N::LoggedIn, &H::GetAccountData},
        {S::updateClientData, "UpdateClientData", N::LoggedIn, &H::UpdateClientData},
        {S::vendingMachineData, "VendingMachineData", N::InWorld, &H::VendingMachineData},
        {S::vendingMachineIcon, "VendingMachineIcon", N::InWorld, &H::VendingMachineIcon},
        {S::storageBoxData, "StorageBoxData", N::InWorld, &H::StorageBoxData},
        {S::npcTradeResult, "NPCTradeResult", N::InWorld, &H::NPCTradeResult},
        {S::seedStationTradeResult, "SeedStationTradeResult", N::InWorld, &H::SeedStationTradeResult},
        // The quest is the player's, not the world's: its state is shown whenever it arrives.
        {S::questData, "QuestData", N::LoggedIn, &H::QuestData},
        {S::smokehouseData, "SmokehouseData", N::InWorld, &H::SmokehouseData},
        {S::displayBlockData, "DisplayBlockData", N::InWorld, &H::DisplayBlockData},
        {S::donationBoxData, "DonationBoxData", N::InWorld, &H::DonationBoxData},
        {S::blockCollectorData, "BlockCollectorData", N::InWorld, &H::BlockCollectorData},
        {S::weatherMachine, "WeatherMachine", N::InWorld, &H::WeatherMachine},
        {S::spawnPlayer, "SpawnPlayer", N::InWorld, &H::SpawnPlayer},
        {S::playerPosition, "PlayerPosition", N::InWorld, &H::PlayerPosition},
        {S::playerSize, "PlayerSize", N::InWorld, &H::PlayerSize},
        {S::disconnectUser, "DisconnectUser", N::InWorld, &H::DisconnectUser},
        {S::editCostumeData, "EditCostumeData", N::InWorld, &H::EditCostumeData},
        {S::changeAnimation, "ChangeAnimation", N::InWorld, &H::ChangeAnimation},
        {S::setHealth, "SetHealth", N::InWorld, &H::SetHealth},
        {S::setStatus, "SetStatus", N::InWorld, &H::SetStatus},
        {S::sendInventoryData, "GetInventoryData", N::LoggedIn, &H::GetInventoryData},
        {S::editInventoryData, "EditInventoryData", N::LoggedIn, &H::EditInventoryData},
        {S::createDroppedItem, "CreateDroppedItem", N::InWorld, &H::CreateDroppedItem},
        {S::removeDroppedItem, "RemoveDroppedItem", N::InWorld, &H::RemoveDroppedItem},
        {S::sendChatMessage, "GetChatMessage", N::InWorld, &H::GetChatMessage},
        {S::sendChatBubble, "GetChatBubble", N::InWorld, &H::GetChatBubble},
        {S::sendNotification, "GetNotification", N::Any, &H::GetNotification},
        {S::createTrade, "CreateTrade", N::InWorld, &H::CreateTrade},
        {S::addItemToTrade, "AddItemToTrade", N::InWorld, &H::AddItemToTrade},
        {S::removeTrade, "RemoveTrade", N::Any, &H::RemoveTrade},
        {S::goldParticleEffect, "GoldParticleEffect", N::InWorld, &H::GoldParticleEffect},
        {S::goldTrailEffect, "GoldTrailEffect", N::InWorld, &H::GoldTrailEffect},
        {S::deepseaEffect, "DeepseaEffect", N::InWorld, &H::DeepseaEffect},
        {S::flameEffect, "FlameEffect", N::InWorld, &H::FlameEffect},
        {S::tridentThrow, "TridentThrow", N::InWorld, &H::TridentThrow},
        {S::colossalSlam, "ColossalSlam", N::InWorld, &H::ColossalSlam},
        {S::goldenBolt, "GoldenBolt", N::InWorld, &H::GoldenBolt},
        {S::phoenixSickle, "PhoenixSickle", N::InWorld, &H::PhoenixSickle},
        {S::voidScythe, "VoidScythe", N::InWorld, &H::VoidScythe},
        {S::flameSword, "FlameSword", N::InWorld, &H::FlameSword},
        {S::celestialWing, "CelestialWing", N::InWorld, &H::CelestialWing},
        {S::lightningBullet, "LightningBullet", N::InWorld, &H::LightningBullet},
        {S::lightningTrail, "LightningTrail", N::InWorld, &H::LightningTrail},
        {S::cyberSword, "CyberSword", N::InWorld, &H::CyberSword},
        {S::cometScythe, "CometScythe", N::InWorld, &H::CometScythe},
        {S::legendaryWing, "LegendaryWing", N::InWorld, &H::LegendaryWing},
        {S::thorHammer, "ThorHammer", N::InWorld, &H::ThorHammer},
        {S::FishingResult, "FishingResult", N::InWorld, &H::FishingResult},
        {S::fishingLineStart, "FishingLineStart", N::InWorld, &H::FishingLineStart},
        {S::fishingLineStop, "FishingLineStop", N::InWorld, &H::FishingLineStop},
    };
}

// Server identifiers without a handler: some by design (sendWorldData,
// tradeAction, createDialog, FishingRequest), the rest until their subsystem
// joins the table. Such a message is logged and dropped.
std::vector<ServerPackets> Unhandled() {
    using S = ServerPackets;
    // None of these identifiers has a row in Rows. Keep the two lists apart, so that an identifier
    // is declared either as handled or as dropped, and not as both.
    return {
        S::sendWorldData,
        S::tradeAction,
        S::createDialog,
        S::FishingRequest,
    };
}

}  // namespace

// Callers get a shared pointer to a constant table, so they can hold it for as long as they like
// but cannot alter it for one another.
std::shared_ptr<const HandlerTable> GameMessageTable() {
    // A local static is initialised once, on the first call, and the language makes that step safe
    // even when several threads arrive together. Rows and Unhandled therefore run a single time,
    // and a later change to what they return would have no effect on the running program.
    static const std::shared_ptr<const HandlerTable> table =
        std::make_shared<const HandlerTable>(Rows(), Unhandled(), std::make_shared<const GameSession>());
    // This copies the pointer, not the table. The static keeps its own share, so the table
    // survives when a connection lets go of its copy and the next one gets the same object.
    return table;
}

}  // namespace tessera::scene
