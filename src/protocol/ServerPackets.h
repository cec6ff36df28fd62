#pragma once

#include <cstdint>

namespace tessera {

// Identifiers of server-to-client messages. The values are the wire contract;
// gaps are unused. Each comment gives the fields after the identifier.
enum class ServerPackets : int32_t {
    welcome = 1,  // string greeting (ignored), int client id, string item atlas address
    // int id, string username, int accountLevel, string nationality, Vector2 position, Vector2 scale, Vector2
    // collisionSize, string costume list ":a:b", string bio, int level
    spawnPlayer = 2,
    playerPosition = 3,  // int id, Vector2 position
    playerSize = 4,      // int id, Vector2 scale
    disconnectUser = 5,  // int id, bool silent
    sendItemData = 6,    // int count, then count times: int length, length bytes of one Item as UTF-8 JSON
    sendWorldData = 7,   // no handler; world data arrives as tempWorldData
    // int item id (0 empty), int health, Vector2 tile, int layer (0 fore, 1 back), int unused
    editWorldData = 8,
    sendInventoryData = 9,   // string compressed inventory JSON, string compressed text (decoded, unused)
    editInventoryData = 10,  // int item id, int new quantity
    createDroppedItem = 11,  // int pickup id, int item id, int quantity, Vector2 position
    removeDroppedItem = 12,  // int pickup id, bool quiet
    sendChatMessage = 13,    // string log line (rich text)
    sendChatBubble = 14,     // int speaker id, string text, float seconds
    // string username, string password, int code; when code 0: string bio, int level, int role, long orbels,
    // string friends, string owned worlds
    authUser = 15,
    reply = 16,         // int code (1 left world, 2 hide claim, 3 no world)
    sendPackData = 17,  // string Pack JSON objects joined by "|"
    setPosition = 18,   // Vector2 local player position
    createTrade = 19,   // int (unused)
    // int item id, int quantity (0 empties), int row 0-3, int client id of the changed side
    addItemToTrade = 20,
    tradeAction = 21,       // no handler
    removeTrade = 22,       // int (unused)
    sendNotification = 23,  // string title, string text, float seconds
    joinWorld = 24,         // string world name
    signData = 25,          // Vector2 tile, string text, int mode (0 add, 1 remove, 2 replace)
    editCostumeData = 26,   // int player id, int item id (0 take off), int slot 0-7
    changeAnimation = 27,   // int player id, int animation id
    setHealth = 28,         // int player id, int health
    setStatus = 29,         // int player id, int status kind, bool value
    // string name, int width, int height, int fgLen, int bgLen, fgLen bytes, bgLen bytes, string sky colour,
    // string signs, int value, string owner, 3 x (int n, n x (Vector2 tile, int item id)) for
    // vending/display/collector icons, string theme
    tempWorldData = 30,
    sendActiveWorlds = 31,        // string popular world, string "name:count|..."
    createDialog = 32,            // no handler
    sendNews = 33,                // string News JSON objects joined by "|"
    sendOrbelCount = 34,          // long orbels
    updateAccountData = 35,       // long orbels, int level, int role, string friends, string owned worlds
    updateClientData = 36,        // int player id, string bio, int role, int level
    FishingRequest = 38,          // no handler
    FishingResult = 39,           // int item id (-1 nothing), int amount
    fishingLineStart = 40,        // int player id, Vector2 water point
    fishingLineStop = 41,         // int player id
    goldParticleEffect = 45,      // Vector2 click position, int player id
    goldTrailEffect = 46,         // Vector2 position
    deepseaEffect = 47,           // Vector2 position, bool isTrail
    flameEffect = 48,             // Vector2 position, bool isTrail
    tridentThrow = 49,            // Vector2 origin, Vector2 target
    colossalSlam = 50,            // Vector2 click position
    goldenBolt = 51,              // Vector2 origin, Vector2 target, int owner id
    npcTradeResult = 52,          // bool success, int unused, int unused
    phoenixSickle = 53,           // Vector2 origin, Vector2 target, int owner id
    seedStationTradeResult = 54,  // bool success
    // Vector2 tile, string owner, int item id, int quantity, int units per purchase, int price, int locked
    // proceeds, bool viewer is owner
    vendingMachineData = 55,
    vendingMachineIcon = 59,  // Vector2 tile, int item id
    storageBoxData = 60,      // Vector2 tile, string owner, 5 x (int item id, int quantity)
    smokehouseData = 61,      // Vector2 tile, int item id, int quantity, long remaining seconds
    questData = 62,  // int quest id (-1 none), string description, int progress, int required, bool delivery
    displayBlockData = 63,  // Vector2 tile, int item id, int quantity
    // Vector2 tile, string owner, 5 x (int item id, int quantity, string donor), bool viewer is owner
    donationBoxData = 64,
    voidScythe = 77,          // Vector2 click position
    flameSword = 78,          // Vector2 origin, Vector2 target
    blockCollectorData = 80,  // Vector2 tile, int item id, int quantity
    celestialWing = 88,       // Vector2 left wing, Vector2 right wing, bool isTrail
    lightningBullet = 90,     // Vector2 origin, Vector2 target
    lightningTrail = 91,      // Vector2 position
    cyberSword = 95,          // Vector2 origin, Vector2 target
    cometScythe = 96,         // Vector2 click position
    legendaryWing = 100,      // Vector2 left wing, Vector2 right wing, bool isTrail
    thorHammer = 101,         // Vector2 click position
    weatherMachine = 102,     // string theme
};

// Every value of the enumeration once, in ascending order (a value two names
// share appears once), so tables keyed by it can be checked for gaps.
inline constexpr ServerPackets kServerPacketIds[] = {
    ServerPackets::welcome,
    ServerPackets::spawnPlayer,
    ServerPackets::playerPosition,
    ServerPackets::playerSize,
    ServerPackets::disconnectUser,
    ServerPackets::sendItemData,
    ServerPackets::sendWorldData,
    ServerPackets::editWorldData,
    ServerPackets::sendInventoryData,
    ServerPackets::editInventoryData,
    ServerPackets::createDroppedItem,
    ServerPackets::removeDroppedItem,
    ServerPackets::sendChatMessage,
    ServerPackets::sendChatBubble,
    ServerPackets::authUser,
    ServerPackets::reply,
    ServerPackets::sendPackData,
    ServerPackets::setPosition,
    ServerPackets::createTrade,
    ServerPackets::addItemToTrade,
    ServerPackets::tradeAction,
    ServerPackets::removeTrade,
    ServerPackets::sendNotification,
    ServerPackets::joinWorld,
    ServerPackets::signData,
    ServerPackets::editCostumeData,
    ServerPackets::changeAnimation,
    ServerPackets::setHealth,
    ServerPackets::setStatus,
    ServerPackets::tempWorldData,
    ServerPackets::sendActiveWorlds,
    ServerPackets::createDialog,
    ServerPackets::sendNews,
    ServerPackets::sendOrbelCount,
    ServerPackets::updateAccountData,
    ServerPackets::updateClientData,
    ServerPackets::FishingRequest,
    ServerPackets::FishingResult,
    ServerPackets::fishingLineStart,
    ServerPackets::fishingLineStop,
    ServerPackets::goldParticleEffect,
    ServerPackets::goldTrailEffect,
    ServerPackets::deepseaEffect,
    ServerPackets::flameEffect,
    ServerPackets::tridentThrow,
    ServerPackets::colossalSlam,
    ServerPackets::goldenBolt,
    ServerPackets::npcTradeResult,
    ServerPackets::phoenixSickle,
    ServerPackets::seedStationTradeResult,
    ServerPackets::vendingMachineData,
    ServerPackets::vendingMachineIcon,
    ServerPackets::storageBoxData,
    ServerPackets::smokehouseData,
    ServerPackets::questData,
    ServerPackets::displayBlockData,
    ServerPackets::donationBoxData,
    ServerPackets::voidScythe,
    ServerPackets::flameSword,
    ServerPackets::blockCollectorData,
    ServerPackets::celestialWing,
    ServerPackets::lightningBullet,
    ServerPackets::lightningTrail,
    ServerPackets::cyberSword,
    ServerPackets::cometScythe,
    ServerPackets::legendaryWing,
    ServerPackets::thorHammer,
    ServerPackets::weatherMachine,
};

}  // namespace tessera
