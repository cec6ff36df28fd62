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
    const float facing = player->transform()->localScale().x < 0 ? -1.0f : 1.0f;
    GoldParticleSystem::Spawn({p.x + 0.6f * facing, p.y - 0.1f}, click);
}

void GoldTrailEffect(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) GoldTrailSystem::Spawn(at);
}

void DeepseaEffect(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    const bool isTrail = _packet.ReadBool();
    if (!Sane(at)) return;
    if (isTrail)
        DeepseaParticleSystem::SpawnTrail(at);
    else
        DeepseaParticleSystem::SpawnIdle(at);
}

void FlameEffect(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    const bool isTrail = _packet.ReadBool();
    if (!Sane(at)) return;
    if (isTrail)
        FlameParticleSystem::SpawnTrail(at);
    else
        FlameParticleSystem::SpawnIdle(at);
}

void TridentThrow(Packet& _packet) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    if (Sane(origin) && Sane(target)) TridentProjectile::Spawn(origin, target);
}

void ColossalSlam(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) ColossalSwordProjectile::Spawn(at);
}

void GoldenBolt(Packet& _packet) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    const int owner = _packet.ReadInt();
    if (Sane(origin) && Sane(target)) GoldenBoltProjectile::Spawn(origin, target, owner);
}

void PhoenixSickle(Packet& _packet) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    const int owner = _packet.ReadInt();
    if (Sane(origin) && Sane(target)) PhoenixSickleProjectile::Spawn(origin, target, owner);
}

void VoidScythe(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) VoidScytheProjectile::Spawn(at);
}

void FlameSword(Packet& _packet) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    if (Sane(origin) && Sane(target)) FlameSwordProjectile::Spawn(origin, target);
}

void CelestialWing(Packet& _packet) {
    const engine::Vector2 left = _packet.ReadVector2();
    const engine::Vector2 right = _packet.ReadVector2();
    const bool isTrail = _packet.ReadBool();
    if (!Sane(left) || !Sane(right)) return;
    for (engine::Vector2 at : {left, right}) {
        if (isTrail)
            CelestialWingSystem::SpawnTrail(at);
        else
            CelestialWingSystem::SpawnIdle(at);
    }
}

void LightningBullet(Packet& _packet) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    if (Sane(origin) && Sane(target)) LightningBulletProjectile::Spawn(origin, target);
}

void LightningTrail(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) LightningBulletProjectile::SpawnTrailEffect(at);
}

void CyberSword(Packet& _packet) {
    const engine::Vector2 origin = _packet.ReadVector2();
    const engine::Vector2 target = _packet.ReadVector2();
    if (Sane(origin) && Sane(target)) CyberSwordEffect::Spawn(origin, target);
}

void CometScythe(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) CometScytheEffect::Spawn(at);
}

void LegendaryWing(Packet& _packet) {
    const engine::Vector2 left = _packet.ReadVector2();
    const engine::Vector2 right = _packet.ReadVector2();
    const bool isTrail = _packet.ReadBool();
    if (!Sane(left) || !Sane(right)) return;
    for (engine::Vector2 at : {left, right}) {
        if (isTrail)
            LegendaryWingSystem::SpawnTrail(at);
        else
            LegendaryWingSystem::SpawnIdle(at);
    }
}

void ThorHammer(Packet& _packet) {
    const engine::Vector2 at = _packet.ReadVector2();
    if (Sane(at)) ThorHammerEffect::Spawn(at);
}

}  // namespace tessera::ClientHandle
