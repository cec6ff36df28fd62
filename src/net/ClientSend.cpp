/*
 * Turns game actions into messages for the server. The typed functions pass a message id, a
 * transport choice and their fields to Send, which builds the packet and hands it to SendTCPData
 * or SendUDPData. Those add the length prefix, note the body for a recording or replay, and give
 * the packet to the client's current transport. Without a client or a transport the message is
 * dropped, and callers are told nothing either way. PlayerMovement alone goes by UDP.
 */
#include "net/ClientSend.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/Recording.h"
#include "protocol/ClientPackets.h"

namespace tessera::ClientSend {

namespace {

// Builds the message, sends it and releases it, also when sending throws.
template <typename... Fields>
void Send(ClientPackets id, bool udp, const Fields&... fields) {
    // The fold below writes the fields left to right, so the argument order at each call is the
    // order on the wire. The type of each argument selects how it is written, which is why callers
    // pass integers as int32_t. The packet is a local, so a transport that needs the bytes after
    // this call must hold its own copy.
    Packet packet(id);
    (packet.Write(fields), ...);
    if (udp) {
        SendUDPData(packet);
    } else {
        SendTCPData(packet);
    }
    packet.Dispose();
}

// What a recording or a replay notes of a send: the body after the length prefix.
void NoteSend(Packet& _packet, bool _udp) {
    // With neither a recording nor a replay running, a send costs only these two checks.
    if (!Recorder::active() && !Replay::active()) return;
    // Needs WriteLength to have run: the first four bytes are taken to be the prefix, and a Length
    // below 4 would wrap around in the subtraction. A ButtonClick packet of 12 bytes gives a body
    // of 8, the message id and the button id.
    const std::span<const uint8_t> body =
        std::span<const uint8_t>(_packet.ToArray()).subspan(4, static_cast<size_t>(_packet.Length()) - 4);
    Recorder::Record(body, false, _udp);
    if (Replay::active()) {
        // The id is read with its lowest byte first: 5, 1, 0, 0 gives 5 + 256 = 261. The top byte
        // is made unsigned before the shift so that a value of 128 or more does not overflow a
        // signed int. A body under four bytes logs id 0.
        const int32_t id = body.size() >= 4 ? static_cast<int32_t>(body[0] | body[1] << 8 | body[2] << 16 |
                                                                   static_cast<uint32_t>(body[3]) << 24)
                                            : 0;
        engine::Log::Debug(fmt::format("Replay: not sent ({}, message {}, {} bytes)", _udp ? "udp" : "tcp",
                                       id, body.size()));
    }
}

}  // namespace

void SendTCPData(Packet& _packet) {
    // Has to come before NoteSend, which cuts the prefix off again.
    _packet.WriteLength();
    // Noted before the client and transport are checked, so a replay, which runs without
    // transports, still logs what would have gone out.
    NoteSend(_packet, false);
    if (Client::instance == nullptr) return;
    // The local shared_ptr keeps the transport alive during SendData even if the client swaps or
    // resets its own pointer meanwhile.
    if (auto tcp = Client::instance->tcp()) tcp->SendData(_packet);
}

void SendUDPData(Packet& _packet) {
    _packet.WriteLength();
    NoteSend(_packet, true);
    if (Client::instance == nullptr) return;
    // A non-null transport does not mean an open socket: the client creates the UDP object along
    // with the TCP one, while Welcome connects it later.
    if (auto udp = Client::instance->udp()) udp->SendData(_packet);
}

void PlayerMovement(engine::Vector3 _position) {
    // UDP may lose or reorder datagrams, so this suits a value that the next send replaces, not
    // one that must arrive.
    Send(ClientPackets::playerMovement, true, _position);
}

void EditWorldData(int _newID, engine::Vector2 _mouseCoordinates) {
    // The id goes ahead of the coordinates here, while the panel messages further down put the
    // position first.
    Send(ClientPackets::editWorldData, false, int32_t{_newID}, _mouseCoordinates);
}

void SendChatMessage(const std::string& _message) {
    Send(ClientPackets::sendChatMessage, false, _message);
}

void ItemAction(int _actionID, int _itemID, int _quantity) {
    Send(ClientPackets::itemAction, false, int32_t{_actionID}, int32_t{_itemID}, int32_t{_quantity});
}

void LeaveFromWorld() {
    // The 1 is a fixed field, not a caller's value. Removing it would change the length of the
    // message on the wire.
    Send(ClientPackets::leaveWorld, false, int32_t{1});
}

void BuyPack(int _packID) {
    Send(ClientPackets::buyPack, false, int32_t{_packID});
}

void ButtonClick(int _buttonID) {
    Send(ClientPackets::buttonClick, false, int32_t{_buttonID});
}

void AddItemToTrade(int _itemID, int _quantity) {
    // No row or client id goes out. Those come back in the server's own message, which
    // ClientHandle::AddItemToTrade reads to fill a slot.
    Send(ClientPackets::addItemToTrade, false, int32_t{_itemID}, int32_t{_quantity});
}

void TradeAction(int _actionID) {
    Send(ClientPackets::tradeAction, false, int32_t{_actionID});
}

void PlayerSize(engine::Vector3 _scale) {
    Send(ClientPackets::playerSize, false, _scale);
}

void EditSignText(engine::Vector2 _position, const std::string& _text) {
    Send(ClientPackets::editSignText, false, _position, _text);
}

void WearCostume(int _costumeID) {
    Send(ClientPackets::wearCostume, false, int32_t{_costumeID});
}

void ChangeAnimation(int _animationID) {
    Send(ClientPackets::changeAnimation, false, int32_t{_animationID});
}

void ChangeBio(const std::string& _bio) {
    Send(ClientPackets::changeBio, false, _bio);
}

void ChangeAuthData(const std::string& _password, const std::string& _dataToChangeData, int _dataToChange) {
    // The two strings share a type, so swapping them would compile and go out in the wrong order.
    // The password is written first.
    Send(ClientPackets::changeAuthData, false, _password, _dataToChangeData, int32_t{_dataToChange});
}

void CraftRequest(int itemID1, int itemID2) {
    Send(ClientPackets::craftRequest, false, int32_t{itemID1}, int32_t{itemID2});
}

void FishingLineStart(engine::Vector2 _waterPoint) {
    Send(ClientPackets::fishingLineStart, false, _waterPoint);
}

void FishingLineStop() {
    // A fixed 0 stands as the only field, as in the quest messages below.
    Send(ClientPackets::fishingLineStop, false, int32_t{0});
}

void SendFishingRequest(int _blockID, int _tileX, int _tileY, int _lureID) {
    // Tile coordinates travel as two separate integers here and in LureBoxClick, not as the
    // Vector2 that FishingLineStart sends.
    Send(ClientPackets::FishingRequest, false, int32_t{_blockID}, int32_t{_tileX}, int32_t{_tileY},
         int32_t{_lureID});
}

void LureBoxClick(int _tileX, int _tileY) {
    Send(ClientPackets::LureBoxClick, false, int32_t{_tileX}, int32_t{_tileY});
}

void SendGoldParticleEffect(engine::Vector2 _clickPosition) {
    // The one effect message that carries the sender's id. load() takes a plain int32_t out of the
    // atomic, which a disconnect on another thread can reset; without a handled welcome it is 0.
    Send(ClientPackets::goldParticleEffect, false, _clickPosition, Client::myId.load());
}

void SendGoldTrailEffect(engine::Vector2 _position) {
    Send(ClientPackets::goldTrailEffect, false, _position);
}

void SendDeepseaEffect(engine::Vector2 _position, bool _isTrail) {
    // One message covers both the trail and the other form, told apart by the flag, where the gold
    // effect has two message ids. The flag is passed as a bool, without the int32_t cast integers
    // get.
    Send(ClientPackets::deepseaEffect, false, _position, _isTrail);
}

void SendFlameEffect(engine::Vector2 _position, bool _isTrail) {
    Send(ClientPackets::flameEffect, false, _position, _isTrail);
}

void SendTridentThrow(engine::Vector2 _origin, engine::Vector2 _target) {
    // Origin goes before target, as in the other two-point weapon messages below. Both are
    // Vector2, so the compiler will not catch a swap.
    Send(ClientPackets::tridentThrow, false, _origin, _target);
}

void SendColossalSlam(engine::Vector2 _clickPosition) {
    Send(ClientPackets::colossalSlam, false, _clickPosition);
}

void SendGoldenBolt(engine::Vector2 _origin, engine::Vector2 _target) {
    Send(ClientPackets::goldenBolt, false, _origin, _target);
}

void SendPhoenixSickle(engine::Vector2 _origin, engine::Vector2 _target) {
    Send(ClientPackets::phoenixSickle, false, _origin, _target);
}

void SendVoidScythe(engine::Vector2 _clickPosition) {
    Send(ClientPackets::voidScythe, false, _clickPosition);
}

void SendFlameSword(engine::Vector2 _origin, engine::Vector2 _target) {
    Send(ClientPackets::flameSword, false, _origin, _target);
}

void SendCelestialEffect(engine::Vector2 _leftWing, engine::Vector2 _rightWing, bool _isTrail) {
    // The left wing is written before the right, the same layout as SendLegendaryWing.
    Send(ClientPackets::celestialWing, false, _leftWing, _rightWing, _isTrail);
}

void SendLightningBullet(engine::Vector2 _origin, engine::Vector2 _target) {
    Send(ClientPackets::lightningBullet, false, _origin, _target);
}

void SendLightningTrail(engine::Vector2 _position) {
    Send(ClientPackets::lightningTrail, false, _position);
}

void SendCyberSword(engine::Vector2 _origin, engine::Vector2 _target) {
    Send(ClientPackets::cyberSword, false, _origin, _target);
}

void SendCometScythe(engine::Vector2 _clickPosition) {
    Send(ClientPackets::cometScythe, false, _clickPosition);
}

void SendLegendaryWing(engine::Vector2 _leftWing, engine::Vector2 _rightWing, bool _isTrail) {
    Send(ClientPackets::legendaryWing, false, _leftWing, _rightWing, _isTrail);
}

void SendThorHammer(engine::Vector2 _clickPosition) {
    Send(ClientPackets::thorHammer, false, _clickPosition);
}

void NPCTrade(int _tradeIndex) {
    // Has the same payload as SeedStationTrade; only the message id tells the two apart.
    Send(ClientPackets::npcTrade, false, int32_t{_tradeIndex});
}

void SeedStationTrade(int _tradeIndex) {
    Send(ClientPackets::seedStationTrade, false, int32_t{_tradeIndex});
}

void VendingMachineRequest(engine::Vector2 _position) {
    // The position is the only field, so it alone says which machine is meant. The storage,
    // smokehouse, display, donation and collector requests work the same way.
    Send(ClientPackets::vendingMachineRequest, false, _position);
}

void VendingMachineSetItem(engine::Vector2 _position, int _itemID, int _quantity, int _price) {
    // Item, quantity and price are three integers in a row, so their order here is all that gives
    // them meaning.
    Send(ClientPackets::vendingMachineSetItem, false, _position, int32_t{_itemID}, int32_t{_quantity},
         int32_t{_price});
}

void VendingMachineBuy(engine::Vector2 _position) {
    Send(ClientPackets::vendingMachineBuy, false, _position);
}

void VendingMachineCollect(engine::Vector2 _position) {
    Send(ClientPackets::vendingMachineCollect, false, _position);
}

void VendingMachineAddStock(engine::Vector2 _position, int _amount) {
    Send(ClientPackets::vendingMachineAddStock, false, _position, int32_t{_amount});
}

void StorageBoxRequest(engine::Vector2 _position) {
    Send(ClientPackets::storageBoxRequest, false, _position);
}

void StorageBoxAddItem(engine::Vector2 _position, int _itemID) {
    // Carries no quantity, unlike SmokehouseAddItem.
    Send(ClientPackets::storageBoxAddItem, false, _position, int32_t{_itemID});
}

void StorageBoxRetrieveItem(engine::Vector2 _position, int _slotIndex) {
    // Names a slot index, not an item id as StorageBoxAddItem does; the two are both plain
    // integers and easy to mix up.
    Send(ClientPackets::storageBoxRetrieveItem, false, _position, int32_t{_slotIndex});
}

void SmokehouseRequest(engine::Vector2 _position) {
    Send(ClientPackets::smokehouseRequest, false, _position);
}

void SmokehouseAddItem(engine::Vector2 _position, int _itemID, int _quantity) {
    Send(ClientPackets::smokehouseAddItem, false, _position, int32_t{_itemID}, int32_t{_quantity});
}

void QuestRequest() {
    // The four quest messages have identical payloads and differ only in their id.
    Send(ClientPackets::questRequest, false, int32_t{0});
}

void QuestStart() {
    Send(ClientPackets::questStart, false, int32_t{0});
}

void QuestSubmit() {
    Send(ClientPackets::questSubmit, false, int32_t{0});
}

void QuestSkip() {
    Send(ClientPackets::questSkip, false, int32_t{0});
}

void DisplayBlockRequest(engine::Vector2 _position) {
    Send(ClientPackets::displayBlockRequest, false, _position);
}

void DisplayBlockSetItem(engine::Vector2 _position, int _itemID, int _quantity) {
    Send(ClientPackets::displayBlockSetItem, false, _position, int32_t{_itemID}, int32_t{_quantity});
}

void DisplayBlockTakeBack(engine::Vector2 _position) {
    Send(ClientPackets::displayBlockTakeBack, false, _position);
}

void DonationBoxRequest(engine::Vector2 _position) {
    Send(ClientPackets::donationBoxRequest, false, _position);
}

void DonationBoxDonate(engine::Vector2 _position, int _itemID, int _quantity) {
    Send(ClientPackets::donationBoxDonate, false, _position, int32_t{_itemID}, int32_t{_quantity});
}

void DonationBoxClaim(engine::Vector2 _position) {
    Send(ClientPackets::donationBoxClaim, false, _position);
}

void BlockCollectorRequest(engine::Vector2 _position) {
    Send(ClientPackets::blockCollectorRequest, false, _position);
}

void BlockCollectorSetItem(engine::Vector2 _position, int _itemID) {
    // Sends the item id alone, while DisplayBlockSetItem and DonationBoxDonate also send a
    // quantity.
    Send(ClientPackets::blockCollectorSetItem, false, _position, int32_t{_itemID});
}

void BlockCollectorCollect(engine::Vector2 _position) {
    Send(ClientPackets::blockCollectorCollect, false, _position);
}

void BlockCollectorClear(engine::Vector2 _position) {
    // Matches BlockCollectorCollect in everything but the message id, so that id alone decides
    // between collecting and clearing.
    Send(ClientPackets::blockCollectorClear, false, _position);
}

}  // namespace tessera::ClientSend
