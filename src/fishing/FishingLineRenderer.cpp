/*
 * Keeps a map from player id to that player's line, bobber and water point. Starting creates the
 * objects and the entry, LateUpdate moves each bobber and redraws its line, and stopping destroys
 * the objects and erases the entry. The per-frame pass runs only while the map has entries, so
 * code that adds or removes one must call Refresh afterwards. Splashes stand apart: each is a
 * routine that animates and then destroys its own objects. The calls without a player id forward
 * to the others with the client's own.
 */
#include "fishing/FishingLineRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "net/ClientSend.h"
#include "net/ConnectionHooks.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "world/WorldFlow.h"

namespace tessera {

namespace {

constexpr int kSplashResolution = 8;
constexpr float kBobberScale = 0.5f;
constexpr float kDropScale = 0.08f;
const engine::Color kDropColor{0.5f, 0.8f, 1.0f, 0.8f};

// Moves the drops of one splash until `duration` has passed, then destroys their root. The root is
// held as a Ref and looked up again after every wait, because it may be destroyed while the
// routine is suspended. `count` and `duration` are divisors and must be above zero, which
// SpawnSplash ensures.
engine::Routine Splash(engine::Ref<engine::GameObject> root, engine::Vector2 at, int count, float duration) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        co_await engine::NextFrame();
        engine::GameObject* parent = root.Get();
        if (parent == nullptr) co_return;
        elapsed += engine::Time::deltaTime;
        // Capped at 1 so a long last frame cannot push scale or alpha below zero. The lift is a
        // half sine: 0.3 units at t = 0.5 and back to 0 at t = 1.
        const float t = std::min(1.0f, elapsed / duration);
        // All drops rise and fall together while spreading sideways.
        const float lift = std::sin(t * std::numbers::pi_v<float>) * 0.3f;
        const int n = parent->transform()->childCount();
        for (int i = 0; i < n; ++i) {
            engine::GameObject* drop = parent->transform()->GetChild(i)->gameObject();
            // Angles are shared out evenly, and only their cosine is used, for the sideways drift
            // of at most 0.4 units. Of 8 drops, number 0 goes right, number 4 goes left and number
            // 2, at 90 degrees, straight up.
            const float angle =
                2.0f * std::numbers::pi_v<float> / static_cast<float>(count) * static_cast<float>(i);
            drop->transform()->SetPosition({at.x + t * 0.4f * std::cos(angle), at.y + lift, 0.0f});
            drop->transform()->SetLocalScale({(1.0f - t) * kDropScale, (1.0f - t) * kDropScale, 1.0f});
            if (auto* sr = drop->GetComponent<engine::SpriteRenderer>())
                sr->color = {0.5f, 0.8f, 1.0f, 1.0f - t};
        }
    }
    if (engine::GameObject* parent = root.Get()) engine::Destroy(parent);
}

}  // namespace

void FishingLineRenderer::Awake() {
    // The first renderer to wake keeps the role. Both hooks below may fire for the same exit,
    // since StopAll does nothing on an empty map.
    if (instance == nullptr) instance = this;
    // A world left or a connection lost takes every line with its players.
    leave_ = WorldFlow::OnLeave(WorldFlow::LeaveStep::Players, [this] { StopAll(); });
    cleanup_ =
        ConnectionHooks::Cleanup(ConnectionHooks::CleanupStep::DestroyPlayers).Connect([this] { StopAll(); });
}

void FishingLineRenderer::Start() {
    Refresh();
}

void FishingLineRenderer::OnDestroy() {
    // Checked so that destroying a second renderer does not clear the pointer to the first.
    if (instance == this) instance = nullptr;
}

void FishingLineRenderer::Refresh() {
    SetUpdatePhase(engine::UpdatePhase::LateUpdate, !activeFishingVisuals.empty());
}

engine::Vector2 FishingLineRenderer::QuadraticBezier(engine::Vector2 p0, engine::Vector2 p1,
                                                     engine::Vector2 p2, float t) {
    // The weights sum to 1, with the curve at p0 for t = 0 and at p2 for t = 1. Halfway they are
    // 0.25, 0.5 and 0.25, so the curve approaches p1 without reaching it.
    const float u = 1.0f - t;
    return {u * u * p0.x + 2.0f * u * t * p1.x + t * t * p2.x,
            u * u * p0.y + 2.0f * u * t * p1.y + t * t * p2.y};
}

engine::Vector2 FishingLineRenderer::ControlPoint(engine::Vector2 rodTip, engine::Vector2 bobber) {
    const float distance = std::hypot(bobber.x - rodTip.x, bobber.y - rodTip.y);
    const float sag = std::clamp(distance * 0.3f, 0.1f, 0.8f);
    return {(rodTip.x + bobber.x) * 0.5f, (rodTip.y + bobber.y) * 0.5f - sag};
}

