/*
 * Drives the local player. Each frame Update probes the ground, sets gravity and drag for water or
 * gliding, keeps the sign bar, picks an animation, turns input into velocity, and then reports
 * scale and position to the server. Each physics step FixedUpdate switches nearby platform edges
 * on or off and shapes the jump arc. The parts share the body's velocity, isGrounded, isBreaking
 * and waterPhysics, so the order inside Update matters. Touching a dropped item starts its pickup.
 */
#include "players/MovementManager.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "net/ClientSend.h"
#include "players/AnimationSystem.h"
#include "players/PlayerManager.h"
#include "players/PlayerServices.h"
#include "players/PlayerTemplates.h"
#include "players/Players.h"
#include "ui/KeyBindings.h"
#include "ui/UIController.h"
#include "world/PlatformUtility.h"
#include "world/WorldManager.h"

namespace tessera {

namespace {

// Keys typed into a panel's text field (an event world's name, an amount)
// are text, not steps; like the open chat, they leave the player standing.
bool TypingInField() {
    const engine::GameObject* selected = engine::EventSystem::Current().currentSelectedGameObject();
    const auto* field = selected != nullptr ? selected->GetComponent<engine::InputField>() : nullptr;
    return field != nullptr && field->isFocused();
}

using engine::Input;
using engine::KeyCode;

// Nearest integer, halves to even.
int Round(float v) {
    return static_cast<int>(std::nearbyint(v));
}

// Looks up the item of the block in layer 0 at a tile. Gives null when the world, the game manager
// or the block is absent or the id names no item, so callers must test the result; HasItem has to
// pass before the id is used as an index.
const Item* ForegroundItem(int x, int y) {
    WorldManager* wm = WorldManager::instance;
    GameManager* gm = GameManager::instance;
    if (wm == nullptr || gm == nullptr) return nullptr;
    const WorldManager::Block* block = wm->GetBlock(0, x, y);
    if (block == nullptr || !gm->HasItem(block->id)) return nullptr;
    return &gm->items[static_cast<size_t>(block->id)];
}

bool Held(KeyCode a, KeyCode b) {
    return Input::GetKey(a) || Input::GetKey(b);
}

// Slot 4 of the worn clothes holds the wings' item id; 0 stands for no wings, also when there is
// no local player.
int WornWings() {
    PlayerManager* local = Players::Local();
    return local ? local->clothes[4] : 0;
}

bool Wears(int itemID) {
    PlayerManager* local = Players::Local();
    if (local == nullptr) return false;
    for (int worn : local->clothes) {
        if (worn == itemID) return true;
    }
    return false;
}

}  // namespace

void MovementManager::Start() {
    // A previous controller clears the slot when its player is destroyed.
    if (instance == nullptr) instance = this;
    // Continuous detection keeps a fast fall from passing through thin colliders between two
    // physics steps, and interpolation smooths the drawn position between those steps.
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
        body->SetInterpolation(engine::RigidbodyInterpolation2D::Interpolate);
        playerRB = body;
    }
    // The size and position reported last start from the current ones, so the first Update does
    // not send a change that never happened.
    const engine::Vector3 s = transform()->localScale();
    previousSize = {s.x, s.y};
    animationSystem = GetComponent<AnimationSystem>();
    const engine::Vector3 p = transform()->position();
    lastPosition = {p.x, p.y};
    movementLink_ = LocalMovement::Join(*this);
}

void MovementManager::OnDestroy() {
    // Only the controller that holds the slot clears it, so destroying another one leaves the
    // active instance in place.
    if (instance == this) instance = nullptr;
    movementLink_.Disconnect();
    HideSignBar();
}

bool MovementManager::HasBody() const {
    return playerRB.Get() != nullptr;
}

float MovementManager::verticalSpeed() const {
    engine::Rigidbody2D* body = playerRB.Get();
    return body ? body->velocity().y : 0.0f;
}

void MovementManager::Move(engine::Vector2 _velocity) {
    if (engine::Rigidbody2D* body = playerRB.Get()) body->SetVelocity(_velocity);
}

void MovementManager::KeepBreaking() {
    isBreaking = true;
    // The pending stop is cancelled first; otherwise a timer from an earlier frame would end the
    // breaking state while the pointer is still held. With the pointer held, the stop keeps moving
    // to 0.3 s after the latest frame.
    engine::CancelInvoke(this, "StopBreaking");
    engine::Invoke(this, "StopBreaking", 0.3, [this] { StopBreaking(); });
}

