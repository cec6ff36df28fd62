/*
 * Plays the local player's item effects and tells the server about them. PlayWeapon handles a use
 * aimed from one point to another, PlayAura the recurring look of an item that is standing or
 * moving. In both, the item id selects the effect, which is spawned locally first and then sent
 * through ClientSend; the handlers in ClientHandle play the matching effect on the receiving side.
 * An id without a case does nothing and sends nothing.
 */
#include "effects/EffectTriggers.h"

#include "effects/AuraSystems.h"
#include "effects/LightningBulletProjectile.h"
#include "effects/Projectiles.h"
#include "effects/Strikes.h"
#include "net/Client.h"
#include "net/ClientSend.h"

namespace tessera::effects {

// Effects that strike at the target use only `to`, both for the local spawn and for the message.
void PlayWeapon(int itemID, engine::Vector2 from, engine::Vector2 to) {
    switch (itemID) {
        case 423:
            GoldParticleSystem::Spawn(from, to);
            // Only the target is sent. GoldParticleEffect works out the start from the wearer's
            // position on the receiving client, so it can differ slightly from `from`.
            ClientSend::SendGoldParticleEffect(to);
            break;
        case 499:
            TridentProjectile::Spawn(from, to);
            ClientSend::SendTridentThrow(from, to);
            break;
        case 531:
            ColossalSwordProjectile::Spawn(to);
            ClientSend::SendColossalSlam(to);
            break;
        case 536:
            // The local player's id marks the bolt's owner. It is not passed to the send call,
            // although GoldenBolt reads an owner id after the two points.
            GoldenBoltProjectile::Spawn(from, to, Client::myId.load());
            ClientSend::SendGoldenBolt(from, to);
            break;
        case 550:
            PhoenixSickleProjectile::Spawn(from, to, Client::myId.load());
            ClientSend::SendPhoenixSickle(from, to);
            break;
        case 568:
            VoidScytheProjectile::Spawn(to);
            ClientSend::SendVoidScythe(to);
            break;
        case 575:
            FlameSwordProjectile::Spawn(from, to);
            ClientSend::SendFlameSword(from, to);
            break;
        case 604:
            LightningBulletProjectile::Spawn(from, to);
            ClientSend::SendLightningBullet(from, to);
            break;
        case 627:
            CyberSwordEffect::Spawn(from, to);
            ClientSend::SendCyberSword(from, to);
            break;
        case 630:
            CometScytheEffect::Spawn(to);
            ClientSend::SendCometScythe(to);
            break;
        case 683:
            ThorHammerEffect::Spawn(to);
            ClientSend::SendThorHammer(to);
            break;
        default:
            break;
    }
}

// `second` is used only by the two pairs of wings; the other items read `first` alone. An item may
// also have a case in PlayWeapon, as 499 and 604 do, and the two effects are independent.
void PlayAura(int itemID, bool moving, engine::Vector2 first, engine::Vector2 second) {
    switch (itemID) {
        case 447:
            // The gold trail has only a moving form.
            if (!moving) return;
            GoldTrailSystem::Spawn(first);
            ClientSend::SendGoldTrailEffect(first);
            break;
        case 499:
            if (moving)
                DeepseaParticleSystem::SpawnTrail(first);
            else
                DeepseaParticleSystem::SpawnIdle(first);
            // The flag travels with the point, so that SpawnAura on the other side can choose
            // between the same two looks.
            ClientSend::SendDeepseaEffect(first, moving);
            break;
        case 510:
            if (moving)
                FlameParticleSystem::SpawnTrail(first);
            else
                FlameParticleSystem::SpawnIdle(first);
            ClientSend::SendFlameEffect(first, moving);
            break;
        case 590:
            // Each wing gets its own puff, so a standing pair sheds two feathers and a moving pair
            // four to six.
            for (engine::Vector2 at : {first, second}) {
                if (moving)
                    CelestialWingSystem::SpawnTrail(at);
                else
                    CelestialWingSystem::SpawnIdle(at);
            }
            // Sent once, after the loop, because a single message carries both wings; sending
            // inside the loop would double the puffs for the others.
            ClientSend::SendCelestialEffect(first, second, moving);
            break;
        case 450:
            for (engine::Vector2 at : {first, second}) {
                if (moving)
                    LegendaryWingSystem::SpawnTrail(at);
                else
                    LegendaryWingSystem::SpawnIdle(at);
            }
            // The left and right points must keep this order and stay together, since SpawnWings
            // reads two points before the flag.
            ClientSend::SendLegendaryWing(first, second, moving);
            break;
        case 604:
            // Both forms go out as the moving one: the others always see it.
            if (moving)
                LightningBulletProjectile::SpawnTrailEffect(first);
            else
                LightningBulletProjectile::SpawnIdleEffect(first);
            ClientSend::SendLightningTrail(first);
            break;
        default:
            break;
    }
}

}  // namespace tessera::effects
