/*
 * Paints furniture, signs, plants and other props with plain shapes, on a canvas laid out as 32 by
 * 32 pixels with y growing downwards. PaintProp picks a branch by the art's style string, derives
 * the tones from its colour and reads its first integer argument as the variant. Larger or shared
 * shapes go to the helpers above it, and a recognised prop ends with one common outline pass.
 * Later shapes cover earlier ones, so the order of the calls within a branch is part of the
 * drawing. Animated styles work out their movement from the frame number alone; nothing is
 * remembered between calls.
 */
#include <cmath>

#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

namespace {

constexpr float kPi = 3.14159265f;
const Rgba kInk = ParseColor("#2a2030");
using Points = std::vector<std::pair<float, float>>;
const Rgba kFlame = ParseColor("#f07020");
const Rgba kFlameCore = ParseColor("#f8e050");

// x and y mark the middle of the flame's base, and the tip rises 2.6 times size above it. Only the
// tips move: frames 0, 1 and 2 shift the outer one by -1.2, 0 and 1.2 pixels and the core by half
// that, so the flame bends while its foot stays on the wick or wood.
void Flame(Image& img, float x, float y, float size, int frame) {
    const float sway = (frame % 3 - 1) * 1.2f;
    img.FillPolygon({{x - size, y}, {x + sway, y - size * 2.6f}, {x + size, y}}, kFlame);
    img.FillEllipse(x, y - size * 0.3f, size, size * 0.8f, kFlame);
    img.FillPolygon({{x - size / 2, y}, {x + sway / 2, y - size * 1.5f}, {x + size / 2, y}}, kFlameCore);
}

// The one-pixel edges go over the fill, light on the left and dark on the right. At a width of 2
// they cover the middle tone completely.
void Post(Image& img, int x, int y, int w, int h, const Tones& t) {
    img.FillRect(x, y, w, h, t.mid);
    img.FillRect(x, y, 1, h, t.light);
    img.FillRect(x + w - 1, y, 1, h, t.dark);
}

// Variant 3 is an arrow board and variant 4 a dark board with a bright rim; both return early
// because they share nothing with the plain board below. Variant 5 is a taller board with pinned
// notes, and the other values give a board with three lines of writing.
void Sign(Image& img, const Tones& t, int v) {
    if (v == 3) {
        Post(img, 14, 16, 4, 15, TonesOf(ParseColor("#8a5a34")));
        img.FillPolygon({{4, 6}, {23, 6}, {29, 12}, {23, 18}, {4, 18}}, t.mid);
        img.FillRect(7, 10, 12, 1, t.dark), img.FillRect(7, 13, 9, 1, t.dark);
        return;
    }
    // Variant 4 stands on two posts of its own and variant 5 has none, so both skip the middle
    // post.
    if (v != 5 && v != 4)
        Post(img, 14, 20, 4, 11, TonesOf(v == 1 ? ParseColor("#6a6a72") : ParseColor("#8a5a34")));
    const int top = v == 5 ? 3 : 5, h = v == 5 ? 24 : 16;
    if (v == 4) {
        img.FillRect(2, top, 28, h, ParseColor("#1e1a2a"));
        for (int i = 2; i < 30; ++i)
            img.Set(i, top, t.shine), img.Set(i, top + h - 1, t.shine);
        for (int i = top; i < top + h; ++i)
            img.Set(2, i, t.shine), img.Set(29, i, t.shine);
        img.FillRect(6, top + 5, 20, 2, t.mid), img.FillRect(6, top + 9, 14, 2, t.mid);
        // The post height is whatever is left down to row 31: the board ends at 5 + 16 = 21, which
        // leaves 10 rows.
        Post(img, 8, top + h, 3, 31 - top - h, TonesOf(ParseColor("#5a5a64")));
        Post(img, 21, top + h, 3, 31 - top - h, TonesOf(ParseColor("#5a5a64")));
        return;
    }
    img.FillRect(3, top, 26, h, t.mid);
    img.FillRect(3, top, 26, 2, t.light);
    img.FillRect(3, top + h - 2, 26, 2, t.dark);
    if (v == 2) img.FillRect(5, top + 2, 22, h - 4, t.light);
    if (v == 5) {
        img.FillRect(6, 7, 8, 7, ParseColor("#f4f0e0")), img.FillRect(17, 9, 8, 9, ParseColor("#f0e070"));
        img.FillRect(8, 17, 9, 6, ParseColor("#a0e0f0"));
        img.Set(10, 7, ParseColor("#c83c3c")), img.Set(21, 9, ParseColor("#c83c3c")),
            img.Set(12, 17, ParseColor("#c83c3c"));
    } else {
        // Each line is 4 pixels shorter than the one above: 18, 14 and 10 wide at rows 9, 13 and
        // 17.
        for (int k = 0; k < 3; ++k)
            img.FillRect(7, top + 4 + k * 4, 18 - k * 4, 1, t.dark);
    }
}

// The slab fills rows 2 to 7 across the whole width, and the variant only adds detail or supports
// to it.
void Platform(Image& img, const Tones& t, int v) {
    img.FillRect(0, 2, 32, 6, t.mid);
    img.FillRect(0, 2, 32, 2, t.light);
    img.FillRect(0, 7, 32, 1, t.dark);
    switch (v) {
        case 0:
            for (int x = 4; x < 32; x += 10)
                img.FillRect(x, 3, 1, 4, t.dark);
            Post(img, 3, 8, 3, 5, t);
            Post(img, 26, 8, 3, 5, t);
            break;
        case 1:
            // Seams every 8 pixels divide the width of 32 evenly, so the plank pattern carries on
            // across platforms placed side by side.
            for (int x = 0; x < 32; x += 8)
                img.FillRect(x, 2, 1, 6, t.dark);
            break;
        case 2:
            for (int x = 3; x < 32; x += 6)
                img.Set(x, 5, t.shine);
            img.ThickLine(4, 8, 10, 14, 2, t.dark);
            img.ThickLine(28, 8, 22, 14, 2, t.dark);
            break;
        case 3:
            for (int x = 0; x < 32; x += 6)
                img.FillRect(x, 2, 1, 6, t.dark), img.FillRect(x + 3, 4, 1, 1, t.dark);
            break;
        case 4:
            // This repaints the slab already drawn above. It turns translucent only if FillRect
            // replaces pixels, alpha included, instead of blending them.
            img.FillRect(0, 2, 32, 6, WithAlpha(t.mid, 150));
            img.FillRect(2, 3, 10, 1, t.shine);
            break;
        default:
            img.FillRect(0, 4, 32, 1, t.shine);
            for (int x = 2; x < 32; x += 8)
                img.FillRect(x, 5, 3, 1, ParseColor("#fff4b0"));
            break;
    }
    // The edge lines come last because supports start at row 8 and seams at row 2; drawn earlier,
    // the lower line would be broken by the supports.
    for (int x = 0; x < 32; ++x)
        img.Set(x, 1, t.outline), img.Set(x, 8, t.outline);
}

// The frame and the dark opening are shared. The main door then fills the opening with a starry
// glow and returns, so open has no effect on it.
void Door(Image& img, const Tones& t, bool open, bool main) {
    const Tones frame = TonesOf(main ? ParseColor("#6a4a30") : Shade(t.mid, 0.7f));
    img.FillRect(4, 1, 24, 31, frame.mid);
    img.FillRect(4, 1, 24, 2, frame.light);
    img.FillRect(7, 4, 18, 28, kInk);
    if (main) {
        img.FillRect(7, 4, 18, 28, ParseColor("#1e1830"));
        // The multipliers scatter the stars without a random source, so the picture is the same on
        // every run. The remainders keep x within 9 to 23 and y within 6 to 29, inside the
        // opening; k = 3 gives (15, 21).
        for (int k = 0; k < 12; ++k)
            img.Set(9 + (k * 7) % 15, 6 + (k * 5) % 24, ParseColor("#c0b0ff"));
        img.FillEllipse(16, 18, 6, 9, WithAlpha(ParseColor("#8070f0"), 120));
        img.FillRect(2, 0, 28, 3, t.mid);
        img.FillRect(12, 0, 8, 2, ParseColor("#f0e070"));
        return;
    }
    // An open door is a narrow slanted leaf at the left edge, with the dark opening left visible
    // beside it. The closed leaf covers the opening completely and has its knob on the right, away
    // from that hinge side.
    if (open) {
        img.FillPolygon({{7, 4}, {12, 6}, {12, 30}, {7, 31}}, t.mid);
        img.FillRect(7, 4, 1, 27, t.light);
    } else {
        img.FillRect(7, 4, 18, 28, t.mid);
        img.FillRect(9, 6, 6, 10, t.dark), img.FillRect(17, 6, 6, 10, t.dark);
        img.FillRect(9, 19, 6, 10, t.dark), img.FillRect(17, 19, 6, 10, t.dark);
        img.FillCircle(21.5f, 18, 1.5f, ParseColor("#f0c030"));
        img.FillRect(7, 4, 18, 1, t.light);
    }
}

}  // namespace