// Casts two short rays down from near the feet, one on each side, so a player standing half over a
// ledge still counts as grounded. At scale 1 and y = 10 the rays start at x plus and minus 0.2, y
// about 9.55, and reach 0.1 further down. The width uses the absolute scale because facing left
// makes scale x negative.
bool MovementManager::ProbeGround() {
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 s = transform()->localScale();
    const float dx = std::fabs(s.x) / 5.0f;
    const float footY = p.y - s.y / 2.2f;
    const engine::Object* self = gameObject();
    return engine::Physics2D::Raycast({p.x + dx, footY}, {0.0f, -1.0f}, checkIsGroundedLength, self) ||
           engine::Physics2D::Raycast({p.x - dx, footY}, {0.0f, -1.0f}, checkIsGroundedLength, self);
}

void MovementManager::Update() {
    auto& events = engine::EventSystem::Current();
    if (Input::GetPointer() && !events.IsPointerOverUIElement()) KeepBreaking();
    // Must come before the medium, animation and motion steps: gliding, the choice of animation
    // and the jump all read this frame's value.
    isGrounded = ProbeGround();
    const float x = transform()->position().x;
    if (x > 0.0f && !isNoclip && Players::Local() != nullptr) UpdateMedium();
    if (x > 0.0f) UpdateSignBar();
    const float h = KeyBindings::Horizontal();
    ChooseAnimation(h);
    ApplyMotion(h);
    ReportScale();
    const bool moving = ReportPosition();
    ItemTrails(moving);
}

// Sets gravity and drag from the foreground tiles at the feet and the head; water at either one is
// enough. Water is tested before wings, so a winged player sinks as a swimmer and does not glide.
// Tiles are centred on whole numbers: at y = 10.2 and scale 1, the feet at 9.7 fall in row 10 and
// the head at 10.7 in row 11.
void MovementManager::UpdateMedium() {
    engine::Rigidbody2D* body = playerRB.Get();
    if (body == nullptr) return;
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 s = transform()->localScale();
    const Item* feet = ForegroundItem(Round(p.x), Round(p.y - s.y * 0.5f));
    const Item* head = ForegroundItem(Round(p.x), Round(p.y + s.y * 0.5f));
    if ((feet && feet->waterPhysics) || (head && head->waterPhysics)) {
        body->SetGravityScale(0.5f);
        body->SetDrag(1.5f);
        waterPhysics = true;
    } else if (WornWings() != 0 && !isGrounded && body->velocity().y < 0.0f) {
        // Gliding applies only while falling with wings on, so the extra drag slows the descent
        // and never the rise.
        body->SetDrag(3.0f);
    } else {
        body->SetGravityScale(2.0f);
        body->SetDrag(0.0f);
        waterPhysics = false;
    }
}

void MovementManager::ShowSignBar(engine::Vector2 tile, float lift, const std::string& text) {
    UIController* ui = UIController::instance;
    engine::Transform* canvas = ui && ui->worldCanvas ? ui->worldCanvas->transform() : nullptr;
    engine::GameObject* bar = PlayerTemplates::Current().CreateSignBar(canvas);
    currentSignBar = bar;
    if (bar == nullptr) return;
    engine::Transform* t = bar->transform();
    if (t->childCount() > 0) {
        if (auto* label = t->GetChild(0)->gameObject()->GetComponentInChildren<engine::Text>(true))
            label->SetText(text);
    }
    t->SetPosition({tile.x, tile.y + lift, 0.0f});
}

void MovementManager::HideSignBar() {
    if (engine::GameObject* bar = currentSignBar.Get()) engine::Destroy(bar);
    currentSignBar.Reset();
}

// Shows, moves or removes the one sign bar according to the tile the player stands in. The bar's
// own position tells which sign it belongs to, so walking straight from one sign to the next
// destroys the bar and builds another with the new text. A sign tile without stored text opens no
// bar.
void MovementManager::UpdateSignBar() {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 s = transform()->localScale();
    // Adding half the size and flooring picks the tile whose centre is nearest: at scale 1, x =
    // 5.6 gives 6.1 and so tile 6. The absolute value keeps the result the same when the player
    // faces left.
    const int tx = static_cast<int>(std::floor(p.x + std::fabs(s.x) * 0.5f));
    const int ty = static_cast<int>(std::floor(p.y + s.y * 0.5f));
    const Item* item = ForegroundItem(tx, ty);
    const bool sign = item != nullptr && item->isSign;
    const engine::Vector2 tile{static_cast<float>(tx), static_cast<float>(ty)};
    auto text = wm->signs.find(tile);
    engine::GameObject* bar = currentSignBar.Get();
    if (sign && bar == nullptr && text != wm->signs.end()) {
        isReadingSign = true;
        ShowSignBar(tile, 1.0f, text->second);
    } else if (!sign && isReadingSign) {
        isReadingSign = false;
        HideSignBar();
    } else if (sign && bar != nullptr && isReadingSign) {
        const engine::Vector3 at = bar->transform()->position();
        if (at.x != tile.x || at.y != tile.y + 1.5f) {
            HideSignBar();
            ShowSignBar(tile, 1.5f, text != wm->signs.end() ? text->second : std::string());
        }
    }
}

