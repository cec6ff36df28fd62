#pragma once

#include "protocol/Packet.h"

namespace tessera {

// The relayed effects of the other players in the world. Each reads its
// fields in order (and may throw, like every handler) and plays the effect;
// points that are not finite or lie beyond any world are ignored.
namespace ClientHandle {
// goldParticleEffect: Vector2 click position, int player id.
void GoldParticleEffect(Packet& _packet);
// goldTrailEffect: Vector2 position.
void GoldTrailEffect(Packet& _packet);
// deepseaEffect: Vector2 position, bool isTrail.
void DeepseaEffect(Packet& _packet);
// flameEffect: Vector2 position, bool isTrail.
void FlameEffect(Packet& _packet);
// tridentThrow: Vector2 origin, Vector2 target.
void TridentThrow(Packet& _packet);
// colossalSlam: Vector2 click position.
void ColossalSlam(Packet& _packet);
// goldenBolt: Vector2 origin, Vector2 target, int owner id.
void GoldenBolt(Packet& _packet);
// phoenixSickle: Vector2 origin, Vector2 target, int owner id.
void PhoenixSickle(Packet& _packet);
// voidScythe: Vector2 click position.
void VoidScythe(Packet& _packet);
// flameSword: Vector2 origin, Vector2 target.
void FlameSword(Packet& _packet);
// celestialWing: Vector2 left wing, Vector2 right wing, bool isTrail.
void CelestialWing(Packet& _packet);
// lightningBullet: Vector2 origin, Vector2 target.
void LightningBullet(Packet& _packet);
// lightningTrail: Vector2 position.
void LightningTrail(Packet& _packet);
// cyberSword: Vector2 origin, Vector2 target.
void CyberSword(Packet& _packet);
// cometScythe: Vector2 click position.
void CometScythe(Packet& _packet);
// legendaryWing: Vector2 left wing, Vector2 right wing, bool isTrail.
void LegendaryWing(Packet& _packet);
// thorHammer: Vector2 click position.
void ThorHammer(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
