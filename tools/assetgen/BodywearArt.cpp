/*
 * Draws four kinds of worn clothing, for the chest, legs, feet and wings, into the single frame
 * held by the CostumeContext passed in. Each painter works from the pose, so a piece follows the
 * body's lift, arm angles, leg positions or wing flap. Paint order does the layering: far limbs go
 * down before near ones in darker tones, and details cover the base shape. The outline is usually
 * the last step, because it has to follow the finished silhouette.
 */
#include <cmath>

#include "CostumeParts.h"

namespace tessera::assetgen {

void PaintChest(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const Pose& p = c.p;
    const int y = 14 + p.lift;
    // The cape is chosen by name before v is looked at, and it returns early, so it gets neither
    // sleeves nor an outline here.
    if (c.name == "cape") {
        // Sway moves only the two hem corners; the shoulder edge stays at x 13 to 17. A front arm
        // raised beyond 100 degrees pulls the hem 3 pixels left, otherwise any lift pushes it 1
        // pixel right.
        const float sway = p.frontArmDeg > 100 ? -3.f : p.lift ? 1.f : 0.f;
        img.FillPolygon({{13, y + 0.f}, {17, y + 0.f}, {11 + sway, 28.f}, {5 + sway, 28.f}}, t.mid);
        img.FillRect(11, y, 10, 2, t.dark);
        img.FillCircle(18, y + 1.f, 1.2f, ParseColor("#f0c030"));
        return;
    }
    const int v = c.v;
    // The last row is fixed while y moves with the lift, so the garment changes height instead of
    // sliding over the trousers. With lift 0, y is 14 and the height is 21 - 14 + 1 = 8 rows, or
    // 12 rows for v 3.
    const int bottom = v == 3 ? 25 : 21;
    img.FillRect(11, y, 10, bottom - y + 1, t.mid);
    img.FillRect(11, y, 10, 1, t.light);
    img.FillRect(11, y, 1, bottom - y + 1, t.light);
    const bool sleeves = v != 5 && v != 6;
    const float sleeveLen = v == 0 ? 3.f : 6.f;
    // An angle of 0 hangs straight down, because sine feeds x and cosine feeds y, which grows
    // downwards. At 90 degrees a 6 pixel sleeve ends 6 pixels to the right of the shoulder at the
    // same height.
    auto sleeve = [&](Point s, float deg, const Tones& tone) {
        const Point h{s.x + std::sin(deg * 3.14159f / 180) * sleeveLen,
                      s.y + std::cos(deg * 3.14159f / 180) * sleeveLen};
        img.ThickLine(s.x, s.y, h.x, h.y, 3.4f, tone.mid);
    };
    switch (v) {
        case 1:
            img.FillRect(13, y + 4, 6, 3, t.dark);
            img.FillRect(12, y - 1, 3, 2, t.dark);
            break;
        case 2:
            img.FillPolygon({{15, y + 0.f}, {17, y + 0.f}, {16, y + 5.f}}, ParseColor("#f4f4f4"));
            img.FillRect(16, y + 4, 1, 3, t.dark);
            break;
        case 3:
            img.FillRect(15, y, 1, bottom - y, t.dark);
            img.FillRect(12, y + 5, 8, 1, t.dark);
            break;
        case 4:
            img.FillRect(12, y + 2, 8, 3, t.light);
            img.FillRect(12, y + 6, 8, 1, t.dark);
            img.FillRect(13, y + 2, 2, 1, t.shine);
            break;
        case 5:
            // The top three rows are overwritten with the default colour first, then two straps of
            // 2 pixels are put back. Swapping these calls would wipe out the straps.
            img.FillRect(11, y, 10, 3, Rgba{});
            img.FillRect(12, y, 2, 3, t.mid);
            img.FillRect(18, y, 2, 3, t.mid);
            img.Set(13, y + 3, ParseColor("#f0c030"));
            break;
        case 6:
            img.FillRect(11, y, 2, 2, Rgba{});
            img.FillRect(19, y, 2, 2, Rgba{});
            break;
        default:
            img.FillRect(14, y + 2, 4, 1, t.dark);
            break;
    }
    // Outlining before the sleeves keeps the dark edge around the torso only; the sleeves are then
    // laid over it and get no edge of their own.
    img.Outline(t.outline);
    if (sleeves) {
        sleeve(BackShoulder(p), p.backArmDeg, TonesOf(t.dark));
        sleeve(FrontShoulder(p), p.frontArmDeg, t);
    }
}

void PaintPants(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const Pose& p = c.p;
    // This shape ignores the legs altogether: it flares from 10 pixels at the waist to 14 at the
    // hem, whatever the pose.
    if (c.v == 2) {
        img.FillPolygon({{11, 19.f}, {21, 19.f}, {23, 26.f}, {9, 26.f}}, t.mid);
        img.FillRect(11, 19, 10, 1, t.light);
        for (int x = 11; x < 22; x += 3)
            img.FillRect(x, 22, 1, 4, t.dark);
    } else {
        img.FillRect(11, 19, 10, 3, t.mid);
        // The back leg comes first, so the front one covers it where the two cross in a stride.
        for (bool front : {false, true}) {
            const int x = LegLeft(p, front), bottom = LegBottom(p, front);
            // For v 1 the leg stops at row 24 wherever the foot is, which gives 24 - 21 + 1 = 4
            // rows. The other values reach the bottom row of that leg, inclusive.
            const int end = c.v == 1 ? 24 : bottom;
            const Tones& tone = front ? t : TonesOf(t.dark);
            img.FillRect(x, 21, 4, end - 21 + 1, tone.mid);
            img.FillRect(x, 21, 1, end - 21 + 1, tone.light);
            if (c.v == 3) img.FillRect(x, 24, 4, 1, tone.shine);
        }
        // Painted after the waist block, since it recolours that block's top row as a belt; the
        // buckle pixel then goes on the belt.
        img.FillRect(11, 19, 10, 1, t.dark);
        img.Set(16, 19, ParseColor("#f0c030"));
    }
    img.Outline(t.outline);
}

void PaintShoes(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    for (bool front : {false, true}) {
        // Everything below is measured from b, the leg's bottom row, so a raised foot carries its
        // shoe along. Most soles are 5 pixels wide against a 4 pixel leg, which leaves a toe
        // sticking out on the right.
        const int x = LegLeft(c.p, front), b = LegBottom(c.p, front);
        const Tones& tone = front ? t : TonesOf(Shade(t.mid, 0.85f));
        switch (c.v) {
            case 1:
                img.FillRect(x, b - 3, 4, 4, tone.mid);
                img.FillRect(x, b + 1, 5, 2, tone.mid);
                img.FillRect(x, b - 3, 4, 1, tone.light);
                break;
            case 2:
                img.FillRect(x, b + 2, 5, 1, tone.mid);
                img.FillRect(x + 1, b + 1, 1, 1, tone.mid);
                img.FillRect(x + 3, b + 1, 1, 1, tone.mid);
                break;
            case 4:
                img.FillRect(x, b + 1, 5, 2, tone.mid);
                img.FillCircle(x + 1.f, b + 3.5f, 1, kCostumeInk);
                img.FillCircle(x + 4.f, b + 3.5f, 1, kCostumeInk);
                break;
            case 5:
                img.FillRect(x, b + 1, 8, 2, tone.mid);
                img.FillRect(x + 5, b + 2, 3, 1, tone.light);
                break;
            case 6:
                img.FillRect(x, b - 1, 5, 4, tone.mid);
                // The flame depends on the parity of two pose values, so it flickers between
                // frames: 0 + 0 shows it, 1 + 0 hides it and 1 + 1 shows it again.
                if ((c.p.lift + c.p.frontLegUp) % 2 == 0)
                    img.FillRect(x + 1, b + 3, 3, 1, ParseColor("#f0a020"));
                break;
            case 9:
                img.FillRect(x, b - 2, 4, 3, tone.mid);
                img.FillRect(x, b + 1, 5, 2, tone.mid);
                img.Set(x + 3, b + 1, kCostumeInk);
                break;
            default:
                img.FillRect(x, b + 1, 5, 2, tone.mid);
                img.FillRect(x, b + 2, 5, 1, c.v == 3 ? tone.shine : ParseColor("#f4f4f4"));
                break;
        }
        // v 3 has already been given its shoe by the default case; this adds a small wing pointing
        // left from the heel.
        if (c.v == 3)
            img.FillPolygon({{x + 0.f, b + 1.f}, {x - 3.f, b - 1.f}, {x - 1.f, b + 2.f}},
                            ParseColor("#fff4b0"));
    }
    img.Outline(t.outline);
}

void PaintWings(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const float ax = 12.5f, ay = 16.f + c.p.lift;
    // A flap lowers the wing tips by 3 pixels. Points near the shoulder leave fold out, so the
    // wing bends around its anchor rather than sliding down.
    const float fold = c.p.wingFlap ? 3.f : 0.f;
    auto wing = [&](float dx, float dy, const Tones& tone, uint8_t alpha) {
        const Rgba m = WithAlpha(tone.mid, alpha), l = WithAlpha(tone.light, alpha),
                   d = WithAlpha(tone.dark, alpha);
        const float x = ax + dx, y = ay + dy;
        switch (c.v) {
            case 1:
            case 3:  // membrane with finger bones
                img.FillPolygon({{x, y},
                                 {x - 9, y - 8 + fold},
                                 {x - 11, y - 2 + fold},
                                 {x - 8, y + 1},
                                 {x - 9, y + 5},
                                 {x - 4, y + 4},
                                 {x - 3, y + 7}},
                                m);
                img.Line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x - 9),
                         static_cast<int>(y - 8 + fold), d);
                img.Line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x - 8),
                         static_cast<int>(y + 1), d);
                if (c.v == 3)  // a claw on the dragon's wrist
                    img.FillPolygon({{x - 9, y - 8 + fold}, {x - 12, y - 8 + fold}, {x - 10, y - 6 + fold}},
                                    d);
                break;
            case 2:
            case 4:  // two rounded lobes
                // Only the upper lobe moves, and by half the fold (1.5 pixels), so the pair
                // appears to close.
                img.FillEllipse(x - 5, y - 3.5f + fold / 2, 6, 4.5f, m);
                img.FillEllipse(x - 4, y + 3.5f, 4, 3, m);
                if (c.v == 2)
                    img.FillCircle(x - 6, y - 3.5f + fold / 2, 1.8f, WithAlpha(tone.shine, alpha)),
                        img.FillCircle(x - 4, y + 3.5f, 1.2f, d);
                else
                    img.FillEllipse(x - 5, y - 3.5f + fold / 2, 3, 2, WithAlpha(tone.shine, alpha));
                break;
            case 6:
            case 8:  // angular plates or shards
                for (int k = 0; k < 4; ++k) {
                    const float len = 11.f - k * 2;
                    // The fold fades from the top plate to the bottom one: 3, 2, 1 and 0 pixels.
                    // At rest the plates start 3 rows apart from y - 6; during a flap they sit at
                    // y - 3, y - 1, y + 1 and y + 3.
                    const float yy = y - 6 + k * 3 + fold * (1 - k / 3.f);
                    img.FillPolygon({{x, yy + 1}, {x - len, yy - 2}, {x - len + 2, yy + 2}, {x, yy + 3}},
                                    k % 2 ? l : m);
                }
                break;
            default: {  // feathered: a bony leading edge up and back, rows of feathers hanging from it
                const float tipX = x - 11, tipY = y - 8 + fold;
                img.FillPolygon({{x + 1, y - 1},
                                 {tipX, tipY},
                                 {tipX - 1, tipY + 3},
                                 {x - 9, y + 3},
                                 {x - 6, y + 6},
                                 {x - 3, y + 5},
                                 {x, y + 3}},
                                m);
                // Feather tips scallop the lower edge; their shafts run back towards the shoulder.
                for (int k = 0; k < 4; ++k) {
                    // tipY already contains the whole fold, so a growing share is taken off again.
                    // The feathers drop by 3, 2.25, 1.5 and 0.75 pixels from tip to shoulder.
                    const float fx = tipX + 1 + k * 2.6f, fy = tipY + 5 + k * 2.3f - fold * k / 4.f;
                    img.FillEllipse(fx, fy, 2, 2.2f, k % 2 ? l : m);
                    img.Line(static_cast<int>(fx), static_cast<int>(fy), static_cast<int>(x - 1 - k),
                             static_cast<int>(y - 1 + k), d);
                }
                // Drawn after the feathers so that the leading edge stays unbroken on top of them.
                img.ThickLine(x + 1, y - 1, tipX, tipY, 1.5f, l);
                if (c.v == 5 || c.v == 7 || c.v == 9 || c.v == 10) {
                    const Rgba star =
                        c.v == 10 ? WithAlpha(HueShift(tone.mid, 0.5f), alpha) : WithAlpha(tone.shine, alpha);
                    img.Set(static_cast<int>(x - 6), static_cast<int>(y - 3), star);
                    img.Set(static_cast<int>(x - 3), static_cast<int>(y + 2), star);
                    // Of the three stars only this one lies close enough to the tip to need the
                    // fold.
                    img.Set(static_cast<int>(x - 9), static_cast<int>(y - 5 + fold), star);
                }
                if (c.v == 10)
                    for (int k = 0; k < 5; ++k)
                        img.FillRect(static_cast<int>(x - 9 + k * 2), static_cast<int>(y - 6 + k * 2 + fold),
                                     2, 1, WithAlpha(HueShift(tone.mid, k / 5.f), alpha));
                break;
            }
        }
    };
    const uint8_t alpha = c.v == 4 ? 170 : 255;
    // The far wing is shifted 3 right and 2 up and painted first, so the near wing overlaps it.
    // The single outline afterwards treats both as one silhouette and shares their alpha.
    if (!c.nearWingOnly) wing(3, -2, TonesOf(t.dark), alpha);
    wing(0, 0, t, alpha);
    img.Outline(WithAlpha(t.outline, alpha));
}

}  // namespace tessera::assetgen
