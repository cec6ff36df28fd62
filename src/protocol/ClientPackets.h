#pragma once

#include <cstdint>

namespace tessera {

// Identifiers of client-to-server messages. The values are the wire contract;
// gaps are unused. Each comment gives the fields after the identifier.
enum class ClientPackets : int32_t {
    // int client id, string username, string world name, string culture (enter-world request)
    welcomeReceived = 1,
    playerMovement = 2,   // Vector3 position (UDP)
    editWorldData = 3,    // int item id, Vector2 pointer point + (0.5, 0.5)
    takeDroppedItem = 4,  // int pickup id, int item id, int quantity, Vector2 position
    sendChatMessage = 5,  // string text
    // string username, string password, string email ("null" on login), bool isLogin, string version, string
    // device id
    authUser = 6,
    itemAction = 7,          // int action code, int item id, int amount
    leaveWorld = 8,          // int 1
    buyPack = 9,             // int pack id
    buttonClick = 10,        // int button id
    addItemToTrade = 11,     // int item id, int quantity
    tradeAction = 12,        // int action (0 accept, 1 cancel)
    playerSize = 13,         // Vector3 scale (negative x faces left)
    editSignText = 14,       // Vector2 point + (0.5, 0.5), string text
    wearCostume = 15,        // int item id
    changeAnimation = 16,    // int animation id
    changeAccountData = 17,  // no sender
    changeBio = 18,          // string bio
    changeAuthData = 19,     // string current password, string new value, int what (0 password, 1 e-mail)
    // craftRequest and fishingLineStart share 20 and both carry eight bytes;
    // the server cannot tell them apart, and both stay on 20 for compatibility.
    craftRequest = 20,            // int first item id, int second item id
    fishingLineStart = 20,        // Vector2 water point
    fishingLineStop = 21,         // int 0
    FishingRequest = 38,          // int clicked block id, int tile x, int tile y, int lure item id
    FishingResult = 39,           // no sender
    LureBoxClick = 44,            // int tile x, int tile y
    goldParticleEffect = 45,      // Vector2 click position, int own id
    goldTrailEffect = 46,         // Vector2 position
    deepseaEffect = 47,           // Vector2 position, bool isTrail
    flameEffect = 48,             // Vector2 position, bool isTrail
    tridentThrow = 49,            // Vector2 origin, Vector2 target
    colossalSlam = 50,            // Vector2 click position
    goldenBolt = 51,              // Vector2 origin, Vector2 target
    npcTrade = 52,                // int recipe index
    phoenixSickle = 53,           // Vector2 origin, Vector2 target
    seedStationTrade = 54,        // int recipe index
    vendingMachineRequest = 55,   // Vector2 tile
    vendingMachineSetItem = 56,   // Vector2 tile, int item id, int quantity, int price
    vendingMachineBuy = 57,       // Vector2 tile
    vendingMachineCollect = 58,   // Vector2 tile
    vendingMachineIcon = 59,      // no sender
    storageBoxRequest = 60,       // Vector2 tile
    storageBoxAddItem = 61,       // Vector2 tile, int item id
    storageBoxRetrieveItem = 62,  // Vector2 tile, int slot 0-4
    smokehouseRequest = 63,       // Vector2 tile
    smokehouseAddItem = 64,       // Vector2 tile, int item id, int quantity
    questRequest = 65,            // int 0
    questStart = 66,              // int 0
    questSubmit = 67,             // int 0
    questSkip = 68,               // int 0
    vendingMachineAddStock = 69,  // Vector2 tile, int amount
    displayBlockRequest = 70,     // Vector2 tile
    displayBlockSetItem = 71,     // Vector2 tile, int item id, int quantity 1
    displayBlockTakeBack = 72,    // Vector2 tile
    donationBoxRequest = 73,      // Vector2 tile
    donationBoxDonate = 74,       // Vector2 tile, int item id, int quantity
    donationBoxClaim = 75,        // Vector2 tile
    voidScythe = 77,              // Vector2 click position
    flameSword = 78,              // Vector2 origin, Vector2 target
    blockCollectorRequest = 82,   // Vector2 tile
    blockCollectorSetItem = 83,   // Vector2 tile, int item id
    blockCollectorCollect = 84,   // Vector2 tile
    blockCollectorClear = 85,     // Vector2 tile
    celestialWing = 88,           // Vector2 left wing, Vector2 right wing, bool isTrail
    lightningBullet = 90,         // Vector2 origin, Vector2 target
    lightningTrail = 91,          // Vector2 position
    cyberSword = 95,              // Vector2 origin, Vector2 target
    cometScythe = 96,             // Vector2 click position
    legendaryWing = 100,          // Vector2 left wing, Vector2 right wing, bool isTrail
    thorHammer = 101,             // Vector2 click position
    weatherMachine = 102,         // no sender
};

// Every value of the enumeration once, in ascending order (a value two names
// share appears once), so tables keyed by it can be checked for gaps.
inline constexpr ClientPackets kClientPacketIds[] = {
    ClientPackets::welcomeReceived,
    ClientPackets::playerMovement,
    ClientPackets::editWorldData,
    ClientPackets::takeDroppedItem,
    ClientPackets::sendChatMessage,
    ClientPackets::authUser,
    ClientPackets::itemAction,
    ClientPackets::leaveWorld,
    ClientPackets::buyPack,
    ClientPackets::buttonClick,
    ClientPackets::addItemToTrade,
    ClientPackets::tradeAction,
    ClientPackets::playerSize,
    ClientPackets::editSignText,
    ClientPackets::wearCostume,
    ClientPackets::changeAnimation,
    ClientPackets::changeAccountData,
    ClientPackets::changeBio,
    ClientPackets::changeAuthData,
    ClientPackets::craftRequest,
    ClientPackets::fishingLineStop,
    ClientPackets::FishingRequest,
    ClientPackets::FishingResult,
    ClientPackets::LureBoxClick,
    ClientPackets::goldParticleEffect,
    ClientPackets::goldTrailEffect,
    ClientPackets::deepseaEffect,
    ClientPackets::flameEffect,
    ClientPackets::tridentThrow,
    ClientPackets::colossalSlam,
    ClientPackets::goldenBolt,
    ClientPackets::npcTrade,
    ClientPackets::phoenixSickle,
    ClientPackets::seedStationTrade,
    ClientPackets::vendingMachineRequest,
    ClientPackets::vendingMachineSetItem,
    ClientPackets::vendingMachineBuy,
    ClientPackets::vendingMachineCollect,
    ClientPackets::vendingMachineIcon,
    ClientPackets::storageBoxRequest,
    ClientPackets::storageBoxAddItem,
    ClientPackets::storageBoxRetrieveItem,
    ClientPackets::smokehouseRequest,
    ClientPackets::smokehouseAddItem,
    ClientPackets::questRequest,
    ClientPackets::questStart,
    ClientPackets::questSubmit,
    ClientPackets::questSkip,
    ClientPackets::vendingMachineAddStock,
    ClientPackets::displayBlockRequest,
    ClientPackets::displayBlockSetItem,
    ClientPackets::displayBlockTakeBack,
    ClientPackets::donationBoxRequest,
    ClientPackets::donationBoxDonate,
    ClientPackets::donationBoxClaim,
    ClientPackets::voidScythe,
    ClientPackets::flameSword,
    ClientPackets::blockCollectorRequest,
    ClientPackets::blockCollectorSetItem,
    ClientPackets::blockCollectorCollect,
    ClientPackets::blockCollectorClear,
    ClientPackets::celestialWing,
    ClientPackets::lightningBullet,
    ClientPackets::lightningTrail,
    ClientPackets::cyberSword,
    ClientPackets::cometScythe,
    ClientPackets::legendaryWing,
    ClientPackets::thorHammer,
    ClientPackets::weatherMachine,
};

}  // namespace tessera
