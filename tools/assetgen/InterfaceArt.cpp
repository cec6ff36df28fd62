/*
 * Paints the interface pictures: boxes, the title, markers, touch controls, small text icons and
 * role badges. Each function builds a fresh image, draws from back to front and returns it, so
 * they can be called in any order. Panels, buttons, slots, the bubble and the title tiles share
 * one box routine, while text icons and badges finish with a dark outline.
 */
#include "InterfaceArt.h"

#include <cmath>

#include "PaintKit.h"
#include "PixelFont.h"

namespace tessera::assetgen {

namespace {

const Rgba kInk = ParseColor("#1e1828");

// A rounded box with a one-pixel outline, a lit top rim and a shaded bottom rim.
void RoundBox(Image& img, int x, int y, int w, int h, const Tones& t) {
    // Two overlapping rectangles, each one pixel short in one direction, leave the four corner
    // pixels clear, and that is the rounding. With h 16 the light rim is row 1, the dark rim rows
    // 13 and 14, and the outline row 15. A box 4 pixels wide or less gets no rims, as their width
    // is then zero or negative.
    img.FillRect(x + 1, y, w - 2, h, t.outline);
    img.FillRect(x, y + 1, w, h - 2, t.outline);
    img.FillRect(x + 1, y + 1, w - 2, h - 2, t.mid);
    img.FillRect(x + 2, y + 1, w - 4, 1, t.light);
    img.FillRect(x + 2, y + h - 3, w - 4, 2, t.dark);
}

}  // namespace

Image PaintPanel(bool light) {
    Image img(24, 24);
    RoundBox(img, 0, 0, 24, 24, TonesOf(light ? "#d8d0e8" : "#4a4266"));
    return img;
}

// Only look 1 gives the red button; every other value gives the green one.
Image PaintButton(int look) {
    Image img(48, 16);
    RoundBox(img, 0, 0, 48, 16, TonesOf(look == 1 ? "#d04848" : "#48a860"));
    return img;
}

Image PaintSlot() {
    Image img(32, 32);
    RoundBox(img, 0, 0, 32, 32, TonesOf("#6a6290"));
    // Covers the inside from 3 to 28 across and 3 to 27 down, which leaves the lit rim in row 1
    // and the dark rim in rows 29 and 30 visible as a frame.
    img.FillRect(3, 3, 26, 25, ParseColor("#3a3456"));
    return img;
}

Image PaintBubble() {
    Image img(24, 24);
    // The box is 20 rows high in a 24-row picture; the last four rows are left for the tail.
    RoundBox(img, 0, 0, 24, 20, TonesOf("#f4f4f8"));
    // The tail sits in the bottom-left corner, which nine-slicing never stretches.
    img.FillPolygon({{1, 18}, {6, 18}, {1.5f, 24}}, ParseColor("#f4f4f8"));
    return img;
}

Image PaintTradeMask() {
    Image img(32, 32);
    // The union of the three rectangles is the full square minus three pixels at each corner: at
    // the top left (0, 0), (1, 0) and (0, 1) stay clear. The third rectangle is what fills (1, 1).
    img.FillRect(2, 0, 28, 32, Rgba{255, 255, 255, 255});
    img.FillRect(0, 2, 32, 28, Rgba{255, 255, 255, 255});
    img.FillRect(1, 1, 30, 30, Rgba{255, 255, 255, 255});
    return img;
}

namespace {

// The title's letters drawn 5 x 5 on their 7 x 7 tiles, one row a byte (the
// low five bits, left to right): the small text font's 3 x 5 letters are too
// cramped at this size for curves like the S.
const uint8_t* LogoLetter(char c) {
    static const uint8_t kT[5] = {0b11111, 0b00100, 0b00100, 0b00100, 0b00100};
    static const uint8_t kE[5] = {0b11111, 0b10000, 0b11110, 0b10000, 0b11111};
    static const uint8_t kS[5] = {0b01111, 0b10000, 0b01110, 0b00001, 0b11110};
    static const uint8_t kR[5] = {0b11110, 0b10001, 0b11110, 0b10010, 0b10001};
    static const uint8_t kA[5] = {0b01110, 0b10001, 0b11111, 0b10001, 0b10001};
    // Any letter without a table of its own comes out as A, so a change to the title needs new
    // tables and cases here.
    switch (c) {
        case 'T':
            return kT;
        case 'E':
            return kE;
        case 'S':
            return kS;
        case 'R':
            return kR;
        default:
            return kA;
    }
}

}  // namespace

Image PaintLogo(int scale) {
    // Each letter on its own coloured tile, like blocks in a row.
    const std::string word = "TESSERA";
    const int tile = 7 * scale, gap = scale;
    // Leaves a gap on both sides and between the tiles. The extra scale in the height makes room
    // for every second tile, which sits that much lower. At scale 2 the picture is 114 by 20.
    Image img(static_cast<int>(word.size()) * (tile + gap) + gap, tile + 2 * gap + scale);
    for (size_t i = 0; i < word.size(); ++i) {
        // Spreads the tiles evenly round the colour wheel, one seventh of a turn apart. The 7 is
        // the length of the word and has to change with it.
        const Tones t = TonesOf(HueShift(ParseColor("#e05050"), i / 7.f));
        const int x = gap + static_cast<int>(i) * (tile + gap), y = gap + (i % 2 ? scale : 0);
        RoundBox(img, x, y, tile, tile, t);
        const uint8_t* rows = LogoLetter(word[i]);
        // Bit 4 is the leftmost column. Letters fill cells 1 to 5 of the 7 by 7 tile, which leaves
        // a margin of one cell all round.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                if (rows[r] & (0b10000 >> c))
                    img.FillRect(x + (1 + c) * scale, y + (1 + r) * scale, scale, scale,
                                 Rgba{255, 255, 255, 255});
    }
    return img;
}

Image PaintPutMarker() {
    Image img(32, 32);
    const Rgba c{255, 255, 255, 150};
    // Draws an L of six pixels along each side of every corner. Both arms hit the corner pixel
    // when k is 0, and Set keeps its alpha at 150 there, where blending twice would make it
    // denser.
    for (int k = 0; k < 6; ++k) {
        img.Set(2 + k, 2, c), img.Set(2, 2 + k, c), img.Set(29 - k, 2, c), img.Set(29, 2 + k, c);
        img.Set(2 + k, 29, c), img.Set(2, 29 - k, c), img.Set(29 - k, 29, c), img.Set(29, 29 - k, c);
    }
    img.BlendRect(4, 4, 24, 24, Rgba{255, 255, 255, 30});
    return img;
}

Image PaintWrenchMarker() {
    Image img(32, 32);
    img.FillCircle(16, 16, 15, Rgba{255, 240, 140, 200});
    // Leaves a ring three pixels wide of the larger disc visible.
    img.FillCircle(16, 16, 12, Rgba{60, 50, 90, 220});
    img.ThickLine(10, 22, 19, 13, 3.5f, ParseColor("#d0d8e8"));
    img.FillCircle(20, 12, 4.5f, ParseColor("#d0d8e8"));
    // The notch is painted in the inner disc's colour, at full alpha so that none of the head
    // shows through.
    img.FillPolygon({{19, 6}, {24, 9}, {22, 12}, {18, 10}}, Rgba{60, 50, 90, 255});
    return img;
}

Image PaintControl(const std::string& which) {
    Image img(32, 32);
    img.FillCircle(16, 16, 15, Rgba{30, 26, 46, 170});
    img.FillCircle(16, 16, 13, Rgba{255, 255, 255, 60});
    const Rgba w{255, 255, 255, 230};
    if (which == "left")
        img.FillPolygon({{9, 16}, {20, 8}, {20, 24}}, w);
    else if (which == "right")
        img.FillPolygon({{23, 16}, {12, 8}, {12, 24}}, w);
    else if (which == "jump")
        img.FillPolygon({{16, 7}, {25, 19}, {7, 19}}, w), img.FillRect(12, 19, 8, 6, w);
    else {
        // Any name other than the three above gets this shape. The four bars start at columns 9,
        // 13, 17 and 21 with one-pixel gaps, and share row 12 with the block; FillRect overwrites,
        // so that row does not turn denser.
        img.FillRect(9, 12, 14, 11, w);
        for (int k = 0; k < 4; ++k)
            img.FillRect(9 + k * 4, 9, 3, 4, w);
    }
    return img;
}

// The order follows the cases in PaintTextIcon, so that entry n names the picture drawn for index
// n. Insert or move entries in both places together.
std::vector<std::string> DefaultSpriteSetNames() {
    return {"Images/UI/coin",  "Images/UI/star", "Images/UI/check", "Images/UI/gem",  "Images/UI/key",
            "Images/UI/heart", "Images/UI/info", "Images/UI/clock", "Images/UI/cross"};
}

Image PaintTextIcon(int index) {
    Image img(16, 16);
    // Indexes outside 0 to 7 give the cross.
    switch (index) {
        case 0: {  // the premium coin: gold rim, an embossed gem in the middle
            const Tones t = TonesOf("#f0b828");
            img.FillCircle(8, 8, 7.5f, t.dark);
            img.FillCircle(7.5f, 7.5f, 6.5f, t.mid);
            img.FillCircle(7.5f, 7.5f, 4.5f, t.light);
            img.FillPolygon({{7.5f, 3.5f}, {11, 7.5f}, {7.5f, 11.5f}, {4, 7.5f}}, t.dark);
            img.FillPolygon({{7.5f, 4.5f}, {9.5f, 7}, {7.5f, 7}}, t.shine);
            break;
        }
        case 1: {  // level star
            std::vector<std::pair<float, float>> pts;
            // Ten corners a tenth of a turn apart, alternating between radius 7.5 and 3. The start
            // angle is a quarter turn back, which points up because y grows downwards, so the
            // first tip is at (8, 1).
            for (int k = 0; k < 10; ++k) {
                const float a = -1.5708f + k * 0.6283f, r = k % 2 ? 3.f : 7.5f;
                pts.push_back({8 + std::cos(a) * r, 8.5f + std::sin(a) * r});
            }
            img.FillPolygon(pts, ParseColor("#f8d040"));
            img.Set(7, 5, ParseColor("#fff8c0"));
            break;
        }
        case 2:  // yes
            img.FillCircle(8, 8, 7, ParseColor("#48a860"));
            img.ThickLine(4, 8, 7, 11, 2, Rgba{255, 255, 255, 255}),
                img.ThickLine(7, 11, 12, 5, 2, Rgba{255, 255, 255, 255});
            break;
        case 3:
            img.FillPolygon({{8, 1}, {14, 6}, {8, 15}, {2, 6}}, ParseColor("#40d0f0")),
                img.FillPolygon({{8, 1}, {14, 6}, {8, 6}}, ParseColor("#a0f0ff"));
            break;
        case 4:
            img.FillCircle(5, 6, 4, ParseColor("#f0c030")), img.FillCircle(5, 6, 1.5f, Rgba{}),
                img.ThickLine(8, 8, 14, 14, 2, ParseColor("#f0c030"));
            break;
        case 5:
            img.FillCircle(5, 6, 3.5f, ParseColor("#e0304c")),
                img.FillCircle(11, 6, 3.5f, ParseColor("#e0304c"));
            img.FillPolygon({{1.8f, 7}, {14.2f, 7}, {8, 14}}, ParseColor("#e0304c"));
            break;
        case 6:  // item info
            img.FillCircle(8, 8, 7, ParseColor("#4878d0"));
            img.FillRect(7, 7, 2, 6, Rgba{255, 255, 255, 255}),
                img.FillRect(7, 3, 2, 2, Rgba{255, 255, 255, 255});
            break;
        case 7:
            img.FillCircle(8, 8, 7, ParseColor("#e8e0d0")), img.ThickLine(8, 8, 8, 3, 1.5f, kInk),
                img.ThickLine(8, 8, 11, 10, 1.5f, kInk);
            break;
        default:  // no
            img.FillCircle(8, 8, 7, ParseColor("#d04848"));
            img.ThickLine(5, 5, 11, 11, 2, Rgba{255, 255, 255, 255}),
                img.ThickLine(11, 5, 5, 11, 2, Rgba{255, 255, 255, 255});
            break;
    }
    // The border goes only onto clear pixels, so shapes need a free pixel around them. A disc of
    // radius 7 covers columns 1 to 14 and leaves 0 and 15 for it.
    img.Outline(kInk);
    return img;
}

Image PaintRoleBadge(int role) {
    // Both tables are indexed by role, so a new role needs an entry in each; an entry left out
    // would be a null pointer. The role must not be negative, since the remainder would be
    // negative too.
    static const char* colors[kRoleCount] = {"#5ab040", "#4878d0", "#e060a0", "#e04040", "#a0a8c0",
                                             "#f0c030", "#9050e0", "#30c0c0", "#9050e0"};
    static const char* letters[kRoleCount] = {"B", "P", "S", "C", "M", "A", "Z", "D", "Z"};
    Image img(16, 16);
    const Tones t = TonesOf(colors[role % kRoleCount]);
    // Shield shape for staff roles, round badge for the others.
    if (role >= 4)
        img.FillPolygon({{1, 1}, {15, 1}, {15, 8}, {8, 15}, {1, 8}}, t.mid);
    else
        img.FillCircle(8, 8, 7.5f, t.mid);
    img.FillRect(3, 2, 6, 1, t.shine);
    DrawText(img, 7, 4, letters[role % kRoleCount], Rgba{255, 255, 255, 255});
    // Comes after the letter without harming it, as the outline never paints over pixels that are
    // already filled.
    img.Outline(kInk);
    return img;
}

}  // namespace tessera::assetgen
