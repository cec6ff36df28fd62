/*
 * Rasterises one textured triangle into a 32-bit pixel buffer, row by row. Fill doubles the
 * corners to half-pixel units, cuts the bounding box to the clip rectangle and sets up three edge
 * values that are non-negative inside the triangle. In each row KeepNonNegative narrows the column
 * range once per edge, then two Steppers carry the texel coordinates along the run that is left
 * while texels are tinted and blended. The edge values are plain ints, so corners have to stay
 * within kMaxFillCoordinate.
 */
#include "engine/render/TriangleFill.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace engine {

namespace {

// The fixed point of corner positions: one bit, so pixel centres fall on whole numbers.
constexpr int kBits = 1;

struct P {
    int x, y;
};

// Twice the signed area of a, b and (cx, cy). With y pointing down it is positive for clockwise
// corners: (0,0), (2,0), (0,2) gives 2*2 - 0*0 = 4.
int Cross(P a, P b, int cx, int cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Decides which triangle owns a pixel centre lying exactly on an edge. On a clockwise triangle a
// top edge runs rightwards and a left edge runs upwards; the other winding reverses both
// directions.
bool TopLeft(P a, P b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// C++ division truncates toward zero, so an inexact quotient of operands with different signs is
// lowered by one: -7 / 2 gives -3, corrected to -4.
int64_t FloorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

// Narrows [lo, hi] to the x where value + step * x >= 0.
void KeepNonNegative(int64_t value, int64_t step, int64_t& lo, int64_t& hi) {
    if (step == 0) {
        // The edge value is the same across the row, so a negative one empties the range; later
        // calls only raise lo or lower hi and cannot reopen it.
        if (value < 0) hi = lo - 1;
    } else if (step > 0) {
        // For value -5 and step 2, FloorDiv gives -3 and lo becomes 3: 2*3 - 5 = 1, while x = 2
        // would give -1.
        lo = std::max(lo, -FloorDiv(value, step));  // the least x with step * x >= -value
    } else {
        // For value 5 and step -2, hi becomes 2: 5 - 4 = 1, while x = 3 would give -1.
        hi = std::min(hi, FloorDiv(value, -step));
    }
}

// n / area, rounded down, kept as quotient and remainder so that adding a fixed step needs no
// division: the quotient equals the renderer's truncating division wherever n >= 0, which holds
// inside the triangle.
struct Stepper {
    // Between calls 0 <= r < area holds, and dr lies in the same range even for a negative step
    // because dq is rounded down.
    int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
    void Start(int64_t n, int64_t step, int64_t d) {
        area = d;
        q = FloorDiv(n, d);
        r = n - q * d;
        dq = FloorDiv(step, d);
        dr = step - dq * d;
    }
    void Next() {
        q += dq;
        r += dr;
        // r + dr is below 2 * area, so one subtraction restores the range. From 7/5 with step -3:
        // q=1, r=2, dq=-1, dr=2; two steps give q=0, r=1, which is 1/5.
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

}  // namespace

void Fill(const FillTriangle& t, const FillSource& source, const FillTarget& target) {
    P d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = {t.x[i] << kBits, t.y[i] << kBits};
    int area = Cross(d[0], d[1], d[2].x, d[2].y);
    // Corners on one line cover nothing, and area is the divisor of the texel coordinates further
    // down.
    if (area == 0) return;

    // The bounding rectangle in whole pixels, cut to what may be drawn.
    const int minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const int minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    int rx = minX >> kBits, ry = minY >> kBits;
    int rw = (maxX - minX) >> kBits, rh = (maxY - minY) >> kBits;
    if (rw <= 0 || rh <= 0) return;
    const int x0 = std::max(rx, target.clipX), y0 = std::max(ry, target.clipY);
    const int x1 = std::min(rx + rw, target.clipX + target.clipW);
    const int y1 = std::min(ry + rh, target.clipY + target.clipH);
    if (x1 <= x0 || y1 <= y0) return;
    rx = x0;
    ry = y0;
    rw = x1 - x0;
    rh = y1 - y0;

    // Texel coordinates reach the bounding box's far edge; the renderer takes the last texel there.
    P s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = {t.u[i], t.v[i]};
    const int sMinX = std::min({s[0].x, s[1].x, s[2].x}), sMaxX = std::max({s[0].x, s[1].x, s[2].x});
    const int sMinY = std::min({s[0].y, s[1].y, s[2].y}), sMaxY = std::max({s[0].y, s[1].y, s[2].y});
    for (P& p : s) {
        // Texel corners 0, 16, 0 become 0, 15, 0, so interpolation ends on column 15. When all
        // three corners share a coordinate there is no far edge and it stays as it is.
        if (sMaxX > sMinX && p.x == sMaxX) --p.x;
        if (sMaxY > sMinY && p.y == sMaxY) --p.y;
    }

    // The winding has to be read before the sign of area is dropped.
    const bool clockwise = area > 0;
    area = std::abs(area);
    // Change of each edge value for one whole pixel to the right; the shift is there because a
    // pixel is two units wide. The x differences that follow are the same for one pixel down.
    int d2d1y = (d[1].y - d[2].y) << kBits, d0d2y = (d[2].y - d[0].y) << kBits,
        d1d0y = (d[0].y - d[1].y) << kBits;
    int d1d2x = (d[2].x - d[1].x) << kBits, d2d0x = (d[0].x - d[2].x) << kBits,
        d0d1x = (d[1].x - d[0].x) << kBits;
    // Centre of the first pixel of the clipped box: pixel 3 has its centre at 3*2 + 1 = 7.
    const int px = (rx << kBits) + (1 << kBits) / 2, py = (ry << kBits) + (1 << kBits) / 2;
    int w0Row = Cross(d[1], d[2], px, py), w1Row = Cross(d[2], d[0], px, py),
        w2Row = Cross(d[0], d[1], px, py);
    // Counter-clockwise corners give negative values inside, so values and steps are negated
    // together and the row loop needs only one sign test.
    if (!clockwise) {
        d2d1y = -d2d1y;
        d0d2y = -d0d2y;
        d1d0y = -d1d0y;
        d1d2x = -d1d2x;
        d2d0x = -d2d0x;
        d0d1x = -d0d1x;
        w0Row = -w0Row;
        w1Row = -w1Row;
        w2Row = -w2Row;
    }
    // Edge values are integers, so a bias of -1 turns the test "at least 0" into "at least 1" and
    // drops centres lying on an edge that is neither top nor left.
    const int bias0 = TopLeft(d[1], d[2], clockwise) ? 0 : -1;
    const int bias1 = TopLeft(d[2], d[0], clockwise) ? 0 : -1;
    const int bias2 = TopLeft(d[0], d[1], clockwise) ? 0 : -1;
    // The three weights add up to area, so the third is eliminated: the texel coordinate is
    // (w0*(s0-s2) + w1*(s1-s2) + s2*area) / area.
    const int64_t s20x = s[0].x - s[2].x, s21x = s[1].x - s[2].x;
    const int64_t s20y = s[0].y - s[2].y, s21y = s[1].y - s[2].y;
    const int64_t baseX = static_cast<int64_t>(s[2].x) * area, baseY = static_cast<int64_t>(s[2].y) * area;
    const int64_t stepX = static_cast<int64_t>(d2d1y) * s20x + static_cast<int64_t>(d0d2y) * s21x;
    const int64_t stepY = static_cast<int64_t>(d2d1y) * s20y + static_cast<int64_t>(d0d2y) * s21y;

    const bool tintColour = t.r != 255 || t.g != 255 || t.b != 255;
    const bool tintAlpha = t.a != 255;
    for (int y = 0; y < rh; ++y) {
        // The pixels of this row inside all three edges: one run, found without testing each.
        int64_t lo = 0, hi = rw - 1;
        KeepNonNegative(static_cast<int64_t>(w0Row) + bias0, d2d1y, lo, hi);
        KeepNonNegative(static_cast<int64_t>(w1Row) + bias1, d0d2y, lo, hi);
        KeepNonNegative(static_cast<int64_t>(w2Row) + bias2, d1d0y, lo, hi);
        // The edge values still have to move down a row when no pixel is covered, or the following
        // rows would be tested at the wrong height.
        if (lo > hi) {
            w0Row += d1d2x;
            w1Row += d2d0x;
            w2Row += d0d1x;
            continue;
        }
        // The bias is left out here: it only decides coverage and would shift the texel
        // coordinates.
        const int64_t w0 = w0Row + lo * d2d1y, w1 = w1Row + lo * d0d2y;
        Stepper sx, sy;
        sx.Start(w0 * s20x + w1 * s21x + baseX, stepX, area);
        sy.Start(w0 * s20y + w1 * s21y + baseY, stepY, area);
        // Points at column rx of the row, because x counts from the left side of the clipped box.
        uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(ry + y) * target.pitch + rx;
        for (int64_t x = lo; x <= hi; ++x) {
            {
                const int tx = static_cast<int>(sx.q), ty = static_cast<int>(sy.q);
                // Texel corners may lie outside the source; such pixels are left untouched.
                if (tx >= 0 && ty >= 0 && tx < source.width && ty < source.height) {
                    const uint32_t texel = source.texels[static_cast<std::ptrdiff_t>(ty) * source.pitch + tx];
                    uint32_t sr = (texel >> 16) & 0xFF, sg = (texel >> 8) & 0xFF, sb = texel & 0xFF;
                    uint32_t sa = texel >> 24;
                    if (tintColour) {
                        sr = sr * t.r / 255;
                        sg = sg * t.g / 255;
                        sb = sb * t.b / 255;
                    }
                    if (tintAlpha) sa = sa * t.a / 255;
                    // No alpha leaves the pixel as it was, blended or added.
                    if (sa == 0) {
                        // Skipping the pixel must still advance both steppers, or the rest of the
                        // run would sample shifted texels.
                        sx.Next();
                        sy.Next();
                        continue;
                    }
                    // Colour is multiplied by alpha for both blend modes, so the formulas below
                    // add it as it is. Source 200 at alpha 128 becomes 100; over a destination of
                    // 50 that gives 100 + 127*50/255 = 124.
                    if (sa < 255) {
                        sr = sr * sa / 255;
                        sg = sg * sa / 255;
                        sb = sb * sa / 255;
                    }
                    const uint32_t dst = out[x];
                    uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF, da = dst >> 24;
                    if (t.additive) {
                        // Adding saturates at 255 and keeps the destination's alpha.
                        dr = std::min<uint32_t>(sr + dr, 255);
                        dg = std::min<uint32_t>(sg + dg, 255);
                        db = std::min<uint32_t>(sb + db, 255);
                    } else {
                        dr = sr + ((255 - sa) * dr) / 255;
                        dg = sg + ((255 - sa) * dg) / 255;
                        db = sb + ((255 - sa) * db) / 255;
                        da = sa + ((255 - sa) * da) / 255;
                    }
                    out[x] = (da << 24) | (dr << 16) | (dg << 8) | db;
                }
            }
            sx.Next();
            sy.Next();
        }
        w0Row += d1d2x;
        w1Row += d2d0x;
        w2Row += d0d1x;
    }
}

}  // namespace engine
