/*
 * Draws the cells of items whose style is "machine". PaintMachine turns other styles away before
 * touching the image, so the caller can hand the same cell to its next painter. It then lays down
 * the shared cabinet and picks a face by the first style argument, painting back to front so that
 * later shapes cover earlier ones. The quest, collector and seedstation faces depend on the frame
 * number; the others look the same in every frame.
 */
#include <algorithm>
#include <cmath>

#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

namespace {

const Rgba kInk = ParseColor("#2a2030");
const Rgba kScreen = ParseColor("#203048");

// Every machine is a bevelled cabinet in its own colour with a face that says what it does.
void Cabinet(Image& img, const Tones& t) {
    // BevelTile fills the whole tile, so it has to run first; the strip and the two small squares
    // near the bottom corners go on top.
    BevelTile(img, t);
    img.FillRect(2, 2, 28, 3, t.light);
    for (const auto& r : {std::pair{3, 27}, {27, 27}})
        img.FillRect(r.first, r.second, 2, 2, t.outline);
}

}  // namespace

bool PaintMachine(Image& img, const Art& art, int frame, int frameCount) {
    if (art.style != "machine") return false;
    const Tones t = TonesOf(art.color);
    const std::string kind = art.Arg(0);
    Cabinet(img, t);
    if (kind == "vending") {
        img.FillRect(4, 5, 16, 22, kScreen);
        // Nine goods in a 3 x 3 grid, each with its own hue: the offset runs from 0 to 8/9, and
        // row 1, column 2 gets 5/9.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                img.FillRect(6 + c * 5, 7 + r * 6, 3, 4, HueShift(ParseColor("#f04040"), (r * 3 + c) / 9.f));
        img.FillRect(22, 6, 6, 4, ParseColor("#60f0a0"));
        img.FillRect(23, 13, 4, 2, kInk), img.FillRect(22, 21, 6, 5, kInk);
        img.FillCircle(25, 18, 1.5f, ParseColor("#f0c030"));
    } else if (kind == "storage") {
        img.FillRect(4, 14, 24, 2, t.outline);
        img.FillRect(13, 11, 6, 7, ParseColor("#c0c8d8")), img.FillRect(15, 13, 2, 3, kInk);
        img.FillRect(3, 5, 26, 2, t.dark);
    } else if (kind == "smokehouse") {
        img.FillRect(6, 10, 20, 17, kInk);
        img.FillRect(8, 21, 16, 4, ParseColor("#f07020")), img.FillRect(10, 22, 12, 2, ParseColor("#f8e050"));
        for (int k = 0; k < 3; ++k)
            img.FillEllipse(11.f + k * 5, 15, 2, 3, ParseColor("#c08060"));
        img.FillRect(22, 0, 5, 6, t.dark);
    } else if (kind == "quest") {
        // Odd frames are lit, even ones dark; the panel and the mark on it switch together.
        const bool lit = frame % 2 == 1;
        img.FillRect(5, 5, 22, 22, lit ? ParseColor("#fff4b0") : t.dark);
        img.FillRect(13, 8, 6, 11, kInk), img.FillRect(13, 21, 6, 4, kInk);
        img.FillRect(14, 9, 4, 9, lit ? ParseColor("#f0a020") : t.shine),
            img.FillRect(14, 22, 4, 2, lit ? ParseColor("#f0a020") : t.shine);
    } else if (kind == "display") {
        img.FillRect(4, 4, 24, 24, WithAlpha(ParseColor("#e0f4ff"), 140));
        img.FillRect(4, 24, 24, 4, t.dark);
        img.ThickLine(7, 12, 12, 7, 1.5f, WithAlpha(Rgba{255, 255, 255, 255}, 200));
    } else if (kind == "donation") {
        img.FillRect(8, 7, 16, 3, kInk);
        img.FillPolygon({{16, 25}, {9, 17}, {12, 13}, {16, 16}, {20, 13}, {23, 17}}, ParseColor("#e0304c"));
        img.FillCircle(12.5f, 16, 3, ParseColor("#e0304c")),
            img.FillCircle(19.5f, 16, 3, ParseColor("#e0304c"));
        img.Set(12, 15, ParseColor("#ffb0c0"));
    } else if (kind == "collector") {
        // The intake spins through four frames.
        img.FillCircle(16, 16, 10, kInk);
        // The factors of 2 cancel, leaving frame * pi / frameCount: 45 degrees a step with four
        // frames. A whole cycle is half a turn, and since the four arms stand 90 degrees apart the
        // loop closes without a jump. The max keeps a frameCount of 0 from dividing by zero.
        const float a = frame * 3.14159f / (2.f * std::max(frameCount, 1)) * 2;
        for (int k = 0; k < 4; ++k) {
            const float b = a + k * 1.5708f;
            img.ThickLine(16, 16, 16 + std::cos(b) * 8, 16 + std::sin(b) * 8, 2.5f, t.shine);
        }
        img.FillCircle(16, 16, 3, t.light);
    } else if (kind == "seedstation") {
        // Seven frames: a seed in a glass dome sprouts, grows two leaves and buds.
        const int f = frame % 7;
        const Rgba leaf = ParseColor("#4caa3c"), leafLight = ParseColor("#8ee070");
        // The glow follows f % 3, with a blend of 0.12, 0.18 or 0.24, in step with the lamps on
        // the base.
        const Rgba dome = Mix(kScreen, ParseColor("#80ff90"), 0.12f + 0.06f * (f % 3));
        img.FillEllipse(16, 14, 11, 10, dome), img.FillRect(5, 14, 22, 8, dome);
        img.Line(8, 10, 11, 6, WithAlpha(Rgba{255, 255, 255, 255}, 210));
        img.FillRect(6, 19, 20, 3, ParseColor("#6a4428")), img.FillRect(6, 19, 20, 1, ParseColor("#8a5a34"));
        if (f < 2) {
            img.FillEllipse(16, 18, 2.5f, 2, ParseColor("#d8b070"));
        } else {
            // The stem is 4, 6, 8 and then 10 pixels high in frames 2 to 5 and stays at 10 in
            // frame 6. Its top is at 19 - h, and the leaves and the bud are placed from there so
            // that they rise with it.
            const int h = std::min(f, 5) * 2;
            img.FillRect(15, 19 - h, 2, h, leaf);
            if (f >= 4) img.FillEllipse(12.5f, 19.f - h + 3, 3, 1.6f, leafLight);
            if (f >= 5) img.FillEllipse(19.5f, 19.f - h + 2, 3, 1.6f, leafLight);
            if (f == 6) img.FillCircle(16, 19.f - h, 2, ParseColor("#f0c030"));
        }
        img.FillRect(3, 22, 26, 6, t.dark);
        img.FillRect(12, 24, 8, 2, kInk);
        // Lamps light from the left: f = 4 gives f % 3 = 1, so the first two are green.
        for (int k = 0; k < 3; ++k)
            img.FillRect(5 + k * 2, 24, 1, 2, k <= f % 3 ? ParseColor("#80ff90") : t.light);
        img.FillRect(23, 24, 3, 2, ParseColor("#f0c030"));
    } else if (kind == "trader") {
        img.FillRect(3, 3, 26, 6, ParseColor("#c83c3c"));
        for (int x = 3; x < 29; x += 6)
            img.FillRect(x, 3, 3, 6, ParseColor("#f4f4f4"));
        img.FillCircle(16, 15, 5, ParseColor("#f0c090"));
        img.FillRect(11, 9, 10, 3, ParseColor("#5a3a20"));
        img.FillRect(14, 14, 1, 2, kInk), img.FillRect(18, 14, 1, 2, kInk);
        img.FillRect(4, 21, 24, 7, ParseColor("#8a5a34")), img.FillRect(4, 21, 24, 1, ParseColor("#c09060"));
        img.FillCircle(9, 20, 2, ParseColor("#f0c030")), img.FillCircle(23, 20, 2, ParseColor("#a050e0"));
    } else if (kind == "crafting") {
        // A workbench: a gridded top to lay the parts on, a hammer and a saw hanging on the front.
        const Tones top = TonesOf(Mix(t.mid, Rgba{255, 255, 255, 255}, 0.15f));
        img.FillRect(1, 1, 30, 10, top.mid);
        img.FillRect(1, 1, 30, 1, top.light);
        // Grid lines fall at x = 11 and 21 and at y = 4 and 7, which splits the top into 3 x 3
        // fields.
        for (int k = 1; k < 3; ++k)
            img.FillRect(1 + k * 10, 2, 1, 8, top.dark), img.FillRect(2, 1 + k * 3, 28, 1, top.dark);
        img.FillRect(1, 11, 30, 2, t.outline);
        // hammer
        img.FillRect(8, 15, 2, 11, ParseColor("#5a3a20"));
        img.FillRect(5, 14, 8, 4, ParseColor("#a0a8b8")), img.FillRect(5, 14, 8, 1, ParseColor("#e0e8f0"));
        // saw
        img.FillPolygon({{18, 16}, {27, 16}, {27, 26}, {18, 20}}, ParseColor("#c0c8d8"));
        for (int y = 17; y < 26; y += 2)
            img.Set(27, y, ParseColor("#6a6a74"));
        img.FillRect(16, 14, 4, 5, ParseColor("#c83c3c"));
        img.FillRect(3, 27, 26, 2, t.dark);
    } else if (kind == "lurebox") {
        img.FillRect(4, 9, 24, 16, ParseColor("#f4f0e0"));
        img.FillEllipse(16, 17, 6, 4, ParseColor("#e04040")), img.FillCircle(19, 16, 1, kInk);
        img.Line(16, 9, 16, 13, kInk);
        img.FillRect(12, 3, 8, 4, t.dark);
    } else {
        // An unknown kind gets a plain screen and still counts as drawn, so PaintCell does not
        // replace the cabinet with the generic picture.
        img.FillRect(6, 6, 20, 20, kScreen);
    }
    return true;
}

}  // namespace tessera::assetgen
