#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// A small particle emitter drawn as sprites: emission over time and in bursts, lifetime, speed,
// colour and size over the particle's life, gravity, world or local simulation, and optional trails.
// Particles live in a fixed pool of maxParticles; emitting into a full pool drops the new ones.
class ParticleSystem : public Renderer {
public:
    enum class SimulationSpace { Local, World };
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };

    // Main.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;
    float startSpeedMin = 1.0f, startSpeedMax = 1.0f;
    float startSizeMin = 0.25f, startSizeMax = 0.25f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    // Emission.
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
    // Shape: particles start within shapeRadius of the emitter (or anywhere in a shapeBox of that
    // width and height, when it is not zero) and move within shapeAngle degrees of the emitter's up
    // direction (180 = every direction).
    float shapeRadius = 0.0f;
    Vector2 shapeBox;
    float shapeAngle = 25.0f;
    // Over lifetime: the start colour is multiplied by a gradient of evenly spaced keys from birth to
    // death (empty = white), and the start size by a factor running from start to end.
    std::vector<Color> colorOverLifetime;
    float sizeOverLifetimeStart = 1.0f;
    float sizeOverLifetimeEnd = 1.0f;
    // Trails: a strip through the particle's recent positions, fading towards its tail.
    bool trailsEnabled = false;
    float trailWidth = 0.5f;  // relative to the particle's size

    // Null draws a soft white disc.
    std::shared_ptr<Sprite> sprite;

    void Play();
    // Stops emitting; with clear the living particles go too.
    void Stop(bool clear = false);
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const { return static_cast<int>(alive_); }
    // Advances the simulation by dt seconds (Update calls it with the frame time).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    Rect worldBounds() const override { return bounds_; }
    void Draw(const RenderView& view) override;
    bool boundsChangeEveryFrame() const override { return true; }

    // Takes settings from a description such as a packaged data file: "emissionRate", "maxParticles",
    // "duration", "looping", "lifetime" / "startSpeed" / "startSize" (a number or [min, max]),
    // "startColor" and "colorOverLifetime" ("#RRGGBBAA" texts), "sizeOverLifetime" ([start, end]),
    // "gravityModifier", "simulationSpace" ("world" or "local"), "shape" ({"type": "circle",
    // "radius"} or {"type": "box", "size": [w, h]}, "angle"), "bursts" ([[time, count], ...]),
    // "trails", "sortingOrder", "sortingLayer", "material" (a material name) and "sprite" (resolved
    // through `findSprite`). Unknown or malformed fields are ignored.
    void Configure(std::string_view json,
                   const std::function<std::shared_ptr<Sprite>(const std::string&)>& findSprite = {});
    // The gradient's colour at t in [0, 1].
    Color ColorAt(float t) const;

    // The soft disc used when no sprite is set.
    static std::shared_ptr<Sprite> DefaultSprite();

    static constexpr int kTrailPoints = 8;

private:
    struct Particle {
        Vector2 position;
        Vector2 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        float rotation = 0;
        std::array<Vector2, kTrailPoints> trail{};
        int trailCount = 0;
    };
    void Spawn();
    Vector2 ToWorld(Vector2 p) const;
    void UpdateBounds();

    std::shared_ptr<Sprite> defaultSprite_;
    std::vector<Particle> particles_;
    size_t alive_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitAccumulator_ = 0;
    size_t nextBurst_ = 0;
    Rect bounds_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
