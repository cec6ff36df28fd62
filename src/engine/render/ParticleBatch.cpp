/*
 * Draws a pool of particles that share one sprite, without an object for each. The owner fills the
 * particle slots; Draw turns each drawn slot into a quad and submits one group per sorting order,
 * while worldBounds encloses the same slots. No state is simulated here, so position, turn and
 * colour are whatever the owner last wrote.
 */
#include "engine/render/ParticleBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

namespace {

// The matrix a transform with no parent composes from position, turn and scale; the same
// arithmetic, so a particle's corners land on the very pixels its own object's would.
Transform::Affine Compose(const ParticleBatch::Particle& p) {
    // An unturned particle skips the trigonometry. At 90 degrees and size 2, (a, b) comes to about
    // (0, 2) and (c, d) to (-2, 0).
    float cs = 1.0f;
    float sn = 0.0f;
    if (p.rotation != 0.0f) {
        const float rad = p.rotation * Mathf::Deg2Rad;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Transform::Affine m;
    m.a = cs * p.size;
    m.b = sn * p.size;
    m.c = -sn * p.size;
    m.d = cs * p.size;
    m.tx = p.position.x;
    m.ty = p.position.y;
    return m;
}

// The one test shared by drawnCount, worldBounds and Draw, so that the count, the bounds and the
// picture agree.
bool Drawn(const ParticleBatch::Particle& p) {
    return p.visible && p.color.a > 0.0f;
}

}  // namespace

size_t ParticleBatch::drawnCount() const {
    return static_cast<size_t>(std::count_if(particles.begin(), particles.end(), Drawn));
}

Rect ParticleBatch::worldBounds() const {
    if (!sprite || !sprite->texture()) return {};
    const Rect local = sprite->localBounds();
    // Whatever the turn, a corner stays within this many sizes of the position.
    const float reach =
        std::max(std::hypot(local.xMin(), local.yMin()), std::hypot(local.xMax(), local.yMax()));
    const float reachOther =
        std::max(std::hypot(local.xMin(), local.yMax()), std::hypot(local.xMax(), local.yMin()));
    // The distance of the farthest corner from the sprite's origin: a rectangle from (0, 0) to (3,
    // 4) gives 5, and a particle of size 2 then reaches 10 units.
    const float r = std::max(reach, reachOther);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const Particle& p : particles) {
        if (!Drawn(p)) continue;
        // A negative size mirrors the quad but must still widen the bounds.
        const float e = r * std::fabs(p.size);
        // The first drawn particle sets the box; starting from zeros would pull the world origin
        // into it.
        if (!any) {
            x0 = p.position.x - e;
            x1 = p.position.x + e;
            y0 = p.position.y - e;
            y1 = p.position.y + e;
            any = true;
            continue;
        }
        x0 = std::min(x0, p.position.x - e);
        x1 = std::max(x1, p.position.x + e);
        y0 = std::min(y0, p.position.y - e);
        y1 = std::max(y1, p.position.y + e);
    }
    if (!any) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void ParticleBatch::Draw(const RenderView& view) {
    if (!sprite || !sprite->texture()) return;
    const Sprite& s = *sprite;
    const Rect local = s.localBounds();
    const float u0 = s.uMin(), u1 = s.uMax(), vTop = s.vTop(), vBottom = s.vBottom();
    // Gathers each order in use once, as first met. They need no sorting here, since the queue
    // sorts by key.
    orders_.clear();
    for (const Particle& p : particles) {
        if (Drawn(p) && std::find(orders_.begin(), orders_.end(), p.order) == orders_.end())
            orders_.push_back(p.order);
    }
    DrawState state;
    // A raw pointer goes into the draw list, so the sprite's texture must stay alive until the
    // frame is flushed.
    state.texture = s.texture().get();
    state.blend = blendMode();
    SortKey key = sortKey();
    for (int order : orders_) {
        vertices_.clear();
        indices_.clear();
        for (const Particle& p : particles) {
            if (!Drawn(p) || p.order != order) continue;
            const Transform::Affine m = Compose(p);
            const auto base = static_cast<uint32_t>(vertices_.size());
            // Local y grows upwards, so yMax goes with the top of the texture. The corners run
            // top-left, top-right, bottom-right, bottom-left.
            vertices_.push_back({view.ToPixel(m.Apply({local.xMin(), local.yMax()})), {u0, vTop}, p.color});
            vertices_.push_back({view.ToPixel(m.Apply({local.xMax(), local.yMax()})), {u1, vTop}, p.color});
            vertices_.push_back(
                {view.ToPixel(m.Apply({local.xMax(), local.yMin()})), {u1, vBottom}, p.color});
            vertices_.push_back(
                {view.ToPixel(m.Apply({local.xMin(), local.yMin()})), {u0, vBottom}, p.color});
            indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        // The particles' order replaces the renderer's own sorting order; pass and layer stay. Add
        // copies the arrays, so the next round may refill them.
        key.order = order;
        RenderQueue::Instance().Add(key, state, vertices_, indices_, creationNumber());
    }
}

}  // namespace engine
