/*
 * Provides the colour arithmetic, the pixel store with its drawing primitives, and the repeatable
 * pseudo-random numbers used to make art. Shape functions work out which pixels they cover and
 * pass each one to Blend, or to Set when old content should be replaced. Both add the origin and
 * drop points outside the picture, so the shape loops need no clipping of their own. Colours are
 * stored with straight alpha, not multiplied into the channels, which is why blending divides by
 * the resulting alpha.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

namespace tessera::assetgen {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds to nearest before clamping, so 127.5 becomes 128, -3.2 becomes 0 and 300 becomes 255. The
// bounds are written as long because std::clamp needs them to have the type lround returns.
uint8_t Clamp8(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

Rgba ParseColor(std::string_view text) {
    const Rgba magenta{255, 0, 255, 255};
    if (text.size() != 7 && text.size() != 9) return magenta;
    if (text[0] != '#') return magenta;
    uint8_t v[4] = {0, 0, 0, 255};
    // Each pass reads two digits after the '#', at i + 1 and i + 2, and stores them in v[i / 2].
    // In "#8a5a34" the first pass gives 8 * 16 + 10 = 138. The seven-character form ends after
    // three passes, so alpha keeps its preset 255.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]);
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return magenta;
        v[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return {v[0], v[1], v[2], v[3]};
}

Rgba Shade(Rgba c, float factor) {
    return {Clamp8(c.r * factor), Clamp8(c.g * factor), Clamp8(c.b * factor), c.a};
}

// A t of 0 gives a and 1 gives b. Outside that range the line between them is extended and each
// channel is clamped. Alpha is mixed like the colour channels.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t),
            Clamp8(a.a + (b.a - a.a) * t)};
}

Rgba WithAlpha(Rgba c, uint8_t alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Goes from RGB to hue, saturation and value, turns the hue, and converts back, keeping alpha.
// Greys have no saturation and come back unchanged. For example, (224, 80, 80) turned by 1/7
// becomes (224, 203, 80).
Rgba HueShift(Rgba c, float turns) {
    const float r = c.r / 255.f, g = c.g / 255.f, b = c.b / 255.f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float d = mx - mn;
    float h = 0;
    if (d > 1e-6f) {
        if (mx == r)
            h = std::fmod((g - b) / d, 6.f);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    h = h + turns;
    // Wraps the hue into one turn. This also repairs negative values, which arise from negative
    // turns and from reds with more blue than green.
    h -= std::floor(h);
    const float s = mx > 0 ? d / mx : 0, v = mx;
    const float hh = h * 6;
    // The remainder matters when a tiny negative hue rounds up to exactly 1.0 in the wrap above:
    // hh is then 6 and must count as sector 0.
    const int i = static_cast<int>(hh) % 6;
    const float f = hh - std::floor(hh);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float rr = v, gg = t, bb = p;
    switch (i) {
        case 1:
            rr = q, gg = v, bb = p;
            break;
        case 2:
            rr = p, gg = v, bb = t;
            break;
        case 3:
            rr = p, gg = q, bb = v;
            break;
        case 4:
            rr = t, gg = p, bb = v;
            break;
        case 5:
            rr = v, gg = p, bb = q;
            break;
        default:
            break;
    }
    return {Clamp8(rr * 255), Clamp8(gg * 255), Clamp8(bb * 255), c.a};
}

// Negative sizes become an empty picture. The pixel count uses the clamped members, which works
// because width and height are declared before pixels in the class and so are initialized first.
Image::Image(int w, int h, Rgba fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), pixels(static_cast<size_t>(width) * height, fill) {}

// Points outside read as transparent, so Outline and Crop can look past the edges without checks.
Rgba Image::GetPixel(int x, int y) const {
    if (!Contains(x, y)) return {};
    return pixels[static_cast<size_t>(y) * width + x];
}

void Image::SetPixel(int x, int y, Rgba c) {
    if (Contains(x, y)) pixels[static_cast<size_t>(y) * width + x] = c;
}

void Image::Blend(int x, int y, Rgba c) {
    x += originX;
    y += originY;
    if (!Contains(x, y) || c.a == 0) return;
    Rgba& d = pixels[static_cast<size_t>(y) * width + x];
    // Copying is exact for an opaque source. For an empty target it also keeps the meaningless
    // colour of a clear pixel out of the result. Past this point both alphas are above zero, so
    // the division by oa is defined.
    if (c.a == 255 || d.a == 0) {
        d = c;
        return;
    }
    const float sa = c.a / 255.f, da = d.a / 255.f;
    // Translucent layers add up: alpha 230 over alpha 230 gives 253, so overlapping strokes look
    // denser than a single one.
    const float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t dd) { return Clamp8((s * sa + dd * da * (1 - sa)) / oa); };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), Clamp8(oa * 255)};
}

// Overwrites colour and alpha, so a transparent colour erases. BlendRect is the variant that
// layers over what is there.
void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            Set(xx, yy, c);
}

void Image::BlendRect(int x, int y, int w, int h, Rgba c) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            Blend(xx, yy, c);
}

void Image::FillEllipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    const int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
    const int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Tests the centre of each pixel, hence the 0.5. A circle at x 16 with radius 9 covers
            // columns 7 to 24, an even 18 pixels.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Blend(x, y, c);
        }
}

// Bresenham's algorithm, with dy kept negative so that one error term serves every direction. Both
// end points are drawn, and each pixel is touched once, so translucent lines stay even.
void Image::Line(int x0, int y0, int x1, int y1, Rgba c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Blend(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Image::ThickLine(float x0, float y0, float x1, float y1, float w, Rgba c) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    // Half the width along the line's normal, added and subtracted to get the four corners; the
    // ends are cut flat. The zero-length case gets a fixed normal to avoid dividing by zero, and
    // its flat quad covers no pixels.
    const float nx = len > 0 ? -(y1 - y0) / len * w / 2 : w / 2, ny = len > 0 ? (x1 - x0) / len * w / 2 : 0;
    FillPolygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Image::FillPolygon(const std::vector<std::pair<float, float>>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float minY = pts[0].second, maxY = pts[0].second;
    for (const auto& p : pts)
        minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y) {
        const float sy = y + 0.5f;
        std::vector<float> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            // Counts an edge as including its upper end but not its lower one, so a corner exactly
            // on the scanline is not counted twice and crossings come in pairs. Horizontal edges
            // never match, which keeps the division below away from zero.
            if ((a.second <= sy && b.second > sy) || (b.second <= sy && a.second > sy))
                xs.push_back(a.first + (sy - a.second) / (b.second - a.second) * (b.first - a.first));
        }
        std::sort(xs.begin(), xs.end());
        // Fills between the crossings of each pair, so overlaps and notches follow the even-odd
        // rule. A span from 3.2 to 7.9 fills pixels 3 to 7, the ones whose centres lie inside.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = static_cast<int>(std::ceil(xs[i] - 0.5f));
                 x <= static_cast<int>(std::floor(xs[i + 1] - 0.5f)); ++x)
                Blend(x, y, c);
    }
}

void Image::Draw(const Image& src, int x, int y) {
    for (int yy = 0; yy < src.height; ++yy)
        for (int xx = 0; xx < src.width; ++xx)
            Blend(x + xx, y + yy, src.GetPixel(xx, yy));
}

// Transparent source pixels are copied as well and clear what was there, whereas Draw skips them.
// Both ignore the origin of src.
void Image::Paste(const Image& src, int x, int y) {
    for (int yy = 0; yy < src.height; ++yy)
        for (int xx = 0; xx < src.width; ++xx)
            Set(x + xx, y + yy, src.GetPixel(xx, yy));
}

// Reads through the origin. The result is always w by h with its own origin at zero, and parts
// beyond the source stay transparent.
Image Image::Crop(int x, int y, int w, int h) const {
    Image out(w, h);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx)
            out.SetPixel(xx, yy, Get(x + xx, y + yy));
    return out;
}

Image Image::FlippedX() const {
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.SetPixel(width - 1 - x, y, GetPixel(x, y));
    return out;
}

// Repeats each pixel f times in both directions. A factor of zero or less gives an empty picture,
// so the divisions are never reached.
Image Image::Scaled(int f) const {
    Image out(width * f, height * f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.SetPixel(x, y, GetPixel(x / f, y / f));
    return out;
}

void Image::Outline(Rgba c) {
    // Neighbours are read from an untouched copy; otherwise fresh border pixels would count as
    // shape and the border would spread. Only the four direct neighbours count, and they need an
    // alpha above 128.
    Image copy = *this;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (copy.GetPixel(x, y).a != 0) continue;
            const bool edge = copy.GetPixel(x - 1, y).a > 128 || copy.GetPixel(x + 1, y).a > 128 ||
                              copy.GetPixel(x, y - 1).a > 128 || copy.GetPixel(x, y + 1).a > 128;
            if (edge) SetPixel(x, y, c);
        }
}

bool Image::IsBlank() const {
    return std::all_of(pixels.begin(), pixels.end(), [](Rgba p) { return p.a == 0; });
}

uint32_t Noise::Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int Noise::Range(int lo, int hi) {
    // Returns without drawing a number, so the sequence does not advance in this case. Otherwise
    // Range(2, 5) takes the remainder by 4 and adds 2.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
}

float Noise::Unit() {
    // Keeps the top 24 bits, which a float holds exactly, so the result cannot round up to 1.
    return (Next() >> 8) / 16777216.0f;
}

float Hash01(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products give the
    // same value everywhere.
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / 16777216.0f;
}

}  // namespace tessera::assetgen
