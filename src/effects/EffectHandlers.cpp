/*
 * Turns effect messages from other players into local visuals. Each handler names the spawn
 * functions for its message, and the helpers above them read the fields, check the points with
 * Sane and call the spawner through a function pointer. Nothing here sends anything back, so a
 * relayed effect is not relayed again. GoldParticleEffect does its own reading because it must
 * look up the player to find where the spray starts.
 */
#include "effects/EffectHandlers.h"

#include "effects/AuraSystems.h"
#include "effects/EffectKit.h"
#include "effects/LightningBulletProjectile.h"
#include "effects/Projectiles.h"
#include "effects/Strikes.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"

namespace tessera::ClientHandle {

using effects::Sane;

namespace {

using AtPoint = void (*)(engine::Vector2);
using AlongPath = void (*)(engine::Vector2, engine::Vector2);
using OwnedPath = void (*)(engine::Vector2, engine::Vector2, int);

// Every field is read before any is judged, so a short message throws the
// same way whether or not its points are sane.
void SpawnAt(Packet& _packet, AtPoint spawn) {
    // The read order is the wire order here and in the helpers below; swapping two reads would
    // compile and still mix up the fields.
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) spawn(at);
}

void SpawnAlong(Packet& _packet, AlongPath spawn) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    if (Sane(origin) && Sane(target)) spawn(origin, target);
}

// The owner id goes to the spawner as received, without a lookup among the players.
void SpawnOwned(Packet& _packet, OwnedPath spawn) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    const int owner = _packet.ReadInt();
    if (Sane(origin) && Sane(target)) spawn(origin, target, owner);
}

// An aura puff: the idle look while standing, the trail while moving.
void SpawnAura(Packet& _packet, AtPoint idle, AtPoint trail) {
    // `idle` and `trail` have the same type, so exchanging them at a call site compiles without
    // complaint and swaps the two looks.
    const engine::Vector2 at = _packet.ReadVector2();
    const bool isTrail = _packet.ReadBool();
    if (Sane(at)) (isTrail ? trail : idle)(at);
}

// A pair of wings plays the puff at each wing, or at neither when one is off.
void SpawnWings(Packet& _packet, AtPoint idle, AtPoint trail) {
    // Both wings are checked before either plays, so one bad point cannot leave half a pair on
    // screen.
    const engine::Vector2 left = _packet.ReadVector2();
    const engine::Vector2 right = _packet.ReadVector2();
    const bool isTrail = _packet.ReadBool();
    if (!Sane(left) || !Sane(right)) return;
    for (engine::Vector2 at : {left, right})
        (isTrail ? trail : idle)(at);
}

}  // namespace

// The message carries no origin, so it is rebuilt from this client's copy of the wearer. An
// unknown id, or a player whose object is gone, drops the effect quietly.
void GoldParticleEffect(Packet& _packet) {
    const engine::Vector2 click = _packet.ReadVector2();
    const int id = _packet.ReadInt();
    if (!Sane(click)) return;
    auto it = GameManager::players.find(id);
    if (it == GameManager::players.end()) return;
    PlayerManager* player = it->second.Get();
    if (player == nullptr) return;
    // The spray starts at the wearer's hand as the wearer's own client saw it.
    const engine::Vector3 p = player->transform()->position();
    // A negative x scale means the player is mirrored, which moves the hand to the other side: at
    // (10, 5) with scale -1, the spray starts at (9.4, 4.9).
    const float facing = player->transform()->localScale().x < 0 ? -1.0f : 1.0f;
    GoldParticleSystem::Spawn({p.x + 0.6f * facing, p.y - 0.1f}, click);
}

// Relayed trails count against the same kMaxLive as the local player's own, since both go through
// GoldTrailSystem::Spawn.
void GoldTrailEffect(Packet& _packet) {
    SpawnAt(_packet, GoldTrailSystem::Spawn);
}

void DeepseaEffect(Packet& _packet) {
    SpawnAura(_packet, DeepseaParticleSystem::SpawnIdle, DeepseaParticleSystem::SpawnTrail);
}

void FlameEffect(Packet& _packet) {
    SpawnAura(_packet, FlameParticleSystem::SpawnIdle, FlameParticleSystem::SpawnTrail);
}

void TridentThrow(Packet& _packet) {
    SpawnAlong(_packet, TridentProjectile::Spawn);
}

void ColossalSlam(Packet& _packet) {
    SpawnAt(_packet, ColossalSwordProjectile::Spawn);
}

// The spawner must match OwnedPath exactly, since default arguments are not applied through a
// function pointer.
void GoldenBolt(Packet& _packet) {
    SpawnOwned(_packet, GoldenBoltProjectile::Spawn);
}

void PhoenixSickle(Packet& _packet) {
    SpawnOwned(_packet, PhoenixSickleProjectile::Spawn);
}

void VoidScythe(Packet& _packet) {
    SpawnAt(_packet, VoidScytheProjectile::Spawn);
}

void FlameSword(Packet& _packet) {
    SpawnAlong(_packet, FlameSwordProjectile::Spawn);
}

void CelestialWing(Packet& _packet) {
    SpawnWings(_packet, CelestialWingSystem::SpawnIdle, CelestialWingSystem::SpawnTrail);
}

void LightningBullet(Packet& _packet) {
    SpawnAlong(_packet, LightningBulletProjectile::Spawn);
}

// The message has no moving flag, so the trail form is played every time, even when the sender
// stood still.
void LightningTrail(Packet& _packet) {
    SpawnAt(_packet, LightningBulletProjectile::SpawnTrailEffect);
}

void CyberSword(Packet& _packet) {
    SpawnAlong(_packet, CyberSwordEffect::Spawn);
}

void CometScythe(Packet& _packet) {
    SpawnAt(_packet, CometScytheEffect::Spawn);
}

void LegendaryWing(Packet& _packet) {
    SpawnWings(_packet, LegendaryWingSystem::SpawnIdle, LegendaryWingSystem::SpawnTrail);
}

void ThorHammer(Packet& _packet) {
    SpawnAt(_packet, ThorHammerEffect::Spawn);
}

}  // namespace tessera::ClientHandle