// Picks at most one new animation per frame, with rising and falling ahead of breaking, walking
// and idle. Each case also requires that its animation is not already playing, so a steady state
// chooses nothing and sends nothing. Vertical speeds between -0.5 and 0.5 count as neither rising
// nor falling, which keeps small jitters from switching the animation.
void MovementManager::ChooseAnimation(float h) {
    AnimationSystem* anim = animationSystem.Get();
    engine::Rigidbody2D* body = playerRB.Get();
    if (anim == nullptr) return;
    const float v = body ? body->velocity().y : 0.0f;
    const int cur = anim->currentID;
    int chosen = -1;
    UIController* ui = UIController::instance;
    const bool leftButton = ui && ui->isHoldingLeftButton, rightButton = ui && ui->isHoldingRightButton;
    if (v > 0.5f && !isGrounded && cur != AnimationId::rising) {
        chosen = AnimationId::rising;
    } else if (v < -0.5f && !isGrounded && cur != AnimationId::falling) {
        chosen = AnimationId::falling;
    } else if (isBreaking && isGrounded && cur != AnimationId::breaking) {
        chosen = AnimationId::breaking;
    } else if (h != 0.0f && cur != AnimationId::walking && isGrounded && !isBreaking) {
        // The axis can be non-zero with neither key held. Walking is then not started, and idle is
        // taken once the value is within 0.1 of zero.
        if (KeyBindings::Held(GameAction::MoveLeft) || KeyBindings::Held(GameAction::MoveRight)) {
            chosen = AnimationId::walking;
        } else if (std::fabs(h) <= 0.1f && cur != AnimationId::idle) {
            chosen = AnimationId::idle;
        }
    } else if (leftButton || rightButton) {
        if (!isBreaking && cur != AnimationId::walking && isGrounded) chosen = AnimationId::walking;
    } else if (h == 0.0f && cur != AnimationId::idle && isGrounded && !isBreaking) {
        chosen = AnimationId::idle;
    }
    if (chosen < 0) return;
    // The id is stored at once, so the next frame's comparisons see it and the same request is not
    // sent again.
    anim->currentID = chosen;
    ClientSend::ChangeAnimation(chosen);
}

void MovementManager::ApplyMotion(float h) {
    engine::Transform* t = transform();
    // Noclip moves the transform itself by 0.1 per frame and returns, so neither the velocity nor
    // the jump code below runs. Facing is still set here by the sign of scale x.
    if (isNoclip) {
        engine::Vector3 p = t->position();
        engine::Vector3 s = t->localScale();
        if (Held(KeyCode::W, KeyCode::UpArrow)) p.y += 0.1f;
        if (Held(KeyCode::S, KeyCode::DownArrow)) p.y -= 0.1f;
        if (KeyBindings::Held(GameAction::MoveLeft)) {
            if (s.x > 0) s.x = -s.x;
            p.x -= 0.1f;
        }
        if (KeyBindings::Held(GameAction::MoveRight)) {
            if (s.x < 0) s.x = -s.x;
            p.x += 0.1f;
        }
        t->SetLocalScale(s);
        t->SetPosition(p);
        return;
    }
    engine::Rigidbody2D* body = playerRB.Get();
    if (body == nullptr) {
        playerRB = GetComponent<engine::Rigidbody2D>();
        return;
    }
    UIController* ui = UIController::instance;
    const bool menuShown = ui && ui->itemActionMenu && ui->itemActionMenu->activeSelf();
    // Leaves before any key is read as a step or a jump. The velocity is not touched, so a player
    // already in the air goes on falling.
    if ((ui && ui->isChatOn) || menuShown || TypingInField()) return;
    engine::Vector2 v = body->velocity();
    // Without keyboard input v.x stays as it is, so a velocity set through Move is not overwritten
    // with zero here.
    if (h != 0.0f) {
        v.x = h * movementSpeed_;
        body->SetVelocity(v);
    }
    const engine::Vector3 s = t->localScale();
    // Facing follows the velocity and not the key, so it also turns for the on-screen controls; at
    // zero speed the last facing stays. ReportScale picks the flip up later in the same frame.
    if ((v.x > 0.0f && s.x < 0.0f) || (v.x < 0.0f && s.x > 0.0f)) t->SetLocalScale({-s.x, s.y, 0.0f});
    const bool pressed = KeyBindings::Pressed(GameAction::Jump);
    const bool held = KeyBindings::Held(GameAction::Jump);
    // In water a held key keeps pushing the player up each frame; elsewhere each jump needs a new
    // press.
    if (waterPhysics ? held : pressed) Jump();
}

