#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Random.h"
#include "engine/core/Vector2.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace engine {
class GameObject;
class Transform;
class SpriteRenderer;
}  // namespace engine

namespace tessera {

class BurstParticle;

// The building blocks every effect shares: the soft circle and ring sprites,
// the additive material, the effects container, picture loading and the
// burst particles of the impacts. Main thread only.
namespace effects {

// Drawing orders; higher draws on top.
namespace Order {
constexpr int kFeathers = 1998;
constexpr int kAura = 1999;
constexpr int kGoldSparks = 2000;
constexpr int kFlames = 2001;
constexpr int kItemProjectile = 2002;
constexpr int kLargeProjectile = 2003;
constexpr int kCore = 2004;
constexpr int kFullSprite = 2005;
constexpr int kTop = 2006;
}  // namespace Order

inline float U(float a, float b) {
    return engine::Random::Range(a, b);
}
// A count from the integers m..n, both included.
inline int Count(int m, int n) {
    return engine::Random::Range(m, n + 1);
}
// One colour of `palette`, picked uniformly.
engine::Color Pick(std::span<const engine::Color> palette);
// A velocity at `degrees` (counter-clockwise from +x) with length `speed`.
engine::Vector2 AtAngle(float degrees, float speed);
// `from` moved toward `goal` by at most `step`, landing exactly on it when closer.
engine::Vector2 MoveToward(engine::Vector2 from, engine::Vector2 goal, float step);

// White 16 x 16 soft circle: alpha a*a with a = 1 - d/8, bilinear, centred, 32 px per unit.
const std::shared_ptr<engine::Sprite>& SoftCircle();
// The same design at 24 x 24 (radius 12), for the gold trail.
const std::shared_ptr<engine::Sprite>& SoftCircle24();
// 32 x 32 ring: alpha sin((d - 10.4) / 5.6 * pi) for d in 10.4..16 from the centre.
const std::shared_ptr<engine::Sprite>& RingSprite();
// Source alpha onto one, no depth writes.
const std::shared_ptr<engine::Material>& Additive();
// A packaged picture by path, centred at 32 px per unit; null when missing.
std::shared_ptr<engine::Sprite> Picture(const std::string& path);
// The catalog sprite of an item, or null.
std::shared_ptr<engine::Sprite> ItemSprite(int itemID);

// The parent of effect objects (null while there is none: they go top-level).
engine::Transform* Container();
// An object with a renderer, at `position` under `parent`.
engine::SpriteRenderer* MakeSprite(const char* name, engine::Transform* parent, engine::Vector2 position,
                                   const std::shared_ptr<engine::Sprite>& sprite, int order,
                                   engine::Color color, bool additive);

// One burst particle of an impact: soft circle, additive, under the container.
BurstParticle* Burst(const char* name, engine::Vector2 position, float size, int order, engine::Color color,
                     engine::Vector2 velocity, float lifetime);
// A ring of `count` burst particles at `at`: particle j at angle j/count * 360
// with speed `speed` + u(-1, 1), size `size` + u(-spread, spread).
void Ring(const char* name, engine::Vector2 at, int count, float speed, float size, float spread,
          float lifetime, int order, engine::Color color);

// Whether a relayed point can be shown: finite and inside any world.
bool Sane(engine::Vector2 p);

}  // namespace effects
}  // namespace tessera