float FishingLineRenderer::Bob(bool biting, double time) const {
    // A bite only pulls down, between 0 and -0.15, while waiting swings evenly around the water
    // point. With bobSpeed 2 a bite dips about every 0.52 seconds and a waiting cycle takes about
    // 3.14. The sine is taken in double so the motion stays smooth at large game times.
    if (biting) return static_cast<float>(std::fabs(std::sin(time * bobSpeed * 3.0)) * -0.15);
    return static_cast<float>(bobAmount * std::sin(time * bobSpeed));
}

std::shared_ptr<engine::Sprite> FishingLineRenderer::CreateCircleSprite(int resolution) {
    resolution = std::max(1, resolution);
    auto texture = engine::Texture::Create(resolution, resolution);
    texture->SetFilterMode(engine::FilterMode::Point);
    const float centre = static_cast<float>(resolution) / 2.0f;
    for (int y = 0; y < resolution; ++y) {
        for (int x = 0; x < resolution; ++x) {
            // For a resolution of 8 the centre is 4: pixel (1, 1) is 4.24 away and clear, pixel
            // (2, 2) is 2.83 away and white.
            const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            texture->SetPixel(x, y,
                              d <= centre ? engine::Color::white() : engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
        }
    }
    texture->Apply();
    texture->name = "FishingSplashDrop";
    // One unit across, so a drop's scale is its size in world units.
    return engine::Sprite::Create(texture, {0.5f, 0.5f}, static_cast<float>(resolution));
}

// The first worn item that has an entry in rodOffsets decides the offset. The defaults stand when
// the player is not found or nothing worn has an entry.
engine::Vector2 FishingLineRenderer::RodTip(int playerID, const engine::GameObject& player) const {
    float ox = defaultRodTipOffsetX, oy = defaultRodTipOffsetY;
    if (const PlayerManager* p = Players::Find(playerID)) {
        bool found = false;
        for (int worn : p->clothes) {
            for (const RodTipOffset& r : rodOffsets) {
                // An empty clothing slot holds 0, which must not match an entry whose rodItemID
                // was left at its default of 0.
                if (worn != 0 && r.rodItemID == worn) {
                    ox = r.offsetX;
                    oy = r.offsetY;
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }
    // The players are drawn facing right at a positive scale, with the rod
    // held out in front, so the tip is on the side the player faces.
    const engine::Vector3 at = player.transform()->position();
    // A negative x scale means the player is mirrored. At x = 10 with an offset of 0.3 the tip is
    // at 10.3 facing right and 9.7 facing left.
    const bool facingLeft = player.transform()->localScale().x < 0.0f;
    return {facingLeft ? at.x - ox : at.x + ox, at.y + oy};
}

void FishingLineRenderer::StartFishingForPlayer(int playerID, engine::Vector2 waterPos,
                                                engine::GameObject* playerObject) {
    // The old objects must go first: overwriting the map entry would lose the references and leave
    // them in the scene.
    StopFishingForPlayer(playerID);
    FishingVisual visual;
    visual.playerObject = playerObject;
    visual.waterPos = waterPos;

    engine::GameObject* lineObject = engine::GameObject::Create("FishingLine_" + std::to_string(playerID));
    auto* line = lineObject->AddComponent<engine::LineRenderer>();
    line->SetPositionCount(std::max(2, lineSegments));
    line->startWidth = lineWidth;
    line->endWidth = lineWidth * 0.5f;
    line->SetMaterial(engine::Material::Default());
    line->startColor = lineColor;
    line->endColor = lineColor;
    line->sortingOrder = kLineOrder;
    visual.line = line;

    engine::GameObject* bobber = engine::GameObject::Create("Bobber_" + std::to_string(playerID));
    auto* sr = bobber->AddComponent<engine::SpriteRenderer>();
    if (const GameManager* gm = GameManager::instance) sr->SetSprite(gm->GetItemSpriteByID(kLureItemID));
    sr->sortingOrder = kBobberOrder;
    bobber->transform()->SetLocalScale({kBobberScale, kBobberScale, 1.0f});
    // Placed before the first DrawLine, which reads the line's far end from the bobber's position.
    // With a null `playerObject` that draw is skipped, and the next LateUpdate removes the line.
    bobber->transform()->SetPosition({waterPos.x, waterPos.y, 0.0f});
    visual.bobberObject = bobber;

    // Drawn at once, so the line shows on the frame it was cast.
    if (playerObject != nullptr) DrawLine(visual, RodTip(playerID, *playerObject));
    activeFishingVisuals[playerID] = visual;
    SpawnSplash(waterPos);
    Refresh();
}

// An id without a line is ignored, so callers need not check first. The objects are looked up
// through their Refs because they may already have been destroyed elsewhere.
void FishingLineRenderer::StopFishingForPlayer(int playerID) {
    auto it = activeFishingVisuals.find(playerID);
    if (it == activeFishingVisuals.end()) return;
    if (engine::LineRenderer* line = it->second.line.Get()) engine::Destroy(line->gameObject());
    if (engine::GameObject* bobber = it->second.bobberObject.Get()) engine::Destroy(bobber);
    activeFishingVisuals.erase(it);
    Refresh();
}

void FishingLineRenderer::StopAll() {
    // Starts from begin() each time, because every stop erases the entry it was given.
    while (!activeFishingVisuals.empty())
        StopFishingForPlayer(activeFishingVisuals.begin()->first);
}

void FishingLineRenderer::TriggerBiteForPlayer(int playerID) {
    auto it = activeFishingVisuals.find(playerID);
    if (it == activeFishingVisuals.end()) return;
    // Stays set until the line is stopped or replaced, so the bobber keeps dipping until then.
    it->second.fishBiting = true;
    SpawnSplash(it->second.waterPos);
}

void FishingLineRenderer::StartFishing(engine::Vector2 waterPos, engine::GameObject* player) {
    StartFishingForPlayer(Client::myId.load(), waterPos, player);
}

void FishingLineRenderer::StopFishing() {
    StopFishingForPlayer(Client::myId.load());
    ClientSend::FishingLineStop();
}

void FishingLineRenderer::TriggerBite() {
    TriggerBiteForPlayer(Client::myId.load());
}

void FishingLineRenderer::SpawnSplash(engine::Vector2 position) {
    if (!splashSprite_) splashSprite_ = CreateCircleSprite(kSplashResolution);
    engine::GameObject* root = engine::GameObject::Create("Splash", transform());
    for (int i = 0; i < splashParticleCount; ++i) {
        engine::GameObject* drop =
            engine::GameObject::Create("Splash_" + std::to_string(i), root->transform());
        auto* sr = drop->AddComponent<engine::SpriteRenderer>(splashSprite_);
        sr->color = kDropColor;
        sr->sortingOrder = kSplashOrder;
        drop->transform()->SetPosition({position.x, position.y, 0.0f});
        drop->transform()->SetLocalScale({kDropScale, kDropScale, 1.0f});
    }
    // Lower limits for the divisors in Splash. With no particles the root simply lives out the
    // duration without children.
    StartRoutine(Splash(root, position, std::max(1, splashParticleCount), std::max(0.01f, splashDuration)));
}

void FishingLineRenderer::LateUpdate() {
    const double now = engine::Time::time;
    // The loop header does not advance the iterator, because the body may erase the current entry.
    for (auto it = activeFishingVisuals.begin(); it != activeFishingVisuals.end();) {
        FishingVisual& visual = it->second;
        engine::GameObject* player = visual.playerObject.Get();
        if (player == nullptr || !visual.line || !visual.bobberObject) {
            // The player left (or the line was destroyed from outside): no
            // line may hang in the water without its fisher.
            const int id = it->first;
            // Advance before stopping: erasing from a map invalidates only the iterator to the
            // erased entry.
            ++it;
            StopFishingForPlayer(id);
            continue;
        }
        const float bob = Bob(visual.fishBiting, now);
        // The bobber moves before the line is drawn, so the line ends where the bobber is in this
        // frame.
        visual.bobberObject->transform()->SetPosition({visual.waterPos.x, visual.waterPos.y + bob, 0.0f});
        DrawLine(visual, RodTip(it->first, *player));
        ++it;
    }
}

void FishingLineRenderer::DrawLine(FishingVisual& visual, engine::Vector2 rodTip) {
    engine::LineRenderer* line = visual.line.Get();
    engine::GameObject* bobberObject = visual.bobberObject.Get();
    if (line == nullptr || bobberObject == nullptr) return;
    const engine::Vector3 b = bobberObject->transform()->position();
    const engine::Vector2 bobber{b.x, b.y};
    const engine::Vector2 control = ControlPoint(rodTip, bobber);
    // lineSegments counts points: 20 points make 19 pieces. At least 2 are needed, for the two
    // ends and to keep n - 1 above zero in the division below.
    const int n = std::max(2, lineSegments);
    // lineSegments is public and may change while a line is out.
    if (line->positionCount() != n) line->SetPositionCount(n);
    for (int i = 0; i < n; ++i) {
        const engine::Vector2 p =
            QuadraticBezier(rodTip, control, bobber, static_cast<float>(i) / static_cast<float>(n - 1));
        line->SetPosition(i, {p.x, p.y, 0.0f});
    }
}

}  // namespace tessera
