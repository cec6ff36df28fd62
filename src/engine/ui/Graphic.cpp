/*
 * Turns quads into indexed triangles in output pixels and submits them in batches. Begin takes the
 * context of one graphic, Quad and PixelQuad append to shared buffers, and Flush draws what is
 * pending. A change of texture flushes by itself, but the last batch waits for an explicit Flush.
 * Begin has to come first, and its context must outlive the calls that follow, because just a
 * pointer to it is kept.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return RectTransform::Of(gameObject());
}

bool Graphic::HitTest(Vector2 world) const {
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsWorldPoint(world);
}

void UIMesh::Begin(const UIDrawContext& ctx) {
    // Quads still pending from the previous graphic are dropped below, so they must be flushed
    // before this call.
    ctx_ = &ctx;
    texture_ = nullptr;
    vertices_.clear();
    indices_.clear();
}

void UIMesh::Quad(const Texture* texture, const Vector2 (&c)[4], float u0, float v0, float u1, float v1,
                  const Color& color) {
    if (color.a <= 0.0f) return;
    if (!vertices_.empty() && texture != texture_) Flush();
    texture_ = texture;
    // Indices are relative to the whole batch: with 8 vertices pending, this quad's triangles are
    // 8, 9, 10 and 8, 10, 11.
    uint32_t base = static_cast<uint32_t>(vertices_.size());
    const Transform::Affine& m = ctx_->localToPixel;
    // Unrotated quads land on whole pixels: neighbouring slices then share
    // their edges exactly and no seam of background shows between them.
    const bool snap = std::abs(m.b) < 1e-5f && std::abs(m.c) < 1e-5f;
    auto place = [&](Vector2 p) {
        Vector2 q = m.Apply(p);
        return snap ? Vector2{std::round(q.x), std::round(q.y)} : q;
    };
    vertices_.push_back(Vertex{place(c[0]), {u0, v0}, color});
    vertices_.push_back(Vertex{place(c[1]), {u1, v0}, color});
    vertices_.push_back(Vertex{place(c[2]), {u1, v1}, color});
    vertices_.push_back(Vertex{place(c[3]), {u0, v1}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
}

void UIMesh::PixelQuad(const Texture* texture, const Vector2 (&p)[4], float u0, float v0, float u1, float v1,
                       const Color& color) {
    if (color.a <= 0.0f) return;
    if (!vertices_.empty() && texture != texture_) Flush();
    texture_ = texture;
    uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back(Vertex{p[0], {u0, v0}, color});
    vertices_.push_back(Vertex{p[1], {u1, v0}, color});
    vertices_.push_back(Vertex{p[2], {u1, v1}, color});
    vertices_.push_back(Vertex{p[3], {u0, v1}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
}

void UIMesh::Flush() {
    if (vertices_.empty() || !ctx_) return;
    Graphics::DrawTriangles(ctx_->key, texture_, BlendMode::Alpha, vertices_, indices_, ctx_->clip);
    // Counts on across Begin calls, four vertices to a quad.
    submittedQuads_ += vertices_.size() / 4;
    vertices_.clear();
    indices_.clear();
}

}  // namespace engine
