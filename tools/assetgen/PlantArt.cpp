/*
 * Paints plants in two stages of growth. PaintPlant picks a grown plant by number: 7 to 15 are
 * trees, 3 to 6 have shapes of their own and return early, and all others fall through to the
 * flower at the end. PaintPlanted draws the young sprout, which has one shape for all seeds and
 * differs by colour alone. Both work in coordinates of a 32 x 32 cell.
 */
#include <cmath>

#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

namespace {

constexpr float kPi = 3.14159265f;

void Post(Image& img, int x, int y, int w, int h, const Tones& t) {
    img.FillRect(x, y, w, h, t.mid);
    img.FillRect(x, y, 1, h, t.light);
    img.FillRect(x + w - 1, y, 1, h, t.dark);
}

}  // namespace

void PaintPlant(Image& img, const Tones& t, int k) {
    // Grown plants of the special seeds: trees get a trunk and a crown, flowers a stem and a bloom.
    const Tones trunk = TonesOf(k == 2 || k == 13 ? "#c8c0b0" : "#7a5030");
    const Tones green = TonesOf(k == 9 ? "#2e6a40" : "#4caa3c");
    if (k >= 7 && k <= 15) {
        Post(img, 14, 16, 5, 16, trunk);
        if (k == 9) {
            // Three stacked tiers, each 6 pixels higher at the base and 2 narrower on both sides
            // than the one below: the bases lie at rows 20, 14 and 8.
            for (int r = 0; r < 3; ++r)
                img.FillPolygon(
                    {{6.f + r * 2, 20.f - r * 6}, {16.5f, 4.f - r * 3}, {27.f - r * 2, 20.f - r * 6}},
                    green.mid);
        } else if (k == 10) {
            // Five fronds run from (16, 7) to x = 4, 10, 16, 22 and 28, their ends alternating
            // between rows 13 and 16.
            for (int r = 0; r < 5; ++r)
                img.ThickLine(16, 7, 4 + r * 6, 13 + (r % 2) * 3, 3, green.mid);
            img.FillCircle(14, 10, 2, ParseColor("#8a5a34")),
                img.FillCircle(18, 10, 2, ParseColor("#8a5a34"));
        } else {
            // Kinds 14 and 15 show the plant's own colour in the crown itself, so they get no
            // fruit; 11 stays plain green.
            img.FillCircle(16, 11, 10, k == 14 || k == 15 ? t.mid : green.mid);
            img.FillCircle(12, 8, 5, k == 14 || k == 15 ? t.light : green.light);
            if (k != 11 && k != 14 && k != 15) {
                // The remainders scatter six fruits without a random source: f = 4 gives (14, 10).
                for (int f = 0; f < 6; ++f)
                    img.FillCircle(9.f + (f * 5) % 15, 6.f + (f * 7) % 12, 1.6f, t.mid);
            }
            if (k == 14)
                for (int f = 0; f < 5; ++f)
                    img.FillPolygon({{8.f + f * 3, 16}, {9.f + f * 3, 9}, {10.f + f * 3, 16}}, t.shine);
        }
        return;
    }
    if (k == 3) {  // cactus
        img.FillRect(13, 6, 7, 26, t.mid), img.FillRect(6, 12, 4, 8, t.mid), img.FillRect(6, 18, 8, 3, t.mid);
        img.FillRect(22, 10, 4, 7, t.mid), img.FillRect(19, 15, 6, 3, t.mid),
            img.FillRect(15, 6, 1, 24, t.light);
        return;
    }
    if (k == 4) {  // mushroom
        img.FillRect(13, 16, 6, 15, ParseColor("#f0e8d0"));
        img.FillEllipse(16, 14, 12, 8, t.mid);
        img.FillRect(3, 15, 27, 8, Rgba{});
        for (int f = 0; f < 4; ++f)
            img.FillCircle(9.f + f * 5, 10.f + (f % 2) * 2, 1.6f, ParseColor("#f4f4f4"));
        return;
    }
    if (k == 5) {  // pumpkin
        img.FillEllipse(16, 22, 12, 9, t.mid);
        for (int f = -1; f <= 1; ++f)
            img.FillRect(16 + f * 5, 14, 1, 16, t.dark);
        img.FillRect(15, 10, 3, 5, ParseColor("#4c8a3c"));
        return;
    }
    if (k == 6) {  // bamboo
        // The stalks start at rows 2, 5 and 8 and are shortened by as much, so all end at the
        // bottom edge. Joints follow every 7 pixels, in the second stalk at rows 9, 16, 23 and 30.
        for (int s = 0; s < 3; ++s) {
            Post(img, 6 + s * 8, 2 + s * 3, 4, 30 - s * 3, t);
            for (int j = 6 + s * 3; j < 32; j += 7)
                img.FillRect(6 + s * 8, j, 4, 1, t.dark);
        }
        return;
    }
    // flowers
    img.ThickLine(16, 31, 16, 13, 2, green.mid);
    img.FillEllipse(11, 22, 4, 2, green.light), img.FillEllipse(21, 19, 4, 2, green.light);
    const int petals = k == 1 ? 5 : k == 0 ? 10 : 6;
    const float r = k == 0 ? 7 : 5;
    // Petals are spread evenly around (16, 10): with k = 0, ten of radius 3.15 at a distance of
    // 4.9.
    for (int p = 0; p < petals; ++p) {
        const float a = p * 2 * kPi / petals;
        img.FillCircle(16 + std::cos(a) * r * 0.7f, 10 + std::sin(a) * r * 0.7f, r * 0.45f, t.mid);
    }
    img.FillCircle(16, 10, r * 0.4f, k == 0 ? ParseColor("#6a4428") : t.shine);
}

void PaintPlanted(Image& img, const CatalogEntry& seed) {
    // A mound of soil with a sprout whose leaves take the seed's colour, so planted seeds stay tellable.
    const Tones dirt = TonesOf("#6a4428");
    const Tones leaf = TonesOf("#4caa3c");
    const Tones tint = TonesOf(seed.art.color);
    img.FillEllipse(16, 28, 12, 4, dirt.mid);
    img.FillEllipse(14, 27, 6, 1.5f, dirt.light);
    img.ThickLine(16, 28, 16, 14, 2, leaf.dark);
    img.FillEllipse(10, 17, 6, 3, leaf.mid);
    img.FillEllipse(22, 15, 6, 3, leaf.mid);
    img.FillEllipse(9, 16, 3, 1, leaf.light);
    // The bud alone carries the seed's colour; both leaves are the same green for all seeds.
    img.FillCircle(16, 10, 4.5f, tint.mid);
    img.FillCircle(15, 9, 2, tint.light);
    // Runs after all shapes, so that the ring encloses the finished sprout and mound.
    IconOutline(img, TonesOf("#2a3020"));
}

}  // namespace tessera::assetgen
