/*
 * Samples the player's collider and rigidbody in each active physics step and compares them with
 * values kept from earlier steps to recognise a position jump, a sideways block or a fall from
 * standing. FixedUpdate first asks IdleReason, which also fills in the component references; an
 * empty answer means the rest of the step may use them. The last standing tile is remembered while
 * vertical speed is low, so DropReport can describe ground the player has already left.
 */
#include "players/FallDebugger.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/GameManager.h"
#include "players/MovementManager.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "world/WorldManager.h"

namespace tessera {

namespace {

std::string Vec(engine::Vector2 v) {
    return fmt::format("({:.2f}, {:.2f})", v.x, v.y);
}

const char* Bool(bool b) {
    return b ? "True" : "False";
}

// Tiles are centred on whole coordinates, so the nearest integer is the tile index. In the default
// rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int Round(float v) {
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

int FallDebugger::BlockIdAt(int x, int y) {
    WorldManager* wm = WorldManager::instance;
    const WorldManager::Block* block = wm ? wm->GetBlock(0, x, y) : nullptr;
    if (block == nullptr || block->id == 0) return -1;
    return block->id;
}

// Reads the tile's components at the time of the call. A part stays "none" when the tile lacks
// that component, which differs from one that is present but disabled.
std::string FallDebugger::DescribeTile(const engine::GameObject* tile) {
    if (tile == nullptr) return "no tile object";
    std::string box = "none", effector = "none", edge = "none";
    if (auto* b = tile->GetComponent<engine::BoxCollider2D>()) {
        box = fmt::format("enabled={} trigger={} size={} offset={} byEffector={}", Bool(b->enabled()),
                          Bool(b->isTrigger()), Vec(b->size()), Vec(b->offset()), Bool(b->usedByEffector()));
    }
    if (auto* e = tile->GetComponent<engine::PlatformEffector2D>()) {
        effector = fmt::format("oneWay={} grouping={} surfaceArc={} sideArc={}", Bool(e->useOneWay),
                               Bool(e->useOneWayGrouping), e->surfaceArc, e->sideArc);
    }
    if (auto* e = tile->GetComponent<engine::EdgeCollider2D>())
        edge = fmt::format("enabled={} points={}", Bool(e->enabled()), e->pointCount());
    return "box: " + box + " | effector: " + effector + " | edge: " + edge;
}

// Looks up whichever references are empty, then tests the conditions from the most basic to the
// most specific and returns the first that fails. An empty string means active, and guarantees
// that rb, mm and col are set.
std::string FallDebugger::IdleReason() {
    engine::GameObject* go = gameObject();
    if (!rb) rb = GetComponent<engine::Rigidbody2D>();
    if (!mm) mm = GetComponent<MovementManager>();
    if (!col) {
        for (auto* c : go->GetComponents<engine::Collider2D>()) {
            // The feet position comes from this collider's bounds, so triggers are passed over and
            // the first solid collider is taken.
            if (!c->isTrigger()) {
                col = c;
                break;
            }
        }
    }
    if (!rb || !mm || !col) {
        return fmt::format("rigidbody={} movement={} collider={} on '{}'", rb ? "present" : "missing",
                           mm ? "present" : "missing", col ? "present" : "missing", go->name);
    }
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr || !wm->worldLayers[0]) return "world not loaded yet";
    PlayerManager* local = Players::Local();
    if (local == nullptr) return "local player is not registered in GameManager.players yet";
    if (local->gameObject() != go) return "'" + go->name + "' is NOT the local player object";
    return {};
}

void FallDebugger::FixedUpdate() {
    const std::string reason = IdleReason();
    if (!reason.empty()) {
        if (reason != lastBlockedReason) {
            engine::Log::Info("[FallDebug] not active: " + reason);
            lastBlockedReason = reason;
        }
        return;
    }
    // Forgetting the reason lets the same one be logged again if the component goes idle after an
    // active spell.
    lastBlockedReason.clear();
    engine::Collider2D* collider = col.Get();
    engine::Rigidbody2D* body = rb.Get();
    if (!announced) {
        announced = true;
        engine::Log::Info("[FallDebug] RUNNING on local player '" + gameObject()->name +
                          "' (collider: " + collider->KindName() + "). Walk around until you fall.");
    }
    const engine::Rect bounds = collider->bounds();
    const float feet = bounds.yMin();
    // Half a unit below the feet is the centre height of the tile they rest on: feet at 5.48 give
    // 4.98, so tile 5, whose top is at 5.5.
    const int tx = Round(bounds.center().x), ty = Round(feet - 0.5f);
    const engine::Vector2 v = body->velocity();
    const engine::Vector2 p = body->position();
    const double now = engine::Time::time;
    if (hasPrevPos) {
        const float dx = p.x - prevPos.x, dy = p.y - prevPos.y;
        if (std::sqrt(dx * dx + dy * dy) > 1.0f) {
            engine::Log::Info("[FallDebug] POSITION JUMP from " + Vec(prevPos) + " to " + Vec(p) +
                              " (velocity " + Vec(v) + "). Something moved the player directly.");
        }
        // Counts time with sideways input but under 0.01 units of movement since the last step.
        // With 0.02 s steps the 13th such step reaches 0.26 s and reports; after that, reports are
        // more than a second apart while the push lasts. Any step that moves or has no input
        // starts the count again.
        if (std::fabs(p.x - prevPos.x) < 0.01f && std::fabs(engine::Input::GetAxisRaw("Horizontal")) > 0.1f) {
            blockedTimer += engine::Time::fixedDeltaTime;
            if (blockedTimer > 0.25f && now - lastBlockLogTime > 1.0) {
                lastBlockLogTime = now;
                BlockedReport(feet);
            }
        } else {
            blockedTimer = 0;
        }
    } else {
        blockedTimer = 0;
    }
    prevPos = p;
    hasPrevPos = true;
    if (v.y > 1.0f) lastUpTime = now;
    // Low vertical speed stands in for standing, without asking for ground contact, so the top of
    // a jump matches too; lastUpTime below keeps recent jumps out of the drop report. Once the
    // fall is faster, these fields keep their last values.
    if (std::fabs(v.y) < 0.5f) {
        lastStandTime = now;
        standX = tx;
        standY = ty;
        WorldManager* wm = WorldManager::instance;
        const WorldManager::Block* block = wm ? wm->GetBlock(0, tx, ty) : nullptr;
        standTile = block ? block->tileObject.Get() : nullptr;
        standFeetAboveTop = feet - (static_cast<float>(ty) + 0.5f);
    }
    // Fires on the step where the speed crosses −3, not on the whole fall. For example −2.6 then
    // −3.2 at time 12.3 reports if the player last stood at 12.1 and last rose at 11.0; a rise at
    // 12.0 would rule it out as a jump.
    if (v.y < -3.0f && prevVy >= -3.0f && now - lastStandTime < 0.5 && now - lastUpTime > 0.5 &&
        now - lastLogTime > 0.5) {
        lastLogTime = now;
        DropReport("DROP started from standing (no jump)", feet, tx, ty);
    }
    // Must come after the crossing test, which needs the previous step's speed.
    prevVy = v.y;
}

// Mixes two moments: standX, standY and standFeetAboveTop date from the last standing step, while
// ids, collider state and tx, ty describe the present. A tile object that is gone by now is
// printed as "no tile object".
void FallDebugger::DropReport(const std::string& reason, float feet, int tx, int ty) {
    engine::Rigidbody2D* body = rb.Get();
    engine::Collider2D* collider = col.Get();
    const engine::Rect bounds = collider->bounds();
    const std::string line = fmt::format(
        "[FallDebug] {}\nplayer pos={} vel={} feetY={:.3f}\nwas standing on tile ({},{}) id={} top={:.3f} "
        "feetAboveTop(when standing)={:.3f}\nthat tile now: {}\nneighbors of that tile: left id={} right "
        "id={}"
        "\ntile under feet NOW: ({},{}) id={}\nplayer collider: {} size={} | colliders on player: {}"
        "\nrb: interpolation={} detection={} gravityScale={} drag={} | fixedDeltaTime={} | isGrounded={}",
        reason, Vec(body->position()), Vec(body->velocity()), feet, standX, standY, BlockIdAt(standX, standY),
        static_cast<float>(standY) + 0.5f, standFeetAboveTop, DescribeTile(standTile.Get()),
        BlockIdAt(standX - 1, standY), BlockIdAt(standX + 1, standY), tx, ty, BlockIdAt(tx, ty),
        collider->KindName(), Vec({bounds.width, bounds.height}),
        gameObject()->GetComponents<engine::Collider2D>().size(), engine::ToString(body->interpolation()),
        engine::ToString(body->collisionDetectionMode()), body->gravityScale(), body->drag(),
        engine::Time::fixedDeltaTime, Bool(mm && mm->isGrounded));
    engine::Log::Info(line);
}

void FallDebugger::BlockedReport(float feet) {
    engine::Collider2D* collider = col.Get();
    // The fixed contacts array is reused for each report and caps the result at 16 entries; only
    // the first count of them belong to this call.
    const int count = collider->GetContacts(std::span<engine::ContactPoint2D>(contacts));
    std::string lines;
    for (int i = 0; i < count; ++i) {
        const engine::ContactPoint2D& c = contacts[static_cast<size_t>(i)];
        // The player's collider can be on either side of a contact, so the side that is not the
        // player's is taken.
        engine::Collider2D* other = c.collider != collider ? c.collider : c.otherCollider;
        if (other == nullptr) continue;
        const engine::Vector3 at = other->transform()->position();
        lines += fmt::format("  - '{}' {} at tile ({},{}) id={} normal={} point={} | enabled={} trigger={}\n",
                             other->gameObject()->name, other->KindName(), Round(at.x), Round(at.y),
                             BlockIdAt(Round(at.x), Round(at.y)), Vec(c.normal), Vec(c.point),
                             Bool(other->enabled()), Bool(other->isTrigger()));
    }
    engine::Log::Info(
        fmt::format("[FallDebug] BLOCKED sideways (holding left/right but not moving)\nplayer pos={} "
                    "feetY={:.3f} isGrounded={}"
                    "\ntouching {} collider(s):\n{}",
                    Vec(rb->position()), feet, Bool(mm && mm->isGrounded), count, lines));
}

}  // namespace tessera
