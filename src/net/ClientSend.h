#pragma once

#include <string>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "protocol/Packet.h"

namespace tessera {

// One sender per client message, named after it; every one uses TCP except
// PlayerMovement. Senders whose fields come from interface or world state
// (AuthUser, SendIntoGame, TakeDroppedItem, and the no-argument forms of
// PlayerMovement and PlayerSize) are declared here by the subsystems that own
// that state. Main thread.
namespace ClientSend {

// Prefixes the length and hands the packet to the transport.
void SendTCPData(Packet& _packet);
// Prefixes the length; the transport adds the client id in front.
void SendUDPData(Packet& _packet);

void PlayerMovement(engine::Vector3 _position);
void EditWorldData(int _newID, engine::Vector2 _mouseCoordinates);
void SendChatMessage(const std::string& _message);
void ItemAction(int _actionID, int _itemID, int _quantity);
void LeaveFromWorld();
void BuyPack(int _packID);
void ButtonClick(int _buttonID);
void AddItemToTrade(int _itemID, int _quantity);
void TradeAction(int _actionID);
void PlayerSize(engine::Vector3 _scale);
void EditSignText(engine::Vector2 _position, const std::string& _text);
void WearCostume(int _costumeID);
void ChangeAnimation(int _animationID);
void ChangeBio(const std::string& _bio);
void ChangeAuthData(const std::string& _password, const std::string& _dataToChangeData, int _dataToChange);
void CraftRequest(int itemID1, int itemID2);

void FishingLineStart(engine::Vector2 _waterPoint);
void FishingLineStop();
void SendFishingRequest(int _blockID, int _tileX, int _tileY, int _lureID);
void LureBoxClick(int _tileX, int _tileY);

// Weapon and cosmetic effects.
void SendGoldParticleEffect(engine::Vector2 _clickPosition);
void SendGoldTrailEffect(engine::Vector2 _position);
void SendDeepseaEffect(engine::Vector2 _position, bool _isTrail);
void SendFlameEffect(engine::Vector2 _position, bool _isTrail);
void SendTridentThrow(engine::Vector2 _origin, engine::Vector2 _target);
void SendColossalSlam(engine::Vector2 _clickPosition);
void SendGoldenBolt(engine::Vector2 _origin, engine::Vector2 _target);
void SendPhoenixSickle(engine::Vector2 _origin, engine::Vector2 _target);
void SendVoidScythe(engine::Vector2 _clickPosition);
void SendFlameSword(engine::Vector2 _origin, engine::Vector2 _target);
void SendCelestialEffect(engine::Vector2 _leftWing, engine::Vector2 _rightWing, bool _isTrail);
void SendLightningBullet(engine::Vector2 _origin, engine::Vector2 _target);
void SendLightningTrail(engine::Vector2 _position);
void SendCyberSword(engine::Vector2 _origin, engine::Vector2 _target);
void SendCometScythe(engine::Vector2 _clickPosition);
void SendLegendaryWing(engine::Vector2 _leftWing, engine::Vector2 _rightWing, bool _isTrail);
void SendThorHammer(engine::Vector2 _clickPosition);

void NPCTrade(int _tradeIndex);
void SeedStationTrade(int _tradeIndex);

// Block panels; the position is the panel's tile.
void VendingMachineRequest(engine::Vector2 _position);
void VendingMachineSetItem(engine::Vector2 _position, int _itemID, int _quantity, int _price);
void VendingMachineBuy(engine::Vector2 _position);
void VendingMachineCollect(engine::Vector2 _position);
void VendingMachineAddStock(engine::Vector2 _position, int _amount);
void StorageBoxRequest(engine::Vector2 _position);
void StorageBoxAddItem(engine::Vector2 _position, int _itemID);
void StorageBoxRetrieveItem(engine::Vector2 _position, int _slotIndex);
void SmokehouseRequest(engine::Vector2 _position);
void SmokehouseAddItem(engine::Vector2 _position, int _itemID, int _quantity);
void QuestRequest();
void QuestStart();
void QuestSubmit();
void QuestSkip();
void DisplayBlockRequest(engine::Vector2 _position);
void DisplayBlockSetItem(engine::Vector2 _position, int _itemID, int _quantity = 1);
void DisplayBlockTakeBack(engine::Vector2 _position);
void DonationBoxRequest(engine::Vector2 _position);
void DonationBoxDonate(engine::Vector2 _position, int _itemID, int _quantity);
void DonationBoxClaim(engine::Vector2 _position);
void BlockCollectorRequest(engine::Vector2 _position);
void BlockCollectorSetItem(engine::Vector2 _position, int _itemID);
void BlockCollectorCollect(engine::Vector2 _position);
void BlockCollectorClear(engine::Vector2 _position);

}  // namespace ClientSend

}  // namespace tessera
