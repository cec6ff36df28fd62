#pragma once

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "protocol/Packet.h"

namespace tessera {

namespace ClientHandle {
// spawnPlayer: int id, string username, int accountLevel, string nationality, Vector2 position,
// Vector2 size, Vector2 collisionSize, string costume list, string bio, int level.
void SpawnPlayer(Packet& _packet);
// playerPosition: int id, Vector2 position.
void PlayerPosition(Packet& _packet);
// playerSize: int id, Vector2 scale.
void PlayerSize(Packet& _packet);
// disconnectUser: int id, bool silent.
void DisconnectUser(Packet& _packet);
// setHealth: int player id, int health.
void SetHealth(Packet& _packet);
// setStatus: int player id, int status kind, bool value.
void SetStatus(Packet& _packet);
// changeAnimation: int player id, int animation id.
void ChangeAnimation(Packet& _packet);
// editCostumeData: int player id, int item id (0 takes off), int slot 0-7.
void EditCostumeData(Packet& _packet);
void CleanupOrphanedPlayers();
}  // namespace ClientHandle

namespace Players {
// Positions beyond this, in either axis, are not a place in any world; the
// physics engine aborts on non-finite ones. Both are ignored when relayed.
constexpr float kMaxCoordinate = 100000.0f;
// Scales and collider sizes beyond this (or non-finite) are ignored.
constexpr float kMaxScale = 100.0f;
bool SanePosition(engine::Vector2 v);
bool SaneScale(engine::Vector2 v);

}  // namespace Players

// This subsystem's part in leaving a world (players, pets) and in the
// lost-connection clean-up, for as long as the component lives.
class PlayerHooks : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Connection leave_, pets_, cleanup_;
};

}  // namespace tessera