// Returns false for an unknown style before anything has been drawn, so the caller can tell that
// this painter did not handle the art. frameCount matters only to the door; the other animated
// styles look at frame alone.
bool PaintProp(Image& img, const Art& art, int frame, int frameCount) {
    const std::string& s = art.style;
    const Tones t = TonesOf(art.color);
    const int v = art.IntArg(0);
    // Wood keeps its brown whatever the item's colour. Torch, campfire, painting and scarecrow use
    // fixed colours throughout, so art.color reaches them only through the final outline.
    const Tones wood = TonesOf("#8a5a34");
    if (s == "torch") {
        Post(img, 14, 14, 4, 17, wood);
        img.FillRect(13, 12, 6, 3, ParseColor("#5a5a64"));
        Flame(img, 16, 12, 3.5f, frame);
    } else if (s == "campfire") {
        img.ThickLine(5, 28, 27, 24, 4, wood.mid);
        img.ThickLine(5, 24, 27, 28, 4, wood.dark);
        for (int k = 0; k < 5; ++k)
            img.FillCircle(5.f + k * 5.5f, 29, 2.2f, ParseColor("#7a7a84"));
        Flame(img, 16, 24, 6, frame);
        // The small side flame appears on the left in frame 1 and on the right in frame 2, and
        // frame 0 has none. Passing frame + 1 makes the left one lean right, towards the main
        // flame, which is upright in that frame.
        if (frame == 1) Flame(img, 10, 25, 3, frame + 1);
        if (frame == 2) Flame(img, 22, 25, 3, frame);
    } else if (s == "neon") {
        // A glowing tube heart on a dark board hung from two wires; it blinks between its frames.
        const bool on = frame % 2 == 0;
        img.Line(9, 0, 9, 5, ParseColor("#6a6a74")), img.Line(22, 0, 22, 5, ParseColor("#6a6a74"));
        img.FillRect(2, 5, 28, 23, ParseColor("#1e1a2a"));
        img.FillRect(2, 5, 28, 1, ParseColor("#3a3448"));
        const Rgba tube = on ? t.shine : Shade(t.mid, 0.45f);
        const Points heart = {{16, 24}, {7, 15}, {7, 11}, {10, 8},  {13, 8},
                              {16, 11}, {19, 8}, {22, 8}, {25, 11}, {25, 15}};
        // The modulo joins the last point (25, 15) back to the tip at (16, 24) and closes the
        // heart. When lit, each segment gets a wide translucent stroke under its thin bright one,
        // which reads as a halo.
        for (size_t i = 0; i < heart.size(); ++i) {
            const auto& a = heart[i];
            const auto& b = heart[(i + 1) % heart.size()];
            if (on) img.ThickLine(a.first, a.second, b.first, b.second, 4, WithAlpha(t.mid, 110));
            img.ThickLine(a.first, a.second, b.first, b.second, 1.6f, tube);
        }
        // The tint goes over the board and tube together, as light spilling from the sign. The row
        // of dots is drawn afterwards and keeps its full colour.
        if (on) img.BlendRect(2, 5, 28, 23, WithAlpha(t.mid, 30));
        for (int x = 4; x < 29; x += 3)
            img.Set(x, 26, on ? t.light : Shade(t.mid, 0.35f));
    } else if (s == "lamp") {
        // Variant 1 is a cased lantern whose glass sits inside the dark body, leaving a 2-pixel
        // rim at the sides. Variant 2 is a shade on a short stem, and the other values give a tall
        // street lamp.
        if (v == 1) {
            img.FillRect(14, 2, 4, 3, ParseColor("#3a3a44"));
            img.FillRect(10, 6, 12, 18, ParseColor("#3a3a44"));
            img.FillRect(12, 8, 8, 14, t.mid);
            img.FillRect(13, 9, 3, 6, t.shine);
            img.FillRect(9, 24, 14, 3, ParseColor("#3a3a44"));
        } else if (v == 2) {
            img.FillPolygon({{9, 14}, {12, 4}, {20, 4}, {23, 14}}, t.mid);
            img.FillRect(12, 5, 3, 8, t.light);
            Post(img, 15, 14, 2, 13, TonesOf("#3a3a44"));
            img.FillRect(10, 27, 12, 3, ParseColor("#3a3a44"));
        } else {
            Post(img, 14, 8, 3, 24, TonesOf("#3a3a44"));
            img.FillRect(9, 3, 13, 4, ParseColor("#3a3a44"));
            img.FillEllipse(15.5f, 8, 5, 3, t.shine);
        }
    } else if (s == "candle") {
        img.FillRect(12, 14, 8, 14, t.mid), img.FillRect(12, 14, 2, 14, t.shine);
        img.FillEllipse(16, 28, 9, 2.5f, ParseColor("#c0a060"));
        // The fixed frame 1 has no sway, so the candle burns upright and looks the same in every
        // frame.
        Flame(img, 16, 13, 2.5f, 1);
    } else if (s == "chair") {
        Post(img, 8, 3, 4, 28, t), Post(img, 8, 16, 18, 4, t), Post(img, 22, 19, 4, 12, t),
            Post(img, 8, 20, 4, 11, t);
        // Variant 1 turns the chair into a stool: it erases the backrest down to the seat at row
        // 16, then widens the seat from 18 to 24 pixels. The erasing has to follow the posts
        // above.
        if (v == 1) img.FillRect(8, 3, 4, 13, Rgba{}), Post(img, 4, 16, 24, 4, t), Post(img, 5, 20, 4, 11, t);
    } else if (s == "table") {
        Post(img, 2, 10, 28, 5, t), Post(img, 5, 15, 4, 16, t), Post(img, 23, 15, 4, 16, t);
        img.FillRect(2, 10, 28, 1, t.shine);
    } else if (s == "fence") {
        // Adding 0.f makes the coordinate a float, since an int variable may not be narrowed
        // inside the braces. The rails come after the pickets so that they run across them
        // unbroken.
        for (int x : {3, 14, 25})
            Post(img, x, 6, 5, 26, t), img.FillPolygon({{x + 0.f, 6}, {x + 2.5f, 2}, {x + 5.f, 6}}, t.mid);
        Post(img, 0, 11, 32, 3, t), Post(img, 0, 22, 32, 3, t);
    } else if (s == "barrel") {
        img.FillEllipse(16, 16, 12, 15, t.mid);
        // These strips cut the top and bottom off the ellipse, which spans rows 1 to 31, to give
        // the barrel flat ends. The cut needs FillRect to overwrite with Rgba{}; blending would
        // leave the curve.
        img.FillRect(3, 1, 26, 2, Rgba{}), img.FillRect(3, 29, 26, 3, Rgba{});
        for (int y : {6, 25})
            img.FillRect(4, y, 24, 2, ParseColor("#5a5a64"));
        for (int x : {9, 16, 23})
            img.FillRect(x, 3, 1, 26, t.dark);
        img.FillRect(6, 3, 2, 26, t.light);
    } else if (s == "pot") {
        img.FillPolygon({{7, 16}, {25, 16}, {22, 30}, {10, 30}}, t.mid);
        img.FillRect(6, 14, 20, 4, t.light);
        img.FillCircle(11, 9, 4, ParseColor("#e070b0")), img.FillCircle(20, 8, 4, ParseColor("#e8c83a"));
        img.ThickLine(11, 13, 13, 15, 1.5f, ParseColor("#4c8a3c")),
            img.ThickLine(20, 12, 19, 15, 1.5f, ParseColor("#4c8a3c"));
    } else if (s == "bed") {
        Post(img, 1, 12, 4, 19, wood), Post(img, 27, 18, 4, 13, wood);
        img.FillRect(5, 18, 22, 7, t.mid), img.FillRect(5, 18, 22, 2, t.light);
        img.FillRect(5, 14, 8, 5, ParseColor("#f4f4f4"));
        img.FillRect(5, 25, 22, 3, wood.mid);
    } else if (s == "painting") {
        img.FillRect(3, 5, 26, 22, ParseColor("#c09030"));
        img.FillRect(5, 7, 22, 18, ParseColor("#a0d0f0"));
        img.FillPolygon({{5, 25}, {13, 13}, {20, 25}}, ParseColor("#4c8a3c"));
        img.FillPolygon({{12, 25}, {21, 15}, {27, 25}}, ParseColor("#3c6a30"));
        img.FillCircle(22, 11, 2.5f, ParseColor("#f8e050"));
    } else if (s == "clock") {
        img.FillCircle(16, 16, 13, t.mid);
        img.FillCircle(16, 16, 10, ParseColor("#f4f0e0"));
        // Twelve marks, 30 degrees apart at radius 8, starting at three o'clock and running
        // clockwise because y grows downwards; k = 3 lands on (16, 24), the six. Rounding matters:
        // for k = 1 the x offset of 6.93 becomes 7, where a plain cast would give 6 and make the
        // ring uneven.
        for (int k = 0; k < 12; ++k)
            img.Set(16 + static_cast<int>(std::lround(std::cos(k * kPi / 6) * 8)),
                    16 + static_cast<int>(std::lround(std::sin(k * kPi / 6) * 8)), kInk);
        img.ThickLine(16, 16, 16, 9, 1.5f, kInk), img.ThickLine(16, 16, 21, 18, 1.5f, kInk);
    } else if (s == "mailbox") {
        Post(img, 14, 18, 4, 14, wood);
        img.FillRect(6, 8, 20, 11, t.mid), img.FillEllipse(16, 9, 10, 4, t.mid),
            img.FillRect(7, 8, 3, 9, t.light);
        img.FillRect(23, 3, 2, 8, ParseColor("#c83c3c")), img.FillRect(23, 3, 5, 3, ParseColor("#c83c3c"));
    } else if (s == "trashcan") {
        img.FillPolygon({{7, 8}, {25, 8}, {23, 30}, {9, 30}}, t.mid);
        img.FillRect(5, 5, 22, 4, t.light), img.FillRect(13, 2, 6, 3, t.dark);
        for (int x : {12, 16, 20})
            img.FillRect(x, 11, 1, 16, t.dark);
    } else if (s == "window") {
        img.FillRect(3, 3, 26, 26, wood.mid);
        // The glass has to replace the wood painted just before it. Blended over the wood, it
        // would show brown instead of whatever lies behind the window.
        img.FillRect(5, 5, 22, 22, WithAlpha(t.mid, 170));
        img.FillRect(15, 5, 2, 22, wood.mid), img.FillRect(5, 15, 22, 2, wood.mid);
        img.ThickLine(7, 12, 12, 7, 1.5f, WithAlpha(Rgba{255, 255, 255, 255}, 180));
    } else if (s == "curtain") {
        img.FillRect(1, 2, 30, 3, wood.mid);
        // x runs 2, 6, 10 and so on, so x % 8 alternates between 2 and 6 and the folds alternate
        // between the two tones, with a one-pixel gap between them.
        for (int x = 2; x < 30; x += 4)
            img.FillRect(x, 5, 3, 26, x % 8 < 4 ? t.mid : t.dark);
    } else if (s == "ladder") {
        Post(img, 6, 0, 4, 32, t), Post(img, 22, 0, 4, 32, t);
        for (int y = 3; y < 32; y += 7)
            img.FillRect(10, y, 12, 3, t.light);
    } else if (s == "rope" || s == "chain") {
        // Each pass covers 4 rows, and y % 8 is zero on every second one. Rope uses that to
        // alternate the tone of its slanted strands. Chain alternates a wide link seen from the
        // front with a narrow one seen from the side; the links are 5 rows tall at a spacing of 4,
        // so they overlap by one and look joined.
        for (int y = 0; y < 32; y += 4) {
            if (s == "rope")
                img.ThickLine(14, y, 18, y + 4.f, 3, y % 8 ? t.mid : t.dark);
            else
                img.FillEllipse(16, y + 2.f, y % 8 ? 1.5f : 3.f, 2.5f, t.mid),
                    img.FillEllipse(16, y + 2.f, y % 8 ? 0.5f : 1.5f, 1.2f, Rgba{});
        }
    } else if (s == "skull") {
        img.FillEllipse(16, 14, 10, 9, t.mid), img.FillRect(10, 18, 12, 8, t.mid);
        img.FillCircle(12, 15, 2.6f, kInk), img.FillCircle(20, 15, 2.6f, kInk);
        img.FillRect(15, 19, 2, 2, kInk);
        for (int x = 11; x < 22; x += 3)
            img.FillRect(x, 24, 1, 2, kInk);
    } else if (s == "bones") {
        img.ThickLine(6, 24, 26, 10, 3, t.mid), img.ThickLine(6, 10, 26, 24, 3, t.mid);
        // Only the first element names std::pair. It fixes the list's type, and the bare braces
        // after it convert to that type.
        for (const auto& e : {std::pair{6.f, 24.f}, {26.f, 10.f}, {6.f, 10.f}, {26.f, 24.f}})
            img.FillCircle(e.first, e.second, 2.8f, t.mid);
    } else if (s == "chest") {
        img.FillRect(3, 12, 26, 18, t.mid), img.FillEllipse(16, 12, 13, 6, t.mid);
        img.FillRect(3, 12, 26, 2, t.dark), img.FillRect(8, 6, 3, 24, ParseColor("#f0c030")),
            img.FillRect(21, 6, 3, 24, ParseColor("#f0c030"));
        img.FillRect(14, 13, 4, 5, ParseColor("#f0c030")), img.Set(15, 15, kInk);
    } else if (s == "anvil") {
        img.FillPolygon({{2, 8}, {26, 8}, {30, 12}, {22, 14}, {10, 14}}, t.mid);
        img.FillRect(12, 14, 9, 8, t.dark), img.FillRect(7, 22, 19, 8, t.mid),
            img.FillRect(4, 8, 20, 2, t.light);
    } else if (s == "cauldron") {
        img.FillEllipse(16, 19, 12, 10, t.mid), img.FillRect(4, 10, 24, 3, t.light);
        img.FillEllipse(16, 11, 10, 2, ParseColor("#70e040"));
        img.FillCircle(12, 7, 2, WithAlpha(ParseColor("#a0f080"), 200)),
            img.FillCircle(19, 4, 1.5f, WithAlpha(ParseColor("#a0f080"), 200));
    } else if (s == "piano") {
        img.FillRect(2, 6, 28, 24, t.mid), img.FillRect(2, 6, 28, 2, t.light);
        img.FillRect(4, 15, 24, 6, ParseColor("#f4f4f4"));
        // Each step draws a full-height line between white keys and a half-height one beside it,
        // which together look like a black key.
        for (int x = 5; x < 28; x += 3)
            img.FillRect(x, 15, 1, 6, kInk), img.FillRect(x + 1, 15, 1, 3, kInk);
    } else if (s == "tv") {
        img.FillRect(2, 5, 28, 20, t.mid), img.FillRect(5, 8, 22, 14, ParseColor("#70b0e0"));
        img.FillRect(7, 10, 6, 2, ParseColor("#e0f0ff"));
        img.ThickLine(10, 5, 6, 0, 1, t.dark), img.ThickLine(20, 5, 25, 0, 1, t.dark);
        img.FillRect(8, 25, 4, 5, t.dark), img.FillRect(20, 25, 4, 5, t.dark);
    } else if (s == "computer") {
        img.FillRect(4, 3, 24, 17, t.mid), img.FillRect(6, 5, 20, 13, ParseColor("#203050"));
        // The widths alternate between 6 and 11, as (k * 5) % 10 is 0 or 5, so the rows look like
        // lines of text and stay within the screen.
        for (int k = 0; k < 4; ++k)
            img.FillRect(8, 7 + k * 3, 6 + (k * 5) % 10, 1, ParseColor("#60f0a0"));
        img.FillRect(13, 20, 6, 4, t.dark), img.FillRect(4, 25, 24, 5, t.light);
    } else if (s == "globe") {
        img.FillCircle(16, 13, 10, t.mid);
        img.FillEllipse(12, 10, 4, 3, ParseColor("#4caa3c")),
            img.FillEllipse(20, 16, 4, 4, ParseColor("#4caa3c"));
        img.FillRect(15, 23, 3, 4, ParseColor("#c09030")), img.FillRect(10, 27, 13, 3, ParseColor("#c09030"));
    } else if (s == "trophy") {
        img.FillPolygon({{8, 3}, {24, 3}, {22, 14}, {16, 18}, {10, 14}}, t.mid);
        img.FillEllipse(7, 8, 3, 4, Rgba{}), img.ThickLine(6, 5, 8, 12, 2, t.mid),
            img.ThickLine(26, 5, 24, 12, 2, t.mid);
        img.FillRect(14, 18, 4, 6, t.mid), img.FillRect(9, 24, 14, 5, ParseColor("#6a4428"));
        img.FillRect(11, 5, 2, 8, t.shine);
    } else if (s == "snowman") {
        img.FillCircle(16, 23, 8, t.mid), img.FillCircle(16, 11, 6, t.mid);
        img.FillRect(13, 9, 2, 2, kInk), img.FillRect(18, 9, 2, 2, kInk);
        img.FillPolygon({{17, 12}, {23, 13}, {17, 14}}, ParseColor("#f07a2a"));
        img.FillRect(11, 3, 10, 2, kInk), img.FillRect(13, 0, 6, 4, kInk);
    } else if (s == "scarecrow") {
        Post(img, 14, 10, 4, 22, wood), Post(img, 3, 13, 26, 3, wood);
        img.FillRect(10, 13, 12, 9, ParseColor("#c83c3c"));
        img.FillCircle(16, 7, 5, ParseColor("#e0c070"));
        img.FillRect(8, 2, 16, 2, ParseColor("#8a6a30")), img.FillRect(11, 0, 10, 3, ParseColor("#8a6a30"));
    } else if (s == "sign") {
        Sign(img, t, v);
    } else if (s == "platform") {
        Platform(img, t, v);
    } else if (s == "door") {
        // The leaf is open only in the second frame of a two-frame door; with any other frame
        // count the door stays shut.
        Door(img, t, frame == 1 && frameCount == 2, false);
    } else if (s == "maindoor") {
        Door(img, t, false, true);
    } else if (s == "lavalamp") {
        img.FillPolygon({{11, 5}, {21, 5}, {24, 25}, {8, 25}}, WithAlpha(ParseColor("#603060"), 230));
        // The second blob sits at 28 - y, so the two swap heights: 18 and 10 in even frames, 10
        // and 18 in odd ones.
        const float y = frame % 2 ? 10 : 18;
        img.FillCircle(15, y, 3, t.mid), img.FillCircle(18, 28 - y, 2.5f, t.light);
        img.FillRect(10, 2, 12, 4, ParseColor("#c0c8d8")), img.FillRect(7, 25, 18, 6, ParseColor("#c0c8d8"));
    } else if (s == "portal") {
        img.FillEllipse(16, 16, 12, 15, ParseColor("#2a1a50"));
        // Four spiral arms start 90 degrees apart. Along an arm each dot turns 0.25 radians
        // further and moves 0.9 pixels outwards, up to a radius of 11.9, which stays inside the
        // dark ellipse once x is squeezed by 0.8. A frame turns everything by an eighth of pi, so
        // after four frames each arm has reached its neighbour's place and the loop closes without
        // a jump.
        for (int r = 0; r < 4; ++r) {
            const float a0 = frame * kPi / 8 + r * kPi / 2;
            for (int k = 0; k < 12; ++k) {
                const float a = a0 + k * 0.25f, rad = 2 + k * 0.9f;
                img.FillCircle(16 + std::cos(a) * rad * 0.8f, 16 + std::sin(a) * rad, 1.3f,
                               k % 3 ? t.mid : t.shine);
            }
        }
    } else if (s == "fountain") {
        img.FillRect(2, 24, 28, 7, ParseColor("#a0a0a8")), img.FillRect(2, 24, 28, 2, ParseColor("#c8c8d0"));
        img.FillRect(13, 10, 6, 14, ParseColor("#a0a0a8"));
        img.FillRect(4, 22, 24, 3, t.mid);
        // Odd frames lower the jet and the start of both side streams by 2 pixels. The two
        // droplets move in opposite directions, one up and one down, so that the spray does not
        // shift as a block.
        const float h = frame % 2 ? 2 : 0;
        img.FillPolygon({{14, 10}, {16, 1 + h}, {18, 10}}, WithAlpha(t.light, 220));
        img.ThickLine(16, 3 + h, 7, 21, 1.5f, WithAlpha(t.light, 200)),
            img.ThickLine(16, 3 + h, 25, 21, 1.5f, WithAlpha(t.light, 200));
        img.Set(9, 18 - static_cast<int>(h), t.shine), img.Set(23, 17 + static_cast<int>(h), t.shine);
    } else if (s == "flag" || s == "banner") {
        Post(img, 4, 2, 3, 30, TonesOf("#c0c8d8"));
        img.FillCircle(5.5f, 2, 2, ParseColor("#f0c030"));
        if (s == "banner") {
            img.FillPolygon({{7, 4}, {25, 4}, {25, 24}, {16, 19}, {7, 24}}, t.mid);
            img.FillRect(7, 4, 18, 2, t.light), img.FillCircle(16, 11, 3, ParseColor("#f0c030"));
        } else {
            // The cloth is drawn column by column along three quarters of a sine wave, 2 pixels
            // high. At x = 7 the wave is zero, so the cloth stays fixed to the pole at row 4.
            // Adding pi for each frame flips the wave: at x = 14 the top is at row 6 in frame 0
            // and row 2 in frame 1.
            for (int x = 7; x < 29; ++x) {
                const float wave = std::sin((x - 7) / 21.f * kPi * 1.5f + frame * kPi) * 2;
                const int y0 = 4 + static_cast<int>(std::lround(wave));
                img.FillRect(x, y0, 1, 14, (x / 4) % 2 ? t.mid : t.light);
                img.Set(x, y0, t.shine);
            }
        }
    } else if (s == "cushion") {
        img.FillEllipse(16, 21, 13, 8, t.mid), img.FillEllipse(14, 18, 8, 3, t.light);
        img.FillCircle(16, 21, 1.2f, t.dark);
        for (const auto& c : {std::pair{4, 15}, {28, 15}, {4, 27}, {28, 27}})
            img.FillCircle(c.first, c.second, 1.5f, t.dark);
    } else if (s == "bush") {
        img.FillCircle(9, 22, 7, t.mid), img.FillCircle(22, 22, 8, t.mid), img.FillCircle(15, 16, 8, t.mid);
        img.FillCircle(13, 13, 3, t.light), img.FillCircle(8, 19, 2, t.light);
    } else if (s == "grasstuft" || s == "fern") {
        // Fern blades all grow from (16, 31) and fan out, the middle one highest at row 8 and the
        // outer ones ending at row 17. Grass blades each have their own foot and lean away from
        // the middle, by 2.4 pixels at the ends, with tips cycling through rows 16, 20 and 24.
        for (int k = 0; k < 7; ++k) {
            const float x = 5 + k * 3.5f;
            if (s == "fern")
                img.ThickLine(16, 31, x, 8 + std::abs(k - 3) * 3.f, 2, k % 2 ? t.mid : t.light);
            else
                img.ThickLine(x, 31, x + (k - 3) * 0.8f, 16 + (k % 3) * 4.f, 2, k % 2 ? t.mid : t.light);
        }
    } else if (s == "flower") {
        // Values other than 0 and 1 become 2 here, whereas bigplant passes its variant on
        // unchanged.
        PaintPlant(img, t, v == 0 ? 0 : v == 1 ? 1 : 2);
    } else if (s == "vine") {
        for (int y = 0; y < 32; y += 2)
            img.FillRect(15 + static_cast<int>(std::lround(std::sin(y * 0.4f) * 3)), y, 3, 2, t.mid);
        // The step of 7 is odd, so y changes parity each time and the leaves alternate between x =
        // 21 and x = 11. Variant 1 keeps them all on the right, at x = 20.
        for (int y = 3; y < 32; y += 7)
            img.FillEllipse(v == 1 ? 20.f : 11.f + (y % 2) * 10, y + 1.f, 3, 2, t.light);
    } else if (s == "coral") {
        img.ThickLine(16, 31, 16, 12, 4, t.mid), img.ThickLine(16, 22, 8, 10, 3, t.mid),
            img.ThickLine(16, 20, 25, 8, 3, t.mid);
        img.ThickLine(8, 10, 6, 4, 2, t.light), img.ThickLine(25, 8, 27, 3, 2, t.light),
            img.ThickLine(16, 12, 17, 5, 2, t.light);
    } else if (s == "lilypad") {
        img.FillEllipse(16, 26, 13, 4, t.mid);
        // This wedge notches the edge of the leaf, so it has to follow the ellipse it cuts.
        img.FillPolygon({{16, 26}, {26, 22}, {28, 25}}, Rgba{});
        img.FillCircle(12, 23, 2.5f, ParseColor("#f0a0d0"));
    } else if (s == "tank") {
        img.FillRect(2, 5, 28, 24, WithAlpha(t.mid, 170));
        img.FillRect(2, 3, 28, 3, ParseColor("#3a3a44")), img.FillRect(2, 28, 28, 3, ParseColor("#3a3a44"));
        img.FillEllipse(13, 16, 5, 3, ParseColor("#f07a2a")),
            img.FillPolygon({{8, 16}, {5, 13}, {5, 19}}, ParseColor("#f07a2a"));
        img.ThickLine(22, 28, 22, 18, 2, ParseColor("#3c9a48"));
        img.Set(24, 10, ParseColor("#f4f4f4")), img.Set(25, 7, ParseColor("#f4f4f4"));
    } else if (s == "bigplant") {
        PaintPlant(img, t, v);
    } else {
        return false;
    }
    // Runs once the shapes are complete, so that it works on the finished silhouette, holes and
    // cuts included. Its tones come from a darkened item colour, even for props painted in fixed
    // colours.
    IconOutline(img, TonesOf(Shade(t.mid, 0.6f)));
    return true;
}

}  // namespace tessera::assetgen
