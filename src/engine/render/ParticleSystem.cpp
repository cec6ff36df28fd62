/*
 * Simulates and draws a pool of short-lived particles set up by fields or by a JSON text. Play
 * starts a cycle; each Update then ages and moves the living, spawns what bursts and the steady
 * rate call for, and refreshes the bounds. Live particles fill the front of the pool, up to
 * alive_, and the slots behind them are spare. Positions are kept in world or local space, and
 * ToWorld converts them for the bounds and for drawing.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include <optional>

#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

// Colours are spaced evenly over the lifetime. With three of them, t = 0.75 gives x = 1.5, halfway
// between the second and third.
Color ParticleSystem::ColorAt(float t) const {
    if (colorOverLifetime.empty()) return Color::white();
    if (colorOverLifetime.size() == 1) return colorOverLifetime.front();
    float x = Mathf::Clamp01(t) * static_cast<float>(colorOverLifetime.size() - 1);
    // The cap keeps i + 1 in the list at t = 1: with three colours x is 2, i stays 1 and the blend
    // lands fully on the last.
    size_t i = std::min(static_cast<size_t>(x), colorOverLifetime.size() - 2);
    return Color::Lerp(colorOverLifetime[i], colorOverLifetime[i + 1], x - static_cast<float>(i));
}

// Lays the text's settings over the current ones: a missing key leaves its field alone. Text that
// does not parse to a JSON object changes nothing, since parsing is told not to throw.
void ParticleSystem::Configure(std::string_view text,
                               const std::function<std::shared_ptr<Sprite>(const std::string&)>& findSprite) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return;
    auto number = [&](const char* key, float& out) {
        if (auto it = j.find(key); it != j.end() && it->is_number()) out = it->get<float>();
    };
    // A single number sets both ends, so 3 means 3 to 3, while [1, 2] means 1 to 2.
    auto range = [&](const char* key, float& lo, float& hi) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_number()) {
            lo = hi = it->get<float>();
        } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
            lo = (*it)[0].get<float>();
            hi = (*it)[1].get<float>();
        }
    };
    auto color = [](const nlohmann::json& v) -> std::optional<Color> {
        if (!v.is_string()) return std::nullopt;
        return Color::ParseHex(v.get<std::string>());
    };
    number("emissionRate", rateOverTime);
    number("duration", duration);
    // Clamped as a double before the cast, because converting a value that does not fit an int is
    // undefined. 5e9 becomes 100000.
    if (auto it = j.find("maxParticles"); it != j.end() && it->is_number())
        maxParticles = static_cast<int>(std::clamp(it->get<double>(), 0.0, 100000.0));
    if (auto it = j.find("looping"); it != j.end() && it->is_boolean()) looping = it->get<bool>();
    if (auto it = j.find("trails"); it != j.end() && it->is_boolean()) trailsEnabled = it->get<bool>();
    range("lifetime", startLifetimeMin, startLifetimeMax);
    range("startSpeed", startSpeedMin, startSpeedMax);
    range("startSize", startSizeMin, startSizeMax);
    range("sizeOverLifetime", sizeOverLifetimeStart, sizeOverLifetimeEnd);
    number("gravityModifier", gravityModifier);
    if (auto it = j.find("startColor"); it != j.end()) {
        if (auto c = color(*it)) startColor = *c;
    }
    // The list replaces the old one, and entries that are not readable colours are skipped. If
    // none remain, ColorAt returns white.
    if (auto it = j.find("colorOverLifetime"); it != j.end() && it->is_array()) {
        colorOverLifetime.clear();
        for (const auto& key : *it) {
            if (auto c = color(key)) colorOverLifetime.push_back(*c);
        }
    }
    if (auto it = j.find("simulationSpace"); it != j.end() && it->is_string()) {
        // Any string other than "world" selects local space.
        simulationSpace = it->get<std::string>() == "world" ? SimulationSpace::World : SimulationSpace::Local;
    }
    if (auto it = j.find("shape"); it != j.end() && it->is_object()) {
        const auto& shape = *it;
        std::string type = shape.value("type", std::string());
        if (type == "box") {
            auto size = shape.find("size");
            if (size != shape.end() && size->is_array() && size->size() == 2 && (*size)[0].is_number() &&
                (*size)[1].is_number())
                shapeBox = {(*size)[0].get<float>(), (*size)[1].get<float>()};
        } else if (type == "circle") {
            if (auto r = shape.find("radius"); r != shape.end() && r->is_number())
                shapeRadius = r->get<float>();
        }
        if (auto a = shape.find("angle"); a != shape.end() && a->is_number()) shapeAngle = a->get<float>();
    }
    if (auto it = j.find("bursts"); it != j.end() && it->is_array()) {
        // Kept in the order of the text. Simulate relies on rising times and Play does the
        // sorting, so configure before calling Play.
        bursts.clear();
        for (const auto& b : *it) {
            if (b.is_array() && b.size() == 2 && b[0].is_number() && b[1].is_number())
                bursts.push_back(
                    {b[0].get<float>(), static_cast<int>(std::clamp(b[1].get<double>(), 0.0, 1.0e5))});
        }
    }
    if (auto it = j.find("sortingOrder"); it != j.end() && it->is_number())
        sortingOrder = static_cast<int>(std::clamp(it->get<double>(), -1.0e6, 1.0e6));
    if (auto it = j.find("sortingLayer"); it != j.end() && it->is_string())
        SetSortingLayerName(it->get<std::string>());
    if (auto it = j.find("material"); it != j.end() && it->is_string()) {
        // An unknown name keeps the present material.
        if (auto m = Material::Find(it->get<std::string>())) SetMaterial(m);
    }
    // The result is stored even when null, in which case Draw falls back to the default sprite.
    if (auto it = j.find("sprite"); it != j.end() && it->is_string() && findSprite)
        sprite = findSprite(it->get<std::string>());
}

// The cache is weak: systems share one sprite while any of them holds it, and it is built again
// after the last lets go.
std::shared_ptr<Sprite> ParticleSystem::DefaultSprite() {
    static std::weak_ptr<Sprite> cached;
    if (auto s = cached.lock()) return s;
    auto texture = Texture::Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float d = std::hypot(x + 0.5f - 8.0f, y + 0.5f - 8.0f);
            // Opacity falls from the centre to zero at 8 pixels, squared for a soft edge: 4 pixels
            // out it is 0.5 * 0.5 = 0.25.
            float a = Mathf::Clamp01(1.0f - d / 8.0f);
            texture->SetPixel(x, y, Color(1, 1, 1, a * a));
        }
    auto sprite = Sprite::Create(texture, {0.5f, 0.5f}, 32);
    cached = sprite;
    return sprite;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

// Starts a new cycle only when not already playing; a call during play leaves the clock and the
// burst position as they are. Living particles are kept either way.
void ParticleSystem::Play() {
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
    if (!playing_) {
        cycleTime_ = 0;
        nextBurst_ = 0;
        emitAccumulator_ = 0;
    }
    playing_ = true;
}

// Without clear, only the emission ends; living particles go on moving under Simulate until their
// lifetime is over.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

// Only the count is reset. The slots keep their memory and Spawn overwrites them.
void ParticleSystem::Clear() {
    alive_ = 0;
    bounds_ = {};
}

Vector2 ParticleSystem::ToWorld(Vector2 p) const {
    return simulationSpace == SimulationSpace::World ? p : transform()->TransformPoint(p);
}

// Takes the first spare slot, growing the pool by one if there is none; at maxParticles the
// request is dropped. The slot may hold a dead particle's data, so the fields are set anew, and a
// zero trailCount hides the old trail.
void ParticleSystem::Spawn() {
    if (static_cast<int>(alive_) >= std::max(0, maxParticles)) return;
    if (particles_.size() <= alive_) particles_.resize(alive_ + 1);
    Particle& p = particles_[alive_++];
    // 90 degrees is straight up, and shapeAngle is the spread to either side: 25 gives directions
    // from 65 to 115 degrees.
    float angle = (90.0f + Random::Range(-shapeAngle, shapeAngle)) * Mathf::Deg2Rad;
    Vector2 dir{std::cos(angle), std::sin(angle)};
    Vector2 local;
    if (shapeBox.x > 0 || shapeBox.y > 0) {
        local = {Random::Range(-0.5f, 0.5f) * shapeBox.x, Random::Range(-0.5f, 0.5f) * shapeBox.y};
    } else if (shapeRadius > 0) {
        // The square root spreads births evenly over the disc's area. A random 0.25 gives half the
        // radius, the circle that holds a quarter of the area.
        float r = shapeRadius * std::sqrt(Random::value());
        float a = Random::Range(0.0f, 2.0f * Mathf::PI);
        local = {std::cos(a) * r, std::sin(a) * r};
    }
    float speed = Random::Range(startSpeedMin, startSpeedMax);
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform()->TransformPoint(local);
        // Normalized so that the object's turn steers the particle but its scale does not alter
        // the speed.
        p.velocity = transform()->TransformVector(dir).normalized() * speed;
    } else {
        p.position = local;
        p.velocity = dir * speed;
    }
    p.age = 0;
    // The lower limit keeps age / lifetime a valid division in Draw.
    p.lifetime = std::max(1e-3f, Random::Range(startLifetimeMin, startLifetimeMax));
    p.size = Random::Range(startSizeMin, startSizeMax);
    p.rotation = 0;
    p.trailCount = 0;
}

// Works whether or not the system is playing. The bounds are refreshed at once, so new particles
// count before the next Update.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        Spawn();
    UpdateBounds();
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move what lives; the dead are swapped out of the live range.
    for (size_t i = 0; i < alive_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap and i stays put, so that the moved one is aged
            // too. With five alive and slot 1 dying, slot 4 moves to 1 and four remain.
            particles_[i] = particles_[--alive_];
            continue;
        }
        if (trailsEnabled) {
            // Shifts the trail back one place, dropping the oldest point, so index 0 is the
            // newest. One point is stored per step, so a trail spans a number of steps, not a
            // fixed time.
            std::move_backward(p.trail.begin(), p.trail.end() - 1, p.trail.end());
            p.trail[0] = p.position;
            p.trailCount = std::min(p.trailCount + 1, kTrailPoints);
        }
        // Gravity changes the velocity before the move uses it. It pulls along the simulation
        // space's own y axis, so in local space it turns with the object.
        p.velocity.y -= 9.81f * gravityModifier * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (playing_) {
        float previous = cycleTime_;
        cycleTime_ += dt;
        // Fires each burst whose time has come, even several in one long step; nextBurst_ keeps
        // one from firing twice in a cycle. Births come after the moving loop, so newborns start
        // at age 0.
        for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_; ++nextBurst_) {
            for (int k = 0; k < bursts[nextBurst_].count; ++k)
                Spawn();
        }
        if (rateOverTime > 0) {
            // Only the part of the step inside the duration emits. With duration 1, previous 0.95
            // and dt 0.1, a rate of 100 adds about 5, not 10.
            emitAccumulator_ += rateOverTime * std::min(dt, std::max(0.0f, duration - previous));
            if (emitAccumulator_ >= 1.0f) {
                // Whatever the rate, no more can be born than the pool has room for.
                float due = std::floor(emitAccumulator_);
                // The fraction is carried over: a rate of 25 and a step of 0.05 add 1.25, so one
                // is born and 0.25 waits. The whole part is taken off even when the pool is full,
                // so no backlog builds up.
                emitAccumulator_ -= due;
                int room = std::max(0, maxParticles - static_cast<int>(alive_));
                // Compared as floats before the cast, since a huge rate could give a number no int
                // can hold.
                int n = due < static_cast<float>(room) ? static_cast<int>(due) : room;
                for (int k = 0; k < n; ++k)
                    Spawn();
            }
        }
        if (cycleTime_ >= duration) {
            if (looping) {
                // Keeps the overshoot so that loops do not drift: 2.1 in a cycle of 2 goes on from
                // 0.1. The lower limit avoids a division by zero.
                cycleTime_ = std::fmod(cycleTime_, std::max(1e-3f, duration));
                nextBurst_ = 0;
            } else {
                playing_ = false;
            }
        }
    }
    UpdateBounds();
}

void ParticleSystem::UpdateBounds() {
    if (alive_ == 0) {
        bounds_ = {};
        return;
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    float pad = 0;
    for (size_t i = 0; i < alive_; ++i) {
        const Particle& p = particles_[i];
        Vector2 w = ToWorld(p.position);
        x0 = std::min(x0, w.x);
        x1 = std::max(x1, w.x);
        y0 = std::min(y0, w.y);
        y1 = std::max(y1, w.y);
        if (trailsEnabled && p.trailCount > 0) {
            Vector2 tail = ToWorld(p.trail[static_cast<size_t>(p.trailCount - 1)]);
            x0 = std::min(x0, tail.x);
            x1 = std::max(x1, tail.x);
            y0 = std::min(y0, tail.y);
            y1 = std::max(y1, tail.y);
        }
        // The margin is the largest particle's full size at the larger end of its growth, which is
        // twice the half size that its quad needs.
        pad = std::max(pad, p.size * std::max(sizeOverLifetimeStart, sizeOverLifetimeEnd));
    }
    bounds_ = {x0 - pad, y0 - pad, x1 - x0 + 2 * pad, y1 - y0 + 2 * pad};
}

void ParticleSystem::Draw(const RenderView& view) {
    if (alive_ == 0) return;
    if (!sprite && !defaultSprite_) defaultSprite_ = DefaultSprite();
    // Held by this system, so the texture outlives the frame's draw list.
    const std::shared_ptr<Sprite>& s = sprite ? sprite : defaultSprite_;
    if (!s || !s->texture()) return;
    // Particles simulated in world space ignore the object's scale. Local ones take its absolute
    // value, so a mirrored object does not flip the quads.
    Vector2 scale{1, 1};
    if (simulationSpace == SimulationSpace::Local) {
        Vector3 lossy = transform()->lossyScale();
        scale = {std::fabs(lossy.x), std::fabs(lossy.y)};
    }
    const float u0 = s->uMin(), u1 = s->uMax(), v0 = s->vTop(), v1 = s->vBottom();
    Vector2 unit = s->size();
    vertices_.clear();
    indices_.clear();
    DrawState state;
    state.blend = blendMode();
    if (trailsEnabled) {
        for (size_t i = 0; i < alive_; ++i) {
            const Particle& p = particles_[i];
            if (p.trailCount == 0) continue;
            float t = p.age / p.lifetime;
            Color c = startColor * ColorAt(t);
            float width = p.size * trailWidth * scale.x;
            Vector2 prev = ToWorld(p.position);
            uint32_t base = static_cast<uint32_t>(vertices_.size());
            // Step -1 stands for the particle itself; the stored points follow from newest to
            // oldest, which makes trailCount + 1 points in all.
            for (int k = -1; k < p.trailCount; ++k) {
                Vector2 point = k < 0 ? prev : ToWorld(p.trail[static_cast<size_t>(k)]);
                Vector2 next = k + 1 < p.trailCount ? ToWorld(p.trail[static_cast<size_t>(k + 1)]) : point;
                // Points from the older position to the newer. The head has no predecessor and
                // uses the point after it.
                Vector2 dir = (k < 0 ? point - next : prev - next).normalized();
                // A particle that has not moved has no direction; a fixed one keeps the side
                // vector usable.
                if (dir.sqrMagnitude() == 0) dir = {0, 1};
                Vector2 side{-dir.y, dir.x};
                // Thins and fades the trail towards its end: three stored points give 1, 0.75, 0.5
                // and 0.25, head first.
                float fade = 1.0f - static_cast<float>(k + 1) / static_cast<float>(p.trailCount + 1);
                Color tc = c;
                tc.a *= fade;
                float half = width * 0.5f * fade;
                vertices_.push_back({view.ToPixel(point + side * half), {}, tc});
                vertices_.push_back({view.ToPixel(point - side * half), {}, tc});
                prev = point;
            }
            for (int k = 0; k < p.trailCount; ++k) {
                // Each point added two vertices, so trailCount + 1 points are joined by trailCount
                // quads.
                uint32_t a = base + static_cast<uint32_t>(k) * 2;
                indices_.insert(indices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
            }
        }
        if (!indices_.empty())
            RenderQueue::Instance().Add(sortKey(), state, vertices_, indices_, creationNumber());
        vertices_.clear();
        indices_.clear();
    }
    for (size_t i = 0; i < alive_; ++i) {
        const Particle& p = particles_[i];
        float t = p.age / p.lifetime;
        Color c = startColor * ColorAt(t);
        float size = p.size * Mathf::LerpUnclamped(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
        // A particle of size 1 is one world unit across, whatever the sprite's own size.
        float hx = 0.5f * size * scale.x * (unit.x >= unit.y ? 1.0f : unit.x / unit.y);
        // The longer side takes the full size and the other keeps the sprite's proportions: a
        // sprite 2 by 1 at size 1 has half extents 0.5 and 0.25.
        float hy = 0.5f * size * scale.y * (unit.y >= unit.x ? 1.0f : unit.y / unit.x);
        Vector2 centre = view.ToPixel(ToWorld(p.position));
        float px = hx * view.pixelsPerUnit, py = hy * view.pixelsPerUnit;
        uint32_t base = static_cast<uint32_t>(vertices_.size());
        // Corners are offset in pixels, so quads stay upright however the object is turned. Pixel
        // y grows downwards, so minus py is the top edge.
        vertices_.push_back({{centre.x - px, centre.y - py}, {u0, v0}, c});
        vertices_.push_back({{centre.x + px, centre.y - py}, {u1, v0}, c});
        vertices_.push_back({{centre.x + px, centre.y + py}, {u1, v1}, c});
        vertices_.push_back({{centre.x - px, centre.y + py}, {u0, v1}, c});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Set only now, because the trails share this state and are drawn in flat colour.
    state.texture = s->texture().get();
    RenderQueue::Instance().Add(sortKey(), state, vertices_, indices_, creationNumber());
}

}  // namespace engine
