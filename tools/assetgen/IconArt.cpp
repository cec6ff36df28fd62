/*
 * Draws inventory-style pictures of catalog items out of filled shapes at hand-placed coordinates
 * that run up to about 32. PaintIcon is the way in: it turns the item's colour into a set of
 * tones, picks a branch by the art style, and hands the style's arguments to helpers as a kind
 * name or a variant number. The helpers share no state but the image, so the order of calls is the
 * layering, and later shapes cover earlier ones. Blended shapes ignore a fully transparent colour,
 * while FillRect and Set overwrite. An outline pass closes each picture except the wearables,
 * which are built elsewhere and returned as they come.
 */
#include <cmath>

#include "ItemPainter.h"
#include "PaintKit.h"
#include "WearableArt.h"

namespace tessera::assetgen {

namespace {

// Filled in during static initialization by calling ParseColor. That works in any initialization
// order across source files because ParseColor reads no other global; a constant that depended on
// another file's global would not have that guarantee.
const Rgba kWood = ParseColor("#8a5a34");
const Rgba kSteel = ParseColor("#c0c8d8");

// A handle from the grip (bottom left) towards the top right, where hand-held pictures point.
void Handle(Image& img, float x0, float y0, float x1, float y1, Rgba c) {
    // The highlight goes on after the 3-wide stroke, 30% of the way to white and shifted half a
    // pixel up and left, so the light edge lies on top of the shaft rather than under it.
    img.ThickLine(x0, y0, x1, y1, 3, c);
    img.ThickLine(x0 - 0.5f, y0 - 0.5f, x1 - 0.5f, y1 - 0.5f, 1, Mix(c, Rgba{255, 255, 255, 255}, 0.3f));
}

// Builds a sword along the 45 degree diagonal from (10, 22). The factor 0.707 is the cosine of 45
// degrees, so len is the true length in pixels: len 20 puts the end at about (24.1, 7.9). The tip
// polygon starts from that end and scales with width, so both parameters can change without
// opening a gap. Guard and grip have fixed positions and come last to cover the square base of the
// blade.
void Blade(Image& img, const Tones& t, float len, float width) {
    const float x0 = 10, y0 = 22, x1 = x0 + len * 0.707f, y1 = y0 - len * 0.707f;
    img.ThickLine(x0, y0, x1, y1, width, t.mid);
    img.ThickLine(x0 + 1, y0 - 1, x1 - 1, y1 + 1, 1, t.shine);
    img.FillPolygon({{x1 - width / 2, y1 - 0.f}, {x1 + 3, y1 - 3}, {x1 + 0.f, y1 + width / 2}}, t.mid);
    img.ThickLine(6, 19, 13, 26, 2.5f, ParseColor("#6a5040"));  // guard
    Handle(img, 4, 28, 9, 23, kWood);
}

// Matches kind by exact, case-sensitive text. An unknown kind draws nothing, and since there is no
// return value PaintIcon cannot tell: it still runs the outline and reports true.
void HandTool(Image& img, const std::string& kind, const Tones& t) {
    if (kind == "sword") {
        Blade(img, t, 20, 4);
    } else if (kind == "axe") {
        Handle(img, 5, 28, 22, 8, kWood);
        img.FillPolygon({{17, 6}, {27, 3}, {29, 13}, {21, 14}}, t.mid);
        img.ThickLine(27, 4, 29, 12, 1.5f, t.shine);
    } else if (kind == "pickaxe") {
        Handle(img, 5, 28, 21, 9, kWood);
        img.FillPolygon({{10, 6}, {20, 5}, {29, 12}, {27, 14}, {20, 9}, {12, 9}}, t.mid);
        img.Line(12, 7, 20, 6, t.shine);
    } else if (kind == "wand") {
        Handle(img, 6, 27, 20, 12, ParseColor("#3a2a20"));
        // A five-pointed star given as ten corners, tips and notches in turn. FillPolygon handles
        // such inward corners because it fills between pairs of edge crossings on every row.
        img.FillPolygon({{22, 3},
                         {24.5f, 8},
                         {30, 9},
                         {26, 12.5f},
                         {27, 18},
                         {22, 15},
                         {17, 18},
                         {18, 12.5f},
                         {14, 9},
                         {19.5f, 8}},
                        t.mid);
        img.FillCircle(22, 10, 1.5f, t.shine);
    } else if (kind == "shield") {
        img.FillPolygon({{6, 6}, {26, 6}, {26, 16}, {16, 28}, {6, 16}}, t.mid);
        img.FillPolygon({{9, 9}, {23, 9}, {23, 15}, {16, 24}, {9, 15}}, t.light);
        img.FillRect(15, 9, 2, 14, t.dark);
    } else if (kind == "umbrella") {
        Handle(img, 8, 28, 16, 12, ParseColor("#3a3a44"));
        img.FillEllipse(18, 10, 12, 7, t.mid);
        // FillRect overwrites instead of blending, so the clear colour really erases: rows 10 to
        // 16 go, and the ellipse, which reaches from y 3 to y 17, keeps only its upper half as a
        // dome. The ribs must follow this step, since their lower ends touch row 10.
        img.FillRect(6, 10, 25, 7, Rgba{});
        for (int k = 0; k < 4; ++k)
            img.Line(18, 3, 8 + k * 7, 10, t.dark);
    } else if (kind == "torchhand") {
        Handle(img, 6, 28, 18, 14, kWood);
        img.FillEllipse(20, 9, 4, 6, ParseColor("#f07020"));
        img.FillEllipse(20, 10, 2, 3, ParseColor("#f8e050"));
    } else if (kind == "balloon") {
        img.Line(8, 28, 18, 16, ParseColor("#f4f4f4"));
        img.FillEllipse(20, 10, 7, 8, t.mid);
        img.FillEllipse(17, 7, 2, 3, t.shine);
    } else if (kind == "guitar") {
        Handle(img, 16, 16, 27, 5, ParseColor("#5a3a20"));
        img.FillCircle(11, 22, 6, t.mid);
        img.FillCircle(16, 17, 4.5f, t.mid);
        img.FillCircle(12, 21, 2, ParseColor("#2a2030"));
    } else if (kind == "mic") {
        Handle(img, 7, 27, 17, 15, t.mid);
        img.FillCircle(20, 11, 5, ParseColor("#a0a8b8"));
        for (int k = 0; k < 3; ++k)
            img.Line(16, 9 + k * 2, 24, 9 + k * 2, ParseColor("#6a6a74"));
    } else if (kind == "bat") {
        img.ThickLine(6, 27, 24, 8, 3, t.dark);
        img.ThickLine(12, 21, 25, 7, 6, t.mid);
        img.ThickLine(14, 18, 24, 8, 1, t.shine);
    } else if (kind == "spear") {
        Handle(img, 4, 29, 23, 10, kWood);
        img.FillPolygon({{21, 8}, {29, 2}, {25, 12}}, t.mid);
        img.Line(23, 8, 28, 3, t.shine);
    } else if (kind == "bow") {
        // The curve is a chain of round dabs. Steps of 0.09 radians on a radius of 18 put them
        // about 1.6 pixels apart, well under their 3 pixel width, so they merge into one stroke.
        // The angle runs from -0.3 to 1.41, and k * 0.3 raises later dabs more and more, by 5.7
        // pixels at the last one.
        for (int k = 0; k < 20; ++k) {
            const float a = -0.3f + k * 0.09f;
            img.FillCircle(4 + std::cos(a) * 18, 28 - std::sin(a) * 18 - k * 0.3f, 1.5f, t.mid);
        }
        img.Line(7, 27, 25, 6, ParseColor("#f4f0e0"));
    } else if (kind == "staff") {
        Handle(img, 5, 29, 22, 8, t.mid);
        img.FillCircle(24, 6, 4, ParseColor("#60c0ff"));
        img.FillCircle(23, 5, 1.5f, ParseColor("#e0f8ff"));
    } else if (kind == "icecream") {
        img.FillPolygon({{9, 16}, {19, 16}, {12, 29}}, ParseColor("#d8a060"));
        img.FillCircle(14, 12, 6, t.mid);
        img.FillCircle(12, 10, 2, t.shine);
        img.FillCircle(16, 6, 1.5f, ParseColor("#d02030"));
    } else if (kind == "lollipop") {
        img.Line(8, 28, 16, 16, ParseColor("#f4f4f4"));
        img.FillCircle(19, 11, 7, t.mid);
        // Largest disc first, or the smaller ones would be hidden: radius 5 in shine, 3 in mid, 1
        // in shine, which gives rings inside the radius 7 disc below.
        for (int k = 0; k < 3; ++k)
            img.FillCircle(19, 11, 5.f - k * 2, k % 2 ? t.mid : t.shine);
    } else {
        return;
    }
}

// Works like HandTool, with its own list of kinds. A kind that matches no branch falls through and
// leaves the image untouched.
void Weapon(Image& img, const std::string& kind, const Tones& t) {
    if (kind == "gauntlet") {
        img.FillRect(7, 12, 16, 13, t.mid);
        img.FillRect(7, 9, 4, 5, t.mid), img.FillRect(11, 8, 4, 5, t.mid), img.FillRect(15, 8, 4, 5, t.mid),
            img.FillRect(19, 9, 4, 5, t.mid);
        img.FillRect(6, 22, 18, 6, t.dark);
        img.FillRect(9, 14, 10, 2, t.shine);
        img.FillCircle(15, 19, 2, ParseColor("#e0304c"));
    } else if (kind == "trident") {
        Handle(img, 4, 29, 20, 13, ParseColor("#2a6a80"));
        img.ThickLine(15, 14, 24, 5, 2, t.mid);
        img.ThickLine(17, 18, 29, 11, 2, t.mid);
        img.ThickLine(13, 12, 20, 2, 2, t.mid);
        img.ThickLine(14, 16, 19, 20, 2, t.mid);
        img.Set(24, 5, t.shine), img.Set(29, 11, t.shine), img.Set(20, 2, t.shine);
    } else if (kind == "bigsword") {
        img.ThickLine(11, 21, 28, 4, 7, t.mid);
        img.ThickLine(12, 19, 27, 4, 1.5f, t.shine);
        img.ThickLine(5, 17, 15, 27, 3, ParseColor("#c09030"));
        Handle(img, 3, 29, 9, 23, ParseColor("#5a3a20"));
    } else if (kind == "bolt") {
        img.FillPolygon({{18, 2}, {9, 17}, {15, 17}, {11, 30}, {24, 12}, {17, 12}, {22, 2}}, t.mid);
        img.FillPolygon({{18, 4}, {12, 15}, {16, 15}}, t.shine);
    } else if (kind == "sickle" || kind == "scythe" || kind == "cometscythe" || kind == "harvester") {
        // Four kinds share one drawing. Only "sickle" takes the small measurements; the other
        // three get the longer handle and the wider, flatter arc. "harvester" adds nothing of its
        // own, while the two scythes each get an extra mark after the loop.
        const bool big = kind != "sickle";
        Handle(img, 4, 29, big ? 22.f : 16.f, big ? 6.f : 14.f,
               kind == "cometscythe" ? ParseColor("#3a2a60") : kWood);
        const float cx = big ? 17 : 16, cy = big ? 9 : 12;
        // Fourteen shrinking dabs sweep the blade from the right, over the top, to the left, with
        // angles from 0.2 to 2.41 radians. The radius falls from 2.3 to 0.74, which tapers the
        // blade to a point; more than 19 steps would take it below zero, where FillEllipse draws
        // nothing. The first four dabs are lighter.
        for (int k = 0; k < 14; ++k) {
            const float a = 0.2f + k * 0.17f;
            img.FillCircle(cx + std::cos(a) * (big ? 11 : 9), cy - std::sin(a) * (big ? 7 : 8) + k * 0.2f,
                           2.3f - k * 0.12f, k < 4 ? t.light : t.mid);
        }
        if (kind == "cometscythe") img.FillCircle(27, 9, 2, ParseColor("#f0e0ff"));
        if (kind == "scythe") img.Set(26, 8, ParseColor("#f0e0ff"));
    } else if (kind == "flamesword") {
        Blade(img, t, 19, 4);
        // Alpha 200 lets roughly a fifth of the blade show through, so this has to come after
        // Blade has painted what lies underneath.
        img.FillPolygon({{14, 14}, {22, 3}, {25, 7}}, WithAlpha(ParseColor("#f8e050"), 200));
    } else if (kind == "gun") {
        img.FillRect(6, 11, 20, 6, t.dark);
        img.FillRect(6, 11, 20, 2, t.mid);
        img.FillRect(22, 9, 6, 10, t.mid);
        img.FillRect(8, 17, 5, 10, ParseColor("#3a3a44"));
        img.FillCircle(28, 14, 2, ParseColor("#e0f8ff"));
        img.Line(11, 14, 21, 14, ParseColor("#e0f8ff"));
    } else if (kind == "cybersword") {
        img.ThickLine(11, 21, 27, 5, 4, WithAlpha(t.mid, 230));
        img.ThickLine(12, 20, 26, 6, 1.5f, ParseColor("#f0ffff"));
        img.FillRect(5, 20, 7, 6, ParseColor("#3a3a44"));
        Handle(img, 3, 29, 8, 24, ParseColor("#5a5a64"));
    } else if (kind == "thorhammer") {
        Handle(img, 5, 29, 15, 15, ParseColor("#6a4428"));
        img.FillPolygon({{10, 9}, {20, 2}, {28, 12}, {18, 19}}, t.mid);
        img.FillPolygon({{12, 9}, {20, 4}, {21, 6}, {13, 11}}, t.shine);
        img.Line(19, 9, 22, 13, ParseColor("#80d0ff"));
    }
}

// The variant wraps, so v 8 looks like v 1, and 0, 7 and negative numbers that match no case land
// in the default cut. Most cases break to a shared ending that adds a small highlight and the
// shading; a case that returns early must do its own finishing.
void Gem(Image& img, const Tones& t, int v) {
    switch (v % 7) {
        case 1:
            img.FillPolygon({{9, 10}, {16, 6}, {24, 11}, {22, 22}, {12, 25}, {7, 18}}, t.mid);
            break;  // lump
        case 2:
            img.FillPolygon({{16, 4}, {26, 12}, {16, 28}, {6, 12}}, t.mid),
                img.FillPolygon({{16, 4}, {21, 12}, {11, 12}}, t.light);
            break;
        case 3:
            img.FillPolygon({{12, 4}, {20, 4}, {24, 16}, {20, 28}, {12, 28}, {8, 16}}, t.mid),
                img.FillRect(14, 6, 2, 20, t.light);
            break;
        case 4:
            img.FillPolygon({{16, 3}, {22, 14}, {16, 29}, {10, 14}}, t.mid),
                img.FillPolygon({{16, 3}, {22, 14}, {16, 14}}, t.dark);
            break;
        case 5:
            img.FillPolygon({{10, 6}, {22, 6}, {27, 14}, {16, 27}, {5, 14}}, t.mid),
                img.FillPolygon({{10, 6}, {22, 6}, {19, 14}, {13, 14}}, t.light);
            break;
        case 6:  // a brilliant: a flat table and crown over a pavilion that ends in a point
            // The whole silhouette goes down in the middle tone first, then each facet is laid
            // over it. Neighbouring facets reuse the same corner points, such as (13, 11) and (19,
            // 11), so moving one corner means changing it in every polygon that names it.
            img.FillPolygon({{4, 11}, {10, 5}, {22, 5}, {28, 11}, {16, 28}}, t.mid);
            img.FillPolygon({{10, 5}, {22, 5}, {19, 11}, {13, 11}}, t.shine);
            img.FillPolygon({{4, 11}, {10, 5}, {13, 11}}, t.light);
            img.FillPolygon({{28, 11}, {22, 5}, {19, 11}}, t.dark);
            img.FillRect(5, 11, 23, 1, t.light);
            img.Line(13, 12, 16, 27, t.light), img.Line(19, 12, 16, 27, t.dark);
            // Darkens the right side of the lower part. At alpha 150 the dark tone counts for
            // about 59%, so the facet lines already drawn there stay faintly visible.
            img.FillPolygon({{19, 12}, {27, 12}, {16, 27}}, WithAlpha(t.dark, 150));
            for (int k = -2; k <= 2; ++k)  // a glint
                img.Set(26 + k, 3, Rgba{255, 255, 255, 255}), img.Set(26, 3 + k, Rgba{255, 255, 255, 255});
            // Leaves before the shared ending, because this cut has its own highlights and uses a
            // weaker shading value, 0.1 instead of 0.15.
            ShadeShape(img, 0.1f);
            return;
        default:  // a step-cut hexagon with a broad table
            // The full hexagon is laid down dark and only the top, the two left facets and the
            // table are painted over. The right and bottom facets are simply the dark base left
            // showing, which makes the light seem to come from the upper left.
            img.FillPolygon({{10, 5}, {22, 5}, {28, 16}, {22, 27}, {10, 27}, {4, 16}}, t.dark);
            img.FillPolygon({{10, 5}, {22, 5}, {19, 10}, {13, 10}}, t.shine);
            img.FillPolygon({{10, 5}, {13, 10}, {9, 16}, {4, 16}}, t.light);
            img.FillPolygon({{4, 16}, {9, 16}, {13, 22}, {10, 27}}, t.mid);
            img.FillPolygon({{13, 10}, {19, 10}, {23, 16}, {19, 22}, {13, 22}, {9, 16}}, t.light);
            img.FillRect(12, 12, 3, 2, t.shine);
            break;
    }
    img.FillRect(12, 11, 2, 2, t.shine);
    ShadeShape(img, 0.15f);
}

// One body plan serves all variants: v sets the proportions, and the values 4, 5, 7 and 10 have
// features of their own. Tail and fin positions are computed from h so that they follow the body.
void Fish(Image& img, const Tones& t, int v, bool smoked) {
    // Smoking moves the middle tone 60% towards brown and then derives a whole new set of tones
    // from it, so light and dark parts stay in step with the new base colour.
    const Tones c = smoked ? TonesOf(Mix(t.mid, ParseColor("#8a4a20"), 0.6f)) : t;
    // Half length and half height of the body. For v 7, len is 9 + 3 = 12 and h is 5 + 1 = 6. For
    // v 4 and v 10 the height is fixed at 8 and 4.5, in place of the usual 5 to 7.
    const float len = 9.f + (v % 4), h = v == 4 ? 8.f : v == 10 ? 4.5f : 5.f + (v % 3);
    img.FillEllipse(15, 16, len, h, c.mid);
    img.FillPolygon({{5, 16}, {1, 16 - h}, {1, 16 + h}}, c.dark);
    img.FillEllipse(16, 13, len - 3, h / 2, c.light);
    if (v == 5)
        for (int k = 0; k < 3; ++k)
            img.FillRect(10 + k * 5, 11, 2, 10, ParseColor("#f4f4f4"));
    if (v == 7) img.ThickLine(23, 15, 31, 13, 1.5f, c.light);
    if (v == 10) img.FillPolygon({{13, 12}, {17, 5}, {19, 12}}, c.mid);
    // The fin's base sits one pixel below the top of the body, at 16 - h + 1, so it stays attached
    // for every height. For v 10 it also covers the foot of the taller fin drawn just before.
    img.FillPolygon({{13, 16 - h + 1}, {17, 16 - h - 3}, {19, 16 - h + 1}}, c.dark);
    img.FillRect(20, 14, 2, 2, smoked ? ParseColor("#3a2010") : ParseColor("#1a1a20"));
    if (smoked)
        for (int k = 0; k < 3; ++k)
            img.Line(9 + k * 5, 13, 11 + k * 5, 19, ParseColor("#5a2a10"));
}

// Animation has two poses, chosen by whether frame is odd, so any frame count can be passed and
// the poses alternate. Variant 1 is the ghost and every other number gives the dragon.
void Pet(Image& img, const Tones& t, int v, int frame) {
    const float bob = frame % 2 ? 1.f : 0.f;
    if (v == 1) {  // ghost
        img.FillEllipse(16, 13 + bob, 9, 9, WithAlpha(t.mid, 230));
        // FillRect replaces pixels, so where it crosses the ellipse the alpha stays at 230 instead
        // of building up and showing a seam. It takes whole numbers; bob is exactly 0 or 1, so the
        // cast loses nothing.
        img.FillRect(7, 13 + static_cast<int>(bob), 19, 9, WithAlpha(t.mid, 230));
        // The four lobes of the hem take turns hanging one pixel lower. Adding frame to k swaps
        // high and low lobes from one pose to the next, which makes the hem ripple.
        for (int k = 0; k < 4; ++k)
            img.FillCircle(9.f + k * 4.7f, 22 + bob + (k + frame) % 2, 2.4f, WithAlpha(t.mid, 230));
        img.FillRect(12, 11 + static_cast<int>(bob), 2, 3, ParseColor("#2a2030"));
        img.FillRect(18, 11 + static_cast<int>(bob), 2, 3, ParseColor("#2a2030"));
        img.FillEllipse(16, 17 + bob, 2, frame % 2 ? 1.5f : 1.f, ParseColor("#2a2030"));
    } else {  // little dragon
        // The offset enters the two wings with opposite signs: on odd frames the rear tip goes
        // from y 4 down to 8 while the front tip goes from 3 up to -1. Pixels outside the picture
        // are dropped. The rear wing is drawn before the body and the front wing after it, which
        // keeps the body between them.
        const float wing = frame % 2 ? -4.f : 0.f;
        img.FillPolygon({{13, 12}, {5, 4 - wing}, {8, 13}}, t.dark);
        img.FillEllipse(14, 18, 7, 6, t.mid);
        img.FillCircle(22, 12, 5, t.mid);
        img.FillPolygon({{20, 8}, {21, 3}, {23, 8}}, t.light);
        img.FillPolygon({{8, 20}, {2, 24}, {8, 23}}, t.mid);
        img.FillRect(23, 10, 2, 2, ParseColor("#2a2030"));
        img.FillEllipse(14, 20, 4, 3, t.light);
        img.FillPolygon({{17, 12}, {11, 3 + wing}, {12, 13}}, t.light);
    }
    ShadeShape(img, 0.12f);
}

// Picks the outline from v, then adds the accent marks, a highlight and the shading in that order
// for every shape. An empty accent means no marks at all.
void Seed(Image& img, const Tones& t, int v, const std::string& accent) {
    // Seeds share one size; the shape tells them apart and the colour is their block's, so a seed
    // reads as what it grows into. A second colour (grass, ore bits) marks the seed like the block.
    const Rgba mark = accent.empty() ? t.dark : ParseColor(accent);
    switch (v % 6) {
        case 1:  // almond
            img.FillPolygon({{16, 5}, {22, 13}, {22, 21}, {16, 28}, {10, 21}, {10, 13}}, t.mid);
            img.Line(16, 8, 16, 25, t.dark);
            break;
        case 2:  // teardrop
            img.FillCircle(16, 20, 8, t.mid), img.FillPolygon({{9, 17}, {16, 4}, {23, 17}}, t.mid);
            img.Line(16, 8, 16, 14, t.light);
            break;
        case 3:  // burr
            // Eight spikes, one every 0.785 radians, an eighth of a turn. Each has its tip at
            // radius 12 and its base at radius 6, spread 0.4 radians to either side so that
            // neighbouring bases meet. The disc of radius 7.5 then hides the bases, so it must be
            // drawn after the loop.
            for (int k = 0; k < 8; ++k) {
                const float a = k * 0.785f;
                img.FillPolygon({{16 + std::cos(a - 0.4f) * 6, 17 + std::sin(a - 0.4f) * 6},
                                 {16 + std::cos(a) * 12, 17 + std::sin(a) * 12},
                                 {16 + std::cos(a + 0.4f) * 6, 17 + std::sin(a + 0.4f) * 6}},
                                t.dark);
            }
            img.FillCircle(16, 17, 7.5f, t.mid);
            break;
        case 4:  // bean, with its eye
            img.FillEllipse(16, 17, 11, 7, t.mid);
            img.FillEllipse(16, 21, 3, 1.5f, t.dark);
            break;
        case 5:  // twin
            img.FillCircle(11, 19, 6.5f, t.mid), img.FillCircle(21, 14, 6.5f, t.mid);
            img.Line(14, 18, 18, 15, t.dark);
            break;
        default:  // round
            img.FillCircle(16, 17, 9, t.mid);
            img.Line(10, 21, 22, 13, t.dark);
            break;
    }
    // A mark is placed only where the body already has a pixel, since the same four spots serve
    // all shapes. On the twin shape, (16, 22) and (18, 21) miss both discs, so it gets two marks.
    // GetPixel takes raw positions while FillRect adds the origin, so test and mark agree only
    // with the origin at (0, 0).
    if (!accent.empty())
        for (const auto& p : {std::pair{13, 19}, {19, 16}, {16, 22}, {18, 21}})
            if (img.GetPixel(p.first, p.second).a) img.FillRect(p.first, p.second, 2, 2, mark);
    img.FillEllipse(12.5f, 13, 2.5f, 2, t.light);
    img.FillRect(12, 12, 2, 1, t.shine);
    ShadeShape(img, 0.15f);
}

}  // namespace

// Returns false only for a style it does not know, and then img is unchanged. An unknown kind or
// variant within a known style still yields true. The frame number affects only the "pet" style.
bool PaintIcon(Image& img, const CatalogEntry& item, int frame) {
    const Art& a = item.art;
    const Tones t = TonesOf(a.color);
    const std::string& s = a.style;
    if (s == "hair" || s == "shirt" || s == "pants" || s == "shoes" || s == "wings" || s == "face" ||
        s == "face2") {
        // Replaces the whole image, size and origin included, and skips the outline step at the
        // end.
        img = WearableIcon(item);
        return true;
    }
    if (s == "fist") {
        // Knuckles up, thumb folded across, a sleeve cuff below.
        img.FillRect(7, 9, 18, 14, t.mid);
        for (int k = 0; k < 4; ++k) {
            img.FillEllipse(9.5f + k * 4.3f, 9.5f, 2.4f, 2.6f, t.light);
            // Dark gaps between the fingers, so the first finger has none. Integer division makes
            // k / 3 zero until k is 3, giving columns 11, 15 and 20, which track the midpoints
            // between knuckles spaced 4.3 apart.
            if (k) img.FillRect(7 + k * 4 + k / 3, 11, 1, 5, t.dark);
        }
        img.FillRect(9, 16, 13, 4, t.light);
        img.FillRect(9, 19, 13, 1, t.dark);
        img.FillRect(8, 23, 16, 6, ParseColor("#3c62c8"));
        img.FillRect(8, 23, 16, 1, ParseColor("#6a8ae8"));
    } else if (s == "wrench") {
        img.ThickLine(7, 25, 20, 12, 4, t.mid);
        img.FillCircle(22, 9, 6, t.mid);
        img.FillPolygon({{21, 1}, {27, 5}, {24, 9}, {19, 6}}, Rgba{});
        img.ThickLine(8, 23, 19, 12, 1, t.shine);
        img.ThickLine(4, 28, 9, 23, 4, ParseColor("#c83c3c"));
    } else if (s == "tool") {
        HandTool(img, a.IntArg(0) == 3 ? "axe" : "pickaxe", t);
        // Turns the plain axe head into a broad block covering columns 18 to 28. The comma joins
        // both calls into one statement, so the if governs the pair; splitting them with a
        // semicolon would put the highlight on the pickaxe too.
        if (a.IntArg(0) == 3) img.FillRect(18, 3, 11, 11, t.mid), img.FillRect(19, 4, 4, 3, t.shine);
    } else if (s == "rod") {
        const int v = a.IntArg(0);
        // Variant 0 keeps the item's own colour, as a mix factor of 0 returns the first colour;
        // other variants are pulled 20% towards wood.
        Handle(img, 5, 29, 27, 3, Mix(t.mid, kWood, v == 0 ? 0.f : 0.2f));
        img.FillRect(4, 24, 5, 5, ParseColor("#3a3a44"));
        img.FillCircle(9, 23, 2.5f, kSteel);
        img.Line(27, 3, 28, 20, ParseColor("#f4f4f4"));
        img.FillCircle(28, 21, 1.5f, ParseColor("#e04040"));
    } else if (s == "lure") {
        const int v = a.IntArg(0);
        img.Line(16, 2, 16, 9, ParseColor("#f4f4f4"));
        if (v == 1) {
            // Six overlapping dabs, 3 pixels apart and 5.2 wide, run down the picture while the
            // sine swings them up to 4 pixels sideways, giving a wriggling body.
            for (int k = 0; k < 6; ++k)
                img.FillCircle(16 + std::sin(k * 1.2f) * 4, 11.f + k * 3, 2.6f, t.mid);
        } else if (v == 2) {
            img.FillEllipse(16, 16, 4, 7, t.mid), img.FillEllipse(15, 14, 1.5f, 4, t.shine);
        } else {
            img.FillEllipse(16, 16, 7, 5, t.mid);
            img.FillEllipse(16, 13, 5, 2, t.light);
            img.FillCircle(20, 15, 1.2f, ParseColor("#1a1a20"));
        }
        // The hook is shared by all three lure shapes and hangs from y 22, so a new shape should
        // reach down to about there.
        img.ThickLine(16, 22, 16, 27, 1.5f, kSteel);
        img.ThickLine(16, 27, 20, 25, 1.5f, kSteel);
    } else if (s == "weapon") {
        Weapon(img, a.Arg(0), t);
    } else if (s == "hand") {
        HandTool(img, a.Arg(0), t);
    } else if (s == "gem") {
        Gem(img, t, a.IntArg(0));
    } else if (s == "bar") {
        // Three faces of a box that meet at (24, 20): top light, front middle, end dark. They
        // share edges, so the corners have to move together.
        img.FillPolygon({{4, 20}, {10, 12}, {28, 12}, {24, 20}}, t.light);
        img.FillRect(4, 20, 20, 6, t.mid);
        img.FillPolygon({{24, 20}, {28, 12}, {28, 18}, {24, 26}}, t.dark);
        img.Line(11, 14, 24, 14, t.shine);
    } else if (s == "coin") {
        img.FillCircle(16, 16, 11, t.dark);
        // Set one pixel up and left of the dark disc and one pixel smaller, which leaves a dark
        // crescent at the lower right that reads as the coin's thickness.
        img.FillCircle(15, 15, 10, t.mid);
        img.FillCircle(15, 15, 7, t.light);
        img.FillRect(14, 10, 3, 10, t.dark);
        img.FillRect(11, 8, 4, 3, t.shine);
    } else if (s == "key") {
        img.FillCircle(10, 11, 7, t.mid);
        img.FillCircle(10, 11, 3, Rgba{});
        img.ThickLine(14, 15, 26, 27, 4, t.mid);
        img.ThickLine(20, 25, 23, 22, 3, t.mid);
        img.ThickLine(23, 28, 27, 24, 3, t.mid);
        img.Set(7, 6, t.shine), img.Set(8, 6, t.shine);
    } else if (s == "essence") {
        img.FillEllipse(16, 19, 9, 9, WithAlpha(t.mid, 230));
        img.FillPolygon({{10, 14}, {16, 1}, {22, 14}}, WithAlpha(t.mid, 230));
        img.FillEllipse(13, 17, 3, 4, t.shine);
    } else if (s == "fish") {
        Fish(img, t, a.IntArg(0), a.Arg(1) == "smoked");
    } else if (s == "pet") {
        Pet(img, t, a.IntArg(0), frame);
    } else if (s == "seed") {
        Seed(img, t, a.IntArg(0), a.Arg(1));
    } else if (s == "shell") {
        img.FillPolygon({{16, 5}, {28, 22}, {16, 27}, {4, 22}}, t.mid);
        // Five ribs fan out from (16, 6) to columns 6, 11, 16, 21 and 26.
        for (int k = -2; k <= 2; ++k)
            img.Line(16, 6, 16 + k * 5, 25, t.dark);
    } else if (s == "pearl") {
        img.FillCircle(16, 17, 8, t.mid);
        img.FillCircle(13, 14, 3, Rgba{255, 255, 255, 255});
    } else {
        return false;
    }
    // Runs once, after the chosen branch has finished, so the helpers above leave the outline to
    // this call. A branch that returns early goes without it.
    IconOutline(img, t);
    return true;
}

}  // namespace tessera::assetgen
