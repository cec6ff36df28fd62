/*
 * Paints hats, hair, glasses, masks and neckwear pixel by pixel onto the frame held in a
 * CostumeContext. Positions are fixed columns combined with rows counted from the head's top, so a
 * piece follows the head from frame to frame; some neckwear follows the body's lift instead.
 * Smaller rows are higher up, and the face looks towards larger columns. Shapes are layered, with
 * later calls covering earlier ones, so the order of calls within a piece is part of the drawing.
 * Filling with an empty Rgba clears pixels again.
 */
#include <cmath>

#include "CostumeParts.h"

namespace tessera::assetgen {

// The style word is tried first, and the number c.v counts only when no word matches. An unknown
// word therefore ends up as ordinary hair, and an unknown number as the default cut.
void PaintHair(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const int y = c.top;
    // Shared cap of hair: crown, a short front lock and a back part whose length is the argument.
    // It starts at y + 2, so base(12) reaches down to y + 13.
    auto base = [&](int down) {
        img.FillRect(9, y - 2, 14, 4, t.mid);
        img.FillRect(10, y - 3, 11, 1, t.mid);
        img.FillRect(9, y + 2, 4, down, t.mid);
        img.FillRect(19, y + 2, 3, 2, t.mid);
        img.FillRect(11, y - 2, 8, 1, t.light);
    };
    const std::string& n = c.name;
    if (n == "tophat") {
        img.FillRect(8, y - 1, 16, 2, t.mid);
        img.FillRect(11, y - 9, 10, 8, t.mid);
        img.FillRect(11, y - 3, 10, 2, ParseColor("#c83c3c"));
        // The highlight covers y - 9 to y - 4 and so ends right above the red band, which starts
        // at y - 3.
        img.FillRect(12, y - 9, 2, 6, t.light);
    } else if (n == "cowboy") {
        img.FillRect(6, y, 20, 2, t.mid);
        // Single pixels one row above the brim make its ends curl upwards.
        img.FillRect(5, y - 1, 2, 1, t.mid), img.FillRect(25, y - 1, 2, 1, t.mid);
        img.FillRect(11, y - 5, 10, 5, t.mid);
        img.FillRect(11, y - 2, 10, 1, t.dark);
        img.FillRect(15, y - 5, 2, 2, t.dark);
    } else if (n == "cap") {
        img.FillRect(9, y - 3, 13, 5, t.mid);
        img.FillRect(20, y + 1, 6, 2, t.dark);
        img.FillRect(11, y - 3, 6, 1, t.light);
        img.FillRect(14, y - 4, 2, 1, t.light);
    } else if (n == "wizard") {
        img.FillRect(7, y, 18, 2, t.mid);
        img.FillPolygon({{10, y + 0.f}, {22, y + 0.f}, {14, y - 12.f}}, t.mid);
        img.Set(15, y - 5, ParseColor("#f0e060")), img.Set(17, y - 2, ParseColor("#f0e060"));
    } else if (n == "beanie") {
        img.FillEllipse(15.5f, y + 0.5f, 7, 5, t.mid);
        img.FillRect(9, y + 1, 14, 2, t.dark);
        img.FillCircle(15.5f, y - 5, 2, t.light);
    } else if (n == "party") {
        img.FillPolygon({{11, y + 0.f}, {20, y + 0.f}, {15.5f, y - 11.f}}, t.mid);
        img.FillRect(12, y - 4, 7, 1, ParseColor("#f0e060"));
        img.FillCircle(15.5f, y - 11, 1.6f, ParseColor("#f0e060"));
    } else if (n == "viking" || n == "knight") {
        // Both helmets start from the same dome and rim line and differ only in what follows.
        img.FillEllipse(15.5f, y + 2, 7, 6, t.mid);
        img.FillRect(9, y + 2, 14, 1, t.dark);
        if (n == "viking") {
            const Tones horn = TonesOf("#f0e8d0");
            img.FillPolygon({{9, y + 1.f}, {5, y - 5.f}, {7, y + 2.f}}, horn.mid);
            img.FillPolygon({{22, y + 1.f}, {26, y - 5.f}, {24, y + 2.f}}, horn.mid);
        } else {
            // The knight's face plate starts on the rim's row and paints over it, so the dark rim
            // shows only on the viking helmet. The slit has to come after the plate.
            img.FillRect(9, y + 2, 14, 8, t.mid);
            img.FillRect(17, y + 5, 6, 1, kCostumeInk);  // visor slit
            img.FillRect(14, y - 6, 2, 3, ParseColor("#c83c3c"));
        }
        // Drawn last so that the gleam lies on top of either helmet.
        img.FillRect(11, y - 2, 4, 2, t.shine);
    } else if (n == "pirate") {
        img.FillPolygon({{7, y + 1.f}, {25, y + 1.f}, {21, y - 5.f}, {11, y - 5.f}}, t.mid);
        img.FillCircle(16, y - 2, 1.5f, ParseColor("#f4f4f4"));
    } else if (n == "chef") {
        img.FillRect(10, y - 1, 12, 3, t.dark);
        img.FillEllipse(15.5f, y - 5, 7, 5, t.mid);
    } else if (n == "santa") {
        // The trim goes down first and the cap over it; the cap's tip leans back to column 7,
        // where the bobble is centred.
        img.FillRect(9, y - 1, 14, 3, ParseColor("#f4f4f4"));
        img.FillPolygon({{10, y - 1.f}, {22, y - 1.f}, {7, y - 7.f}}, t.mid);
        img.FillCircle(7, y - 7, 2, ParseColor("#f4f4f4"));
    } else if (n == "halo") {
        // A ring floating over the head: a filled ellipse with its middle cut out again.
        img.FillEllipse(15.5f, y - 4, 7, 2, t.mid);
        // The loop spans the whole ring, but the test on pixel centres uses smaller radii, 4.5 by
        // 0.9. In row y - 4, dy is 0.5 / 0.9, about 0.56, which leaves columns 12 to 18 inside;
        // row y - 5 gives the same, and the rows beyond fail. The hole is thus two rows high and
        // the rim stays closed.
        for (int yy = y - 6; yy <= y - 2; ++yy)
            for (int xx = 8; xx < 24; ++xx) {
                const float dx = (xx + 0.5f - 15.5f) / 4.5f, dy = (yy + 0.5f - (y - 4)) / 0.9f;
                if (dx * dx + dy * dy <= 1) img.Set(xx, yy, Rgba{});
            }
    } else if (n == "crown" || n == "crown2") {
        // Four points stand on the band, 3.7 columns apart: the second runs from 13.7 to 17.3 with
        // its tip at 15.5.
        img.FillRect(10, y - 2, 12, 3, t.mid);
        for (int k = 0; k < 4; ++k)
            img.FillPolygon(
                {{10.f + k * 3.7f, y - 2.f}, {11.8f + k * 3.7f, y - 7.f}, {13.6f + k * 3.7f, y - 2.f}},
                t.mid);
        img.Set(13, y - 1, ParseColor("#e0304c")), img.Set(18, y - 1, ParseColor("#3c70e8"));
        if (n == "crown2") img.FillCircle(15.5f, y - 4, 1.5f, ParseColor("#a0f0ff"));
        // The shine comes after the points so that it covers their feet and joins them to the
        // band.
        img.FillRect(10, y - 2, 12, 1, t.shine);
    } else if (n == "apple") {
        img.FillEllipse(15.5f, y + 5, 8, 8, t.mid);
        img.FillEllipse(12, y + 2, 2.5f, 2, t.shine);
        img.FillRect(15, y - 5, 2, 3, ParseColor("#6a4428"));
        img.FillEllipse(19, y - 4, 3, 1.5f, ParseColor("#4caa3c"));
        img.FillRect(18, y + 4, 2, 2, kCostumeInk);
    } else if (n == "frog") {
        img.FillEllipse(15.5f, y + 3, 8, 6, t.mid);
        img.FillRect(9, y + 4, 14, 6, t.mid);
        // Clearing must follow the hood, which would otherwise fill the opening again. It wipes
        // everything in the rectangle, down to y + 11, whatever was drawn there before.
        img.FillRect(15, y + 4, 8, 8, Rgba{});  // face opening
        // Each eye is three layers, bump, white and pupil, and needs this order because each one
        // is smaller than the one beneath.
        img.FillCircle(12, y - 2, 3, t.mid), img.FillCircle(19, y - 2, 3, t.mid);
        img.FillCircle(12, y - 2, 1.5f, ParseColor("#f4f4f4")),
            img.FillCircle(19, y - 2, 1.5f, ParseColor("#f4f4f4"));
        img.Set(12, y - 2, kCostumeInk), img.Set(19, y - 2, kCostumeInk);
    } else if (n == "horse") {
        img.FillRect(9, y - 1, 12, 13, t.mid);
        img.FillRect(17, y + 5, 9, 7, t.mid);
        img.FillRect(24, y + 8, 2, 2, kCostumeInk);
        img.FillRect(17, y + 2, 2, 2, kCostumeInk);
        // Painted over the back edge of the head, whose first column is 9, so the mane overlaps it
        // by two columns.
        img.FillRect(7, y - 2, 4, 12, t.dark);  // mane
        img.FillPolygon({{11, y - 1.f}, {13, y - 5.f}, {15, y - 1.f}}, t.mid);
    } else {
        switch (c.v) {
            case 1:
                base(12);
                // The dark strand ends at y + 13, the same row as base(12); change both lengths
                // together.
                img.FillRect(8, y + 4, 2, 10, t.dark);
                break;
            case 2:
                base(5);
                for (int k = 0; k < 4; ++k)
                    img.FillPolygon(
                        {{9.f + k * 3.5f, y - 2.f}, {10.f + k * 3.5f, y - 7.f}, {13.f + k * 3.5f, y - 2.f}},
                        t.mid);
                break;
            case 3:
                base(6);
                img.FillEllipse(7, y + 6, 2.5f, 4, t.mid);
                img.FillRect(8, y + 2, 2, 2, t.dark);
                break;
            case 4:
                // No base here: the large ellipse is the whole head of hair, with one lock down
                // the back.
                img.FillEllipse(15.5f, y + 1, 9, 5.5f, t.mid);
                img.FillRect(9, y + 2, 3, 6, t.mid);
                break;
            case 5:
                base(8);
                // Lengthens the front lock from base, which is two rows, to six.
                img.FillRect(20, y + 2, 2, 6, t.mid);
                break;
            case 6:
            case 7: {
                base(6);
                // Styles 6 and 7 share their shape and differ only in the colour of the tips.
                const Tones tip = TonesOf(c.v == 6 ? "#f8e050" : "#d080ff");
                for (int k = 0; k < 5; ++k) {
                    const float x = 8.f + k * 3.2f;
                    // Odd spikes are two rows shorter, with tips at y - 6 instead of y - 8. The
                    // coloured pixel moves by the same amount and so stays two rows below each
                    // tip; its column is cut to a whole number, 12.7 becoming 12.
                    img.FillPolygon({{x, y - 1.f}, {x + 1.5f, y - 8.f + (k % 2) * 2}, {x + 3.5f, y - 1.f}},
                                    t.mid);
                    img.Set(static_cast<int>(x + 1.5f), y - 6 + (k % 2) * 2, tip.mid);
                }
                break;
            }
            case 8:
                img.FillRect(13, y - 6, 5, 7, t.mid);
                img.FillRect(14, y - 6, 2, 6, t.light);
                break;
            case 9:
                base(4);
                img.FillCircle(8, y + 5, 3, t.mid);
                img.FillCircle(23, y + 5, 3, t.mid);
                break;
            case 10:
                img.FillRect(10, y - 1, 12, 2, t.mid);
                img.FillRect(10, y + 1, 2, 4, t.mid);
                break;
            case 11:
                // The circles are 3 columns apart but 5 wide, so they merge into one curly mass.
                for (int k = 0; k < 5; ++k)
                    img.FillCircle(10.f + k * 3, y - 1.f, 2.5f, t.mid);
                img.FillRect(9, y, 4, 7, t.mid);
                break;
            default:
                base(6);
                break;
        }
    }
}

// Picks eyewear or face detail by number, with glasses for any number not listed. Unlike
// PaintFaceTwo, it adds no outline itself.
void PaintFace(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const int y = c.top;
    switch (c.v) {
        case 1:
            img.FillRect(16, y + 4, 6, 5, t.mid);
            // Clears the inside of the 6 by 5 block, leaving a frame one pixel thick.
            img.FillRect(17, y + 5, 4, 3, Rgba{});
            img.FillRect(11, y + 5, 5, 1, t.mid);
            break;
        case 2:
            img.FillRect(17, y + 4, 4, 4, t.mid);
            img.Line(10, y + 2, 22, y + 5, t.mid);
            break;
        case 3:
            img.FillCircle(19, y + 6.5f, 2.6f, t.mid);
            // The lens goes on after the solid disc, whose uncovered edge remains as the rim.
            img.FillCircle(19, y + 6.5f, 1.5f, WithAlpha(ParseColor("#c0f0ff"), 150));
            img.Line(19, y + 9, 17, y + 13, t.dark);
            break;
        case 4:
            img.FillCircle(22, y + 7.5f, 2, t.mid);
            img.Set(21, y + 6, t.shine);
            break;
        case 5:
            img.FillRect(9, y + 4, 14, 2, ParseColor("#3a3a44"));
            img.FillRect(15, y + 3, 8, 5, t.mid);
            img.FillRect(16, y + 4, 3, 1, t.shine);
            break;
        case 6:
            // Two circles and a triangle pointing down overlap to form a heart.
            img.FillCircle(18.5f, y + 6, 2.3f, t.mid);
            img.FillCircle(21, y + 6, 2.3f, t.mid);
            img.FillPolygon({{16.5f, y + 6.5f}, {23, y + 6.5f}, {19.7f, y + 10.f}}, t.mid);
            img.FillRect(11, y + 5, 5, 1, t.dark);
            break;
        case 7:
            img.FillRect(14, y + 4, 9, 3, WithAlpha(t.mid, 200));
            img.FillRect(14, y + 4, 9, 1, t.shine);
            img.FillRect(10, y + 4, 4, 1, t.dark);
            break;
        case 8:
            img.FillRect(19, y + 8, 2, 1, t.mid);
            img.FillRect(13, y + 8, 2, 1, t.mid);
            break;
        default:
            img.FillRect(16, y + 4, 7, 3, t.mid);
            img.FillRect(11, y + 5, 5, 1, t.mid);
            img.Set(17, y + 4, t.shine);
            break;
    }
}

void PaintFaceTwo(CostumeContext& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const int y = c.top;
    // Neckwear is placed from the body's lift rather than the head's top: a lift of -1 puts the
    // neck at row 13. Styles 4, 7 and 8 use it, the others hang from the head.
    const int neck = 14 + c.p.lift;
    switch (c.v) {
        case 1:
            img.FillRect(17, y + 8, 5, 1, t.mid);
            img.FillRect(21, y + 9, 1, 1, t.mid);
            img.FillRect(16, y + 9, 1, 1, t.mid);
            break;
        case 2:
            img.FillRect(15, y + 7, 8, 5, t.mid);
            img.FillRect(15, y + 8, 8, 1, t.dark);
            img.Line(10, y + 6, 15, y + 8, t.light);
            break;
        case 3:
            img.FillRect(10, y + 7, 13, 5, t.mid);
            img.FillRect(10, y + 1, 12, 2, t.mid);
            img.FillRect(8, y + 2, 3, 1, t.mid);
            break;
        case 4:
            img.FillRect(10, neck - 1, 12, 3, t.mid);
            img.FillRect(9, neck, 3, 8, t.mid);
            // Follows the hanging end so that the light row runs unbroken across it.
            img.FillRect(10, neck, 12, 1, t.light);
            break;
        case 5:
            img.FillPolygon({{14, y + 7.f}, {23, y + 7.f}, {18, y + 13.f}}, t.mid);
            img.FillRect(10, y + 6, 5, 1, t.mid);
            break;
        case 6:
            img.FillRect(15, y + 6, 7, 6, ParseColor("#5a6a5a"));
            img.FillCircle(22, y + 10, 2.5f, t.dark);
            img.FillCircle(18, y + 6, 1.5f, WithAlpha(ParseColor("#c0f0ff"), 190));
            break;
        case 7:
            img.FillPolygon({{16, neck + 1.f}, {13, neck - 1.f}, {13, neck + 3.f}}, t.mid);
            img.FillPolygon({{16, neck + 1.f}, {19, neck - 1.f}, {19, neck + 3.f}}, t.mid);
            // The knot covers the point at column 16 where the two triangles meet.
            img.FillRect(15, neck, 2, 2, t.dark);
            break;
        case 8:
            // Draws a V of six beads: columns 12, 13, 14, 16, 17, 18, at 1, 2, 3, 3, 2 and 1 rows
            // below the neck. The added k > 2 skips column 15, leaving a gap above the pendant.
            for (int k = 0; k < 6; ++k)
                img.Set(12 + k + (k > 2), neck + 1 + (k < 3 ? k : 5 - k), t.shine);
            img.FillCircle(16, neck + 4.f, 1.3f, t.mid);
            break;
        default:
            img.FillRect(15, y + 8, 7, 4, t.mid);
            img.FillRect(17, y + 12, 4, 2, t.mid);
            // Clears a gap for the mouth out of the top row of the beard.
            img.FillRect(17, y + 8, 4, 1, Rgba{});
            break;
    }
    // Runs once after the switch for every style, so that it traces the finished shape, including
    // gaps that were cleared.
    img.Outline(t.outline);
}

}  // namespace tessera::assetgen
