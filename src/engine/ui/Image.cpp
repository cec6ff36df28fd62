/*
 * Draws a sprite or a flat colour into the element's rectangle as a single quad, as nine slices
 * that keep the borders undistorted, or as a partly filled quad. Draw takes local corners with y
 * up and passes them to the mesh, which maps them to pixels. The density from unitsPerPixel sizes
 * both the slice borders and the preferred size reported to layouts.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Image::unitsPerPixel() const {
    if (!sprite) return 1.0f;
    // A sprite of 200 pixels per unit gives 2, so each of its pixels covers half a canvas unit.
    // The lower bound keeps a zero or negative multiplier from upsetting the division.
    float ppu = sprite->pixelsPerUnit() / kReferencePixelsPerUnit * std::max(0.01f, pixelsPerUnitMultiplier);
    return ppu > 0 ? 1.0f / ppu : 1.0f;
}

float Image::preferredWidth() const {
    return sprite ? sprite->rect().width * unitsPerPixel() : 0.0f;
}
float Image::preferredHeight() const {
    return sprite ? sprite->rect().height * unitsPerPixel() : 0.0f;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = rectTransform()) {
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferredWidth());
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferredHeight());
    }
}

void Image::Draw(const UIDrawContext& ctx, UIMesh& mesh) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color c = drawColor(ctx.alpha);
    const Texture* tex = sprite ? sprite->texture().get() : nullptr;
    float u0 = sprite ? sprite->uMin() : 0, u1 = sprite ? sprite->uMax() : 1;
    float vt = sprite ? sprite->vTop() : 0, vb = sprite ? sprite->vBottom() : 1;
    auto quad = [&](float x0, float y0, float x1, float y1, float qu0, float qv0, float qu1, float qv1) {
        // Empty pieces are skipped, such as the centre when the borders use up the rectangle, or a
        // fill of 0.
        if (x1 <= x0 || y1 <= y0) return;
        Vector2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
        mesh.Quad(tex, corners, qu0, qv0, qu1, qv1, c);
    };

    if (type == Type::Sliced && sprite && sprite->border().any()) {
        const SpriteBorder& b = sprite->border();
        const Rect& sr = sprite->rect();
        float k = unitsPerPixel();
        float l = b.left * k, rr = b.right * k, bo = b.bottom * k, t = b.top * k;
        // A rectangle smaller than the borders shrinks them proportionally.
        float sx = (l + rr) > r.width ? r.width / (l + rr) : 1.0f;
        // Borders of 30 + 30 in a height of 40 shrink by 2/3 to 20 each and leave no middle.
        float sy = (bo + t) > r.height ? r.height / (bo + t) : 1.0f;
        l *= sx;
        rr *= sx;
        bo *= sy;
        t *= sy;
        float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
        // Texture cuts use the unshrunk borders, so a small rectangle squeezes the border art and
        // does not crop it.
        float du = (u1 - u0) / sr.width, dv = (vb - vt) / sr.height;
        float us[4] = {u0, u0 + b.left * du, u1 - b.right * du, u1};
        float vs[4] = {vb, vb - b.bottom * dv, vt + b.top * dv, vt};  // bottom to top
        for (int yi = 0; yi < 3; ++yi) {
            for (int xi = 0; xi < 3; ++xi) {
                quad(xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi + 1], us[xi + 1], vs[yi]);
            }
        }
        return;
    }

    if (preserveAspect && sprite && sprite->rect().height > 0 && r.height > 0) {
        float aspect = sprite->rect().width / sprite->rect().height;
        // A square sprite in a 200 by 100 rectangle becomes 100 wide and moves in by 50 to stay
        // centred.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
        } else {
            float h = r.width / aspect;
            r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
        }
    }
    if (type == Type::Filled) {
        float f = Mathf::Clamp01(fillAmount);
        if (fillMethod == FillMethod::Horizontal) {
            // The texture is cut by the same fraction as the rectangle, so filling reveals the
            // image without stretching it.
            quad(r.xMin(), r.yMin(), r.xMin() + r.width * f, r.yMax(), u0, vt, u0 + (u1 - u0) * f, vb);
        } else {
            quad(r.xMin(), r.yMin(), r.xMax(), r.yMin() + r.height * f, u0, vb + (vt - vb) * f, u1, vb);
        }
        return;
    }
    quad(r.xMin(), r.yMin(), r.xMax(), r.yMax(), u0, vt, u1, vb);
}

}  // namespace engine