// Sets the upward speed directly, so a jump in mid-fall is as strong as one from the ground: with
// jumpPower 200 it is 10, or 8 in water. Water jumps are unlimited and leave the count alone. In
// the air, wings and a remaining jump are both required.
void MovementManager::Jump() {
    engine::Rigidbody2D* body = playerRB.Get();
    if (body == nullptr) return;
    engine::Vector2 v = body->velocity();
    if (waterPhysics) {
        body->SetVelocity({v.x, jumpPower / 25.0f});
        return;
    }
    const int wings = WornWings();
    auto special = specialWings.find(wings);
    maxJumps = special != specialWings.end() ? special->second : 2;
    if (!isGrounded && (wings == 0 || jumpCount <= 0)) return;
    body->SetVelocity({v.x, jumpPower / 20.0f});
    if (isGrounded) {
        // The ground jump uses up one of the total: wings with 3 jumps leave 2 for the air, and
        // wings not listed in specialWings leave 1.
        jumpCount = maxJumps - 1;
    } else {
        jumpCount -= 1;
    }
}

void MovementManager::ReportScale() {
    const engine::Vector3 s = transform()->localScale();
    const float dx = s.x - previousSize.x, dy = s.y - previousSize.y;
    // Compares the squared change, so the threshold is a length of about 0.00001. Turning round
    // changes scale x from 1 to -1, a squared change of 4, and is sent.
    if (dx * dx + dy * dy >= 9.9999994e-11f) ClientSend::PlayerSize(s);
    previousSize = {s.x, s.y};
}

// Sends the position when it differs at all from the last frame's and returns whether the player
// moved, which decides between moving and idle trails. Without a body it sends nothing and counts
// as standing still.
bool MovementManager::ReportPosition() {
    if (!playerRB) return false;
    const engine::Vector3 p = transform()->position();
    const bool moving = p.x != lastPosition.x || p.y != lastPosition.y;
    if (moving) {
        ClientSend::PlayerMovement(p);
        const double now = engine::Time::time;
        // This trail shares nextTrailTime with ItemTrails, which runs afterwards. When both are
        // due, this one takes the slot and the moving trails there wait.
        if (Wears(447) && now > nextTrailTime) {
            const float d = transform()->localScale().x < 0 ? -1.0f : 1.0f;
            const float r = engine::Random::Range(0.3f, 0.7f);
            PlayerServices::Current().ItemTrail(447, true, {p.x + d * r, p.y - 0.3f}, {});
            nextTrailTime = now + trailDelay;
        }
    }
    lastPosition = {p.x, p.y};
    return moving;
}

void MovementManager::ItemTrails(bool moving) {
    PlayerManager* local = Players::Local();
    if (local == nullptr) return;
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 s = transform()->localScale();
    const float d = s.x < 0 ? -1.0f : 1.0f;
    const float ax = std::fabs(s.x), ay = std::fabs(s.y);
    struct Kind {
        int item;
        engine::Vector2 first, second;
        float idleDelay;
        double* nextIdle;
    };
    // Offsets with d go to the side the player faces; those with ax form a pair to the left and
    // right and do not depend on facing. Table order matters while moving, because the first worn
    // kind that is due takes the shared slot.
    const Kind kinds[] = {
        {499, {p.x + 0.6f * d, p.y - 0.4f}, {}, deepseaIdleDelay, &nextDeepseaIdleTime},
        {590, {p.x - 0.6f * ax, p.y}, {p.x + 0.6f * ax, p.y}, celestialIdleDelay, &nextCelestialIdleTime},
        {450, {p.x - 1.5f * ax, p.y}, {p.x + 1.5f * ax, p.y}, legendaryIdleDelay, &nextLegendaryIdleTime},
        {604, {p.x + 0.7f * d, p.y - 0.1f}, {}, lightningIdleDelay, &nextLightningIdleTime},
        {510, {p.x, p.y + 0.4f * ay}, {}, flameIdleDelay, &nextFlameIdleTime},
    };
    const double now = engine::Time::time;
    PlayerServices& services = PlayerServices::Current();
    for (const Kind& kind : kinds) {
        if (!Wears(kind.item)) continue;
        if (moving && now > nextTrailTime) {
            services.ItemTrail(kind.item, true, kind.first, kind.second);
            // Moving trails share one timer, but each kind has its own idle timer, so several worn
            // items can all show their idle effects in one frame.
            nextTrailTime = now + trailDelay;
        } else if (!moving && now > *kind.nextIdle) {
            services.ItemTrail(kind.item, false, kind.first, kind.second);
            *kind.nextIdle = now + kind.idleDelay;
        }
    }
}

