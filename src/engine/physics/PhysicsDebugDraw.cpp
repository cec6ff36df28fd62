/*
 * Draws collider outlines as thin quads, coloured by collider state, to make the simulated shapes
 * visible. A Render phase hook calls Draw, which returns early until drawing is switched on. Each
 * collider's world segments are culled against the camera view, converted to pixels and widened,
 * and everything goes out as one triangle batch built in shared buffers.
 */
#include "engine/physics/PhysicsDebugDraw.h"

#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Rect.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {

bool g_visible = false;

// Buffers kept between frames: drawing allocates nothing once they have grown.
struct Batch {
    std::vector<std::pair<Vector2, Vector2>> segments;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

Batch& batch() {
    static Batch b;
    return b;
}

// The order decides: a trigger on a dynamic body gets the trigger colour, and the null check must
// precede any use of the body.
const Color& ColorOf(const Collider2D* c) {
    if (c->isTrigger()) return PhysicsDebugDraw::triggerColor;
    const Rigidbody2D* rb = c->attachedRigidbody();
    if (!rb) return PhysicsDebugDraw::staticColor;
    if (rb->bodyType() != RigidbodyType2D::Dynamic) return PhysicsDebugDraw::otherBodyColor;
    return rb->IsAwake() ? PhysicsDebugDraw::dynamicColor : PhysicsDebugDraw::sleepingColor;
}

// Compares bounding boxes, so it may keep a diagonal that only passes near a view corner, but
// drops nothing visible. The comparisons are inclusive because a horizontal or vertical segment
// has a box of zero height or width.
bool Touches(const Rect& view, Vector2 a, Vector2 b) {
    Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
    return box.xMax() >= view.xMin() && box.xMin() <= view.xMax() && box.yMax() >= view.yMin() &&
           box.yMin() <= view.yMax();
}

}  // namespace

void PhysicsDebugDraw::Install(Engine& engine) {
    // The name check makes repeated calls harmless; a second hook would draw everything twice.
    if (engine.HasHook("PhysicsDebugDraw")) return;
    engine.AddHook(Phase::Render, "PhysicsDebugDraw", [] { Draw(); });
}

void PhysicsDebugDraw::SetVisible(bool visible) {
    g_visible = visible;
}
bool PhysicsDebugDraw::visible() {
    return g_visible;
}

void PhysicsDebugDraw::Draw() {
    if (!g_visible || !Graphics::isAcceptingDraws()) return;
    const Camera* camera = Camera::main();
    if (!camera) return;
    Rect view = camera->viewRect();
    Batch& b = batch();
    b.vertices.clear();
    b.indices.clear();
    float half = lineWidth * 0.5f;

    AcquirePhysicsWorld()->ForEachCollider([&](const Collider2D* c) {
        b.segments.clear();
        c->GetWorldSegments(b.segments);
        const Color& color = ColorOf(c);
        for (const auto& [wa, wb] : b.segments) {
            if (!Touches(view, wa, wb)) continue;
            Vector2 pa = camera->WorldToPixel(wa);
            Vector2 pb = camera->WorldToPixel(wb);
            Vector2 along = (pb - pa).normalized();
            // A segment without length in pixels has no direction to widen across.
            if (along.sqrMagnitude() == 0.0f) continue;
            // Widened across the line and stretched past both ends so corners close.
            Vector2 across{-along.y * half, along.x * half};
            // With half = 1, a line from (10,20) to (30,20) becomes a quad covering x 9 to 31 and
            // y 19 to 21.
            pa -= along * half;
            pb += along * half;
            // Indices count from the start of the whole batch, so the second quad uses 4,5,6 and
            // 4,6,7.
            auto base = static_cast<uint32_t>(b.vertices.size());
            b.vertices.push_back({pa + across, {}, color});
            b.vertices.push_back({pb + across, {}, color});
            b.vertices.push_back({pb - across, {}, color});
            b.vertices.push_back({pa - across, {}, color});
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                b.indices.push_back(base + i);
        }
    });
    if (b.vertices.empty()) return;
    // Above every sprite of the world pass, below the interface.
    SortKey key{RenderPass::World, 1 << 30, 0};
    Graphics::DrawTriangles(key, nullptr, BlendMode::Alpha, b.vertices, b.indices);
}

}  // namespace engine
