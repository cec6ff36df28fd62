/*
 * Launches the item sprites that fly as weapon effects and decides what happens when they land.
 * Each `Spawn` gets an object from `Flight::Launch`, gives up if the cap returned null, and then
 * sets target, speed and spin; `Flight::Update` does the moving and calls the type's `Arrive`
 * once. The falling and one-way types destroy themselves in `Arrive`. The two boomerangs only
 * burst there and live on, because `Boomerang::Update` still has to steer them back to their
 * owner.
 */
#include "effects/Projectiles.h"

#include <cmath>
#include <numbers>

#include "effects/AuraSystems.h"
#include "effects/Impacts.h"
#include "engine/core/Scene.h"
#include "game/GameManager.h"
#include "players/PlayerManager.h"

namespace tessera {

using effects::U;

namespace {

// Counter-clockwise from the right: from (0, 0) to (0, 2) gives 90. Two equal points have no
// direction and give 0.
float DirectionDegrees(engine::Vector2 from, engine::Vector2 to) {
    const engine::Vector2 d = to - from;
    if (d.x == 0.0f && d.y == 0.0f) return 0.0f;
    return std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
}

// The current position of a player of the table, or false.
bool OwnerPosition(int id, engine::Vector2& out) {
    // An id can miss in two ways: no entry in the table, or an entry whose reference no longer
    // yields a player. Both return false and leave `out` untouched.
    auto it = GameManager::players.find(id);
    if (it == GameManager::players.end()) return false;
    PlayerManager* player = it->second.Get();
    if (player == nullptr) return false;
    const engine::Vector3 p = player->transform()->position();
    out = {p.x, p.y};
    return true;
}

}  // namespace

void TridentProjectile::Spawn(engine::Vector2 origin, engine::Vector2 target) {
    TridentProjectile* t = Launch("Trident", effects::ItemSprite(499), origin, 1.6f,
                                  effects::Order::kItemProjectile, DirectionDegrees(origin, target) - 45.0f);
    if (t == nullptr) return;
    t->_target = target;
    // `growth` keeps its default of 0, so the trident flies at this speed all the way.
    t->_speed = 12.0f;
    t->spin = 600.0f;
    t->arriveDistance = 0.1f;
}

void TridentProjectile::Arrive() {
    for (int i = 0; i < 3; ++i)
        DeepseaParticleSystem::SpawnIdle(_target);
    engine::Destroy(gameObject());
}

// The drop starts 6 above the click. Starting at 18 and gaining 40 per second, it covers 18t +
// 20t^2 = 6 in about 0.26 seconds.
void ColossalSwordProjectile::Spawn(engine::Vector2 clickPos) {
    ColossalSwordProjectile* s =
        Launch("ColossalSword", effects::ItemSprite(531), {clickPos.x, clickPos.y + 6.0f}, 2.5f,
               effects::Order::kLargeProjectile, -90.0f);
    if (s == nullptr) return;
    s->_target = clickPos;
    s->_speed = 18.0f;
    s->growth = 40.0f;
    s->arriveDistance = 0.15f;
}

void ColossalSwordProjectile::Arrive() {
    const engine::Vector2 at = _target;
    // Even steps go 0.8 to the left and odd ones 0.8 to the right, three on each side.
    for (int i = 0; i < 6; ++i) {
        const float side = i % 2 == 0 ? -0.8f : 0.8f;
        FlameParticleSystem::SpawnTrail({at.x + side, at.y + U(-0.2f, 0.3f)});
    }
    for (int i = 0; i < 3; ++i)
        FlameParticleSystem::SpawnIdle(at);
    // Eight points 45 degrees apart on a flattened ellipse, 0.8 wide and 0.4 high from the centre:
    // k = 0 lies at (0.8, 0) and k = 2 at (0, 0.4).
    for (int k = 0; k < 8; ++k) {
        const float r = static_cast<float>(k) * 45.0f * std::numbers::pi_v<float> / 180.0f;
        FlameParticleSystem::SpawnIdle({at.x + 0.8f * std::cos(r), at.y + 0.4f * std::sin(r)});
    }
    engine::Destroy(gameObject());
}

// Falls 7 with a start speed of 15 growing by 45 per second, about 0.32 seconds, during which the
// spin of 90 turns it by only some 28 degrees.
void VoidScytheProjectile::Spawn(engine::Vector2 clickPos) {
    VoidScytheProjectile* s = Launch("VoidScythe", effects::ItemSprite(568), {clickPos.x, clickPos.y + 7.0f},
                                     3.0f, effects::Order::kLargeProjectile, -90.0f);
    if (s == nullptr) return;
    s->_target = clickPos;
    s->_speed = 15.0f;
    s->growth = 45.0f;
    s->spin = 90.0f;
    s->arriveDistance = 0.15f;
}

void VoidScytheProjectile::Arrive() {
    Impacts::VoidScytheImpact(_target);
    engine::Destroy(gameObject());
}

template <typename Self>
void Boomerang<Self>::Update() {
    if (_done) return;
    if (!_returning) {
        Flight<Self>::Update();
        // `Flight::Update` has already called `Arrive` by now, and from here on it would return at
        // once because `_arrived` stays true. That is why the way back has its own movement code
        // below. The speed drops from 14 to 10 and then grows by 15 per second.
        if (this->_arrived) {
            _returning = true;
            this->_speed = kBackSpeed;
            this->growth = kBackGrowth;
        }
        return;
    }
    engine::Vector2 owner;
    // The owner is looked up only on the way back, so the outbound leg and its burst finish even
    // when the thrower is absent.
    if (!OwnerPosition(_ownerID, owner)) {
        _done = true;
        engine::Destroy(this->gameObject());
        return;
    }
    const float dt = engine::Time::deltaTime;
    this->_speed += this->growth * dt;
    engine::Transform* t = this->transform();
    const engine::Vector3 p = t->position();
    const engine::Vector2 next = effects::MoveToward({p.x, p.y}, owner, this->_speed * dt);
    t->SetPosition({next.x, next.y, p.z});
    t->SetLocalEulerZ(t->localEulerZ() + this->spin * dt);
    // `owner` is this frame's position, so the projectile homes in on a moving thrower. `_done`
    // stops later updates from moving or destroying it again.
    if ((owner - next).magnitude() < kCatchDistance) {
        _done = true;
        engine::Destroy(this->gameObject());
    }
}

template <typename Self>
static void Throw(const char* name, int item, engine::Vector2 origin, engine::Vector2 target, int ownerID) {
    Self* s =
        Self::Launch(name, effects::ItemSprite(item), origin, 1.5f, effects::Order::kItemProjectile, 0.0f);
    if (s == nullptr) return;
    s->_target = target;
    s->_speed = Self::kOutSpeed;
    s->spin = 720.0f;
    s->arriveDistance = 0.15f;
    s->_ownerID = ownerID;
}

void GoldenBoltProjectile::Spawn(engine::Vector2 origin, engine::Vector2 target, int ownerID) {
    Throw<GoldenBoltProjectile>("GoldenBolt", 536, origin, target, ownerID);
}

// Must not destroy the object: the return leg starts right after this call.
void GoldenBoltProjectile::Arrive() {
    Impacts::GoldenBoltBurst(_target);
}

void PhoenixSickleProjectile::Spawn(engine::Vector2 origin, engine::Vector2 target, int ownerID) {
    Throw<PhoenixSickleProjectile>("PhoenixSickle", 550, origin, target, ownerID);
}

void PhoenixSickleProjectile::Arrive() {
    Impacts::PhoenixBurst(_target);
    // The target is passed by value, so the echo bursts where the sickle hit even though the
    // sickle is already on its way back.
    StartRoutine(Echo(_target));
}

engine::Routine PhoenixSickleProjectile::Echo(engine::Vector2 at) {
    // Runs on the sickle: a sickle gone before the delay has no echo.
    co_await engine::Wait(kEchoDelay);
    Impacts::PhoenixEcho(at);
}

// The body of `Boomerang::Update` is visible only in this source file, so it is instantiated here
// for each type that uses it. A new boomerang type should get its own line.
template class Boomerang<GoldenBoltProjectile>;
template class Boomerang<PhoenixSickleProjectile>;

}  // namespace tessera