// Platforms are settled first, so the coming physics step meets the right edges. The velocity
// change adds to the gravity the engine applies itself, hence the multiplier minus one. With
// gravity -10 and a step of 0.02, a fall gains an extra -0.3 per step, and a rise with the jump
// key released -0.2, which makes a short tap a low jump.
void MovementManager::FixedUpdate() {
    UpdatePlatforms();
    engine::Rigidbody2D* body = playerRB.Get();
    if (body == nullptr) return;
    engine::Vector2 v = body->velocity();
    const float g = engine::Physics2D::gravity().y;
    const float dt = engine::Time::fixedDeltaTime;
    if (v.y < 0.0f) {
        v.y += g * (fallMultiplier - 1.0f) * dt;
    } else if (v.y > 0.0f && !KeyBindings::Held(GameAction::Jump)) {
        v.y += g * (lowJumpMultiplier - 1.0f) * dt;
    }
    // Applied after the extra gravity, so the speed written to the body is never below -15.
    v.y = std::max(v.y, kFallLimit);
    body->SetVelocity(v);
}

// Makes platforms one-way by enabling an edge only when the feet are at or above its top. It
// checks five columns and four rows around the feet, enough to set edges before they are reached,
// and needs the collider, the body and the world to be present.
void MovementManager::UpdatePlatforms() {
    if (!playerCol) playerCol = GetComponent<engine::BoxCollider2D>();
    engine::BoxCollider2D* col = playerCol.Get();
    WorldManager* wm = WorldManager::instance;
    if (col == nullptr || !playerRB || wm == nullptr || !wm->worldLayers[0]) return;
    const engine::Rect bounds = col->bounds();
    const float feet = bounds.yMin();
    const int cx = Round(bounds.center().x);
    const int ry = Round(feet - 0.5f);
    for (int tx = cx - 2; tx <= cx + 2; ++tx) {
        for (int ty = ry - 1; ty <= ry + 2; ++ty) {
            if (!wm->InWorld(tx, ty)) continue;
            WorldManager::Block* block = wm->GetBlock(0, tx, ty);
            if (block == nullptr || !block->tileObject || !PlatformUtility::IsPlatform(block->id)) continue;
            engine::EdgeCollider2D* edge = block->collider.Get();
            if (edge == nullptr) continue;
            // A tile's top is half a unit above its centre. For row 10 the top is 10.5, so feet at
            // 10.45 or higher can stand on it, while feet at 10.2 on the way up pass through. The
            // tolerance keeps a player who has sunk in slightly from dropping.
            const bool solid = feet >= static_cast<float>(ty) + 0.5f - kPlatformTolerance;
            if (edge->enabled() != solid) edge->SetEnabled(solid);
        }
    }
}

// Picks up a dropped item when the touched object and its parent both carry the tag; the parent's
// name is the item's id.
void MovementManager::OnTriggerEnter2D(engine::Collider2D* other) {
    engine::GameObject* touched = other ? other->gameObject() : nullptr;
    if (touched == nullptr || !touched->CompareTag("Dropped")) return;
    engine::Transform* parent = touched->transform()->parent();
    if (parent == nullptr || !parent->gameObject()->CompareTag("Dropped")) return;
    const std::string& name = parent->gameObject()->name;
    int id = 0;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
    // The whole name must be a number that fits an int: "42" is accepted, while "42a", an empty
    // name or an overflowing one is ignored.
    if (ec != std::errc() || ptr != name.data() + name.size()) return;
    PlayerServices& services = PlayerServices::Current();
    if (!services.HasDroppedItem(id)) return;
    services.PlayAudio("DropTake");
    services.TakeDroppedItem(id);
}

}  // namespace tessera
