#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"

namespace engine {
class GameObject;
class LineRenderer;
}  // namespace engine

namespace tessera {

// Draws every fishing line of the world, one per fishing player: from the rod
// tip to a bobber on the water, sagging in the middle; the bobber bobs while
// waiting and dips when a fish bites, and a splash plays where the line lands
// and at a bite. A line lives from its start until a stop for its player, and
// goes with its player (a player who left, a world left, a lost connection).
// Main thread.
class FishingLineRenderer : public engine::Component {
public:
    struct RodTipOffset {
        int rodItemID = 0;
        float offsetX = 0.0f, offsetY = 0.0f;
    };
    struct FishingVisual {
        engine::Ref<engine::LineRenderer> line;
        engine::Ref<engine::GameObject> bobberObject;
        engine::Ref<engine::GameObject> playerObject;
        engine::Vector2 waterPos;
        bool fishBiting = false;
    };

    static inline FishingLineRenderer* instance = nullptr;

    static constexpr int kLureItemID = 211;  // the bobber shows the lure's picture
    static constexpr int kLineOrder = 10, kBobberOrder = 11, kSplashOrder = 12;

    int lineSegments = 20;
    float lineWidth = 0.03f;  // at the rod; the bobber end is half as wide
    engine::Color lineColor = engine::Color::white();
    float defaultRodTipOffsetX = 0.3f, defaultRodTipOffsetY = 0.5f;
    float bobSpeed = 2.0f;
    float bobAmount = 0.05f;
    std::vector<RodTipOffset> rodOffsets;
    int splashParticleCount = 8;
    float splashDuration = 0.5f;
    std::map<int, FishingVisual> activeFishingVisuals;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Replaces the player's line with a new one to `waterPos` and splashes there.
    void StartFishingForPlayer(int playerID, engine::Vector2 waterPos, engine::GameObject* playerObject);
    void StopFishingForPlayer(int playerID);
    void TriggerBiteForPlayer(int playerID);
    // The same for the local player (the client's own id); StopFishing also
    // tells the others with one fishingLineStop.
    void StartFishing(engine::Vector2 waterPos, engine::GameObject* player);
    void StopFishing();
    void TriggerBite();
    // Every line and bobber, at once (a world left, a lost connection).
    void StopAll();

    void SpawnSplash(engine::Vector2 position);

    // Where the line leaves the rod of `player` (its object) this frame.
    engine::Vector2 RodTip(int playerID, const engine::GameObject& player) const;
    // The bobber's height above its water point at game time `time`.
    float Bob(bool biting, double time) const;
    // The line's middle control point between the rod tip and the bobber.
    static engine::Vector2 ControlPoint(engine::Vector2 rodTip, engine::Vector2 bobber);
    static engine::Vector2 QuadraticBezier(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                           float t);
    // A filled white disc of `resolution` pixels a side, centred pivot, point filtering.
    static std::shared_ptr<engine::Sprite> CreateCircleSprite(int resolution);

private:
    void DrawLine(FishingVisual& visual, engine::Vector2 rodTip);
    // Takes the renderer out of the per-frame pass while no line is out.
    void Refresh();

    // Every splash drop shows this one disc, made on first use.
    std::shared_ptr<engine::Sprite> splashSprite_;
    engine::Connection leave_, cleanup_;
};

}  // namespace tessera
