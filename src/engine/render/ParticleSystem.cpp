#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

std::shared_ptr<Sprite> ParticleSystem::DefaultSprite() {
    static std::weak_ptr<Sprite> cached;
    if (auto s = cached.lock()) return s;
    auto texture = Texture::Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float d = std::hypot(x + 0.5f - 8.0f, y + 0.5f - 8.0f);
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

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    alive_ = 0;
    bounds_ = {};
}

Vector2 ParticleSystem::ToWorld(Vector2 p) const {
    return simulationSpace == SimulationSpace::World ? p : transform()->TransformPoint(p);
}

void ParticleSystem::Spawn() {
    if (static_cast<int>(alive_) >= std::max(0, maxParticles)) return;
    if (particles_.size() <= alive_) particles_.resize(alive_ + 1);
    Particle& p = particles_[alive_++];
    float angle = (90.0f + Random::Range(-shapeAngle, shapeAngle)) * Mathf::Deg2Rad;
    Vector2 dir{std::cos(angle), std::sin(angle)};
    float r = shapeRadius > 0 ? shapeRadius * std::sqrt(Random::value()) : 0.0f;
    float a = Random::Range(0.0f, 2.0f * Mathf::PI);
    Vector2 local{std::cos(a) * r, std::sin(a) * r};
    float speed = Random::Range(startSpeedMin, startSpeedMax);
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform()->TransformPoint(local);
        p.velocity = transform()->TransformVector(dir).normalized() * speed;
    } else {
        p.position = local;
        p.velocity = dir * speed;
    }
    p.age = 0;
    p.lifetime = std::max(1e-3f, Random::Range(startLifetimeMin, startLifetimeMax));
    p.size = Random::Range(startSizeMin, startSizeMax);
    p.rotation = 0;
    p.trailCount = 0;
}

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
            particles_[i] = particles_[--alive_];
            continue;
        }
        if (trailsEnabled) {
            std::move_backward(p.trail.begin(), p.trail.end() - 1, p.trail.end());
            p.trail[0] = p.position;
            p.trailCount = std::min(p.trailCount + 1, kTrailPoints);
        }
        p.velocity.y -= 9.81f * gravityModifier * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (playing_) {
        float previous = cycleTime_;
        cycleTime_ += dt;
        for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_; ++nextBurst_) {
            for (int k = 0; k < bursts[nextBurst_].count; ++k)
                Spawn();
        }
        if (rateOverTime > 0) {
            emitAccumulator_ += rateOverTime * std::min(dt, std::max(0.0f, duration - previous));
            while (emitAccumulator_ >= 1.0f) {
                Spawn();
                emitAccumulator_ -= 1.0f;
            }
        }
        if (cycleTime_ >= duration) {
            if (looping) {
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
            Color c = startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
            float width = p.size * trailWidth * scale.x;
            Vector2 prev = ToWorld(p.position);
            uint32_t base = static_cast<uint32_t>(vertices_.size());
            for (int k = -1; k < p.trailCount; ++k) {
                Vector2 point = k < 0 ? prev : ToWorld(p.trail[static_cast<size_t>(k)]);
                Vector2 next = k + 1 < p.trailCount ? ToWorld(p.trail[static_cast<size_t>(k + 1)]) : point;
                Vector2 dir = (k < 0 ? point - next : prev - next).normalized();
                if (dir.sqrMagnitude() == 0) dir = {0, 1};
                Vector2 side{-dir.y, dir.x};
                float fade = 1.0f - static_cast<float>(k + 1) / static_cast<float>(p.trailCount + 1);
                Color tc = c;
                tc.a *= fade;
                float half = width * 0.5f * fade;
                vertices_.push_back({view.ToPixel(point + side * half), {}, tc});
                vertices_.push_back({view.ToPixel(point - side * half), {}, tc});
                prev = point;
            }
            for (int k = 0; k < p.trailCount; ++k) {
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
        Color c = startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
        float size = p.size * Mathf::LerpUnclamped(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
        // A particle of size 1 is one world unit across, whatever the sprite's own size.
        float hx = 0.5f * size * scale.x * (unit.x >= unit.y ? 1.0f : unit.x / unit.y);
        float hy = 0.5f * size * scale.y * (unit.y >= unit.x ? 1.0f : unit.y / unit.x);
        Vector2 centre = view.ToPixel(ToWorld(p.position));
        float px = hx * view.pixelsPerUnit, py = hy * view.pixelsPerUnit;
        uint32_t base = static_cast<uint32_t>(vertices_.size());
        vertices_.push_back({{centre.x - px, centre.y - py}, {u0, v0}, c});
        vertices_.push_back({{centre.x + px, centre.y - py}, {u1, v0}, c});
        vertices_.push_back({{centre.x + px, centre.y + py}, {u1, v1}, c});
        vertices_.push_back({{centre.x - px, centre.y + py}, {u0, v1}, c});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    state.texture = s->texture().get();
    RenderQueue::Instance().Add(sortKey(), state, vertices_, indices_, creationNumber());
}

}  // namespace engine
