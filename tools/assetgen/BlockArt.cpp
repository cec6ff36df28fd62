/*
 * Paints the block tiles of the atlas procedurally, one 32 by 32 picture per call. PaintBlock
 * picks a painter by the style name of the Art; the painter derives a set of tones from its
 * colour, lays down a base, and adds detail in an order where later strokes cover earlier ones.
 * Arg 0 usually selects a variant. Random-looking detail comes from seeds computed from the recipe
 * or fixed in the code, so the same recipe and frame give the same picture on every run.
 */
#include <algorithm>
#include <cmath>

#include "ItemPainter.h"
#include "PaintKit.h"

namespace tessera::assetgen {

namespace {

constexpr float kPi = 3.14159265f;

// FNV-1a over the style and then the colour, with the variant number added at the end. Variants 1
// and 2 of one style and colour therefore get neighbouring seeds. Changing this function redraws
// every tile that uses it.
uint32_t SeedOf(const Art& art) {
    uint32_t h = 2166136261u;
    for (char c : art.style + art.color)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h + static_cast<uint32_t>(art.IntArg(0));
}

// Arg 0 selects the grain and arg 1 may name the colour of a top layer. Variant 7 returns early,
// so it ignores arg 1.
void Soil(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    // Ground lies in wide runs of one kind: a soft rim instead of the bevel
    // and dark outline, so neighbours of one kind read as one mass without a
    // dark seam between every pair, while an edge against air still shows.
    img.FillRect(0, 0, 32, 32, t.mid);
    const Rgba rim = Mix(t.mid, t.dark, 0.55f);
    for (int i = 0; i < 32; ++i) {
        img.Set(i, 31, rim);
        img.Set(31, i, rim);
        // The light edges are written after the dark ones. At i = 31 they overwrite the dark
        // pixels set at (31, 0) and (0, 31) when i was 0, so both shared corners end up light.
        img.Set(i, 0, Mix(t.mid, t.light, 0.4f));
        img.Set(0, i, Mix(t.mid, t.light, 0.4f));
    }
    const int v = art.IntArg(0);
    const uint32_t seed = SeedOf(art);
    if (v == 7) {
        // Snow: soft drifts, pale blue in their hollows, and a glint or two, not a grey speckle.
        const Rgba hollow = Mix(t.mid, ParseColor("#98b4dc"), 0.45f);
        for (int band = 0; band < 3; ++band)
            for (int x = 1; x < 31; ++x) {
                const float a = x * 0.33f + band * 2.1f + Hash01(band, 1, seed) * 6;
                // Bands are centred on rows 7, 16 and 25 and swing by at most 2. With the pixels
                // above and below, they cover rows 4 to 28 and stay clear of the rim.
                const int y = 7 + band * 9 + static_cast<int>(std::lround(std::sin(a) * 1.6f));
                img.Set(x, y, hollow);
                img.Set(x, y + 1, Mix(t.mid, hollow, 0.45f));
                img.Set(x, y - 1, Rgba{255, 255, 255, 255});
            }
        for (int k = 0; k < 6; ++k) {
            // Each glint has its own generator, so changing how many there are leaves the others
            // in place.
            Noise n(seed + k);
            const int x = n.Range(3, 28), y = n.Range(3, 28);
            img.Set(x, y, Rgba{255, 255, 255, 255});
            img.Set(x + 1, y + 1, Mix(t.mid, hollow, 0.6f));
        }
        return;
    }
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 31; ++x) {
            // Halving the coordinates makes grains of 2 by 2 pixels: (4, 6) and (5, 7) both hash
            // cell (2, 3). The two thresholds do not overlap, so a grain is dark, light or left as
            // it is.
            const float n = Hash01(x / 2, y / 2, seed);
            if (n < 0.18f) img.Set(x, y, t.dark);
            if (n > 0.9f) img.Set(x, y, t.light);
        }
    if (v == 3 || v == 5) Speckle(img, 3, 3, 26, 26, 14, t.outline, seed + 1);  // clumps and roots
    if (v == 2 || v == 4)
        for (int i = 0; i < 4; ++i)
            img.FillRect(4 + i * 7, 6 + (i % 2) * 12, 4, 1, t.shine);  // grainy ripples
    if (!art.Arg(1).empty()) {                                         // a top layer (grass, snow)
        const Tones top = TonesOf(art.Arg(1));
        img.FillRect(1, 1, 30, 9, top.mid);
        img.FillRect(1, 1, 30, 2, top.light);
        // The layer hangs down unevenly, one column at a time. A hash of 0.6 gives a drop of 2:
        // rows 10 and 11 take the layer's colour and row 12 its dark tip. A drop of 0 leaves just
        // the tip at row 10.
        for (int x = 1; x < 31; ++x) {
            const int drop = static_cast<int>(Hash01(x, 0, seed) * 4);
            img.FillRect(x, 10, 1, drop, top.mid);
            img.Set(x, 10 + drop, top.dark);
        }
        // Replaces the light top rim, which was mixed from the soil's own colour.
        for (int x = 0; x < 32; ++x)
            img.Set(x, 0, top.outline);
    }
}

// The bevel comes first and the variants paint over it. Variants without a case of their own, 0
// among them, become plain stone; 4 and 7 add shiny specks to that.
void Rock(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    const int v = art.IntArg(0);
    const uint32_t seed = SeedOf(art);
    BevelTile(img, t);
    switch (v) {
        case 1: {  // cobbles: rounded stones in mortar
            img.FillRect(1, 1, 30, 30, t.dark);
            const int stones[][4] = {{2, 2, 12, 9},  {15, 2, 15, 8}, {2, 12, 8, 9},  {11, 11, 11, 10},
                                     {23, 11, 7, 9}, {2, 22, 14, 8}, {17, 22, 13, 8}};
            for (const auto& s : stones) {
                // Each stone is x, y, width, height. Two overlapping rectangles, one shortened
                // sideways and one shortened vertically, leave the four corner pixels as mortar,
                // which rounds the stone.
                img.FillRect(s[0] + 1, s[1], s[2] - 2, s[3], t.mid);
                img.FillRect(s[0], s[1] + 1, s[2], s[3] - 2, t.mid);
                img.FillRect(s[0] + 1, s[1] + 1, s[2] - 3, 1, t.light);
            }
            break;
        }
        case 2:  // bedrock: jagged dark strata
            for (int y = 1; y < 31; ++y)
                for (int x = 1; x < 31; ++x) {
                    // Dividing x by 3 and y by 2 gives patches wider than they are high, which
                    // read as layers.
                    const float n = Hash01(x / 3, y / 2, seed);
                    img.Set(x, y, n < 0.3f ? t.outline : n < 0.6f ? t.dark : n < 0.9f ? t.mid : t.light);
                }
            break;
        case 3:  // gravel: many pebbles
            for (int i = 0; i < 26; ++i) {
                Noise n(seed + i);
                const int x = n.Range(2, 27), y = n.Range(2, 27);
                // Every third pebble, starting with the first, is dark: 9 of the 26.
                img.FillRect(x, y, 3, 2, i % 3 ? t.light : t.dark);
            }
            break;
        case 5:  // smooth slab with a seam
            img.FillRect(1, 15, 30, 1, t.dark);
            img.FillRect(1, 16, 30, 1, t.light);
            break;
        case 6:  // glassy volcanic glass with shards
            for (int i = 0; i < 5; ++i) {
                Noise n(seed + i * 7);
                const float x = n.Range(4, 26), y = n.Range(4, 26);
                img.FillPolygon({{x, y - 4}, {x + 3, y}, {x, y + 4}, {x - 3, y}}, t.shine);
            }
            break;
        default: {  // stone: a few broad flat facets, each lit on its upper left, and two cracks
            // One generator serves the facets and then the cracks, so an added or moved draw
            // changes everything after it.
            Noise n(seed + 11);
            const float facets[][4] = {
                {9, 8, 6, 4}, {23, 9, 5, 4}, {13, 20, 7, 4}, {25, 23, 4, 3}, {5, 26, 3, 2}};
            for (const auto& f : facets) {
                const float x = f[0] + n.Range(-1, 1), y = f[1] + n.Range(-1, 1);
                // Three ellipses per facet: a shadow shifted down and right, a light one shifted
                // up and left, and a smaller body on top. What the body leaves uncovered is the
                // lit rim and the shaded rim.
                img.FillEllipse(x + 1, y + 1, f[2], f[3], t.dark);
                img.FillEllipse(x - 0.5f, y - 0.5f, f[2], f[3], Mix(t.mid, t.light, 0.7f));
                img.FillEllipse(x, y, f[2] - 1, f[3] - 1, Mix(t.mid, t.light, 0.3f));
            }
            for (int c = 0; c < 2; ++c) {
                int x = n.Range(6, 24), y = n.Range(4, 16);
                // A crack goes down one row per step and wanders sideways by up to 1. From the far
                // corner (24, 16), its sixth pixel is at most at (29, 21), with the lit one at x =
                // 30, still inside the tile.
                for (int step = 0; step < 6; ++step) {
                    img.Set(x, y, t.outline);
                    img.Set(x + 1, y, t.light);
                    x += n.Range(-1, 1);
                    ++y;
                }
            }
            Speckle(img, 3, 3, 26, 26, 10, t.dark, seed + 3);
            if (v == 4 || v == 7) Speckle(img, 2, 2, 28, 28, 30, t.shine, seed + 9);
            break;
        }
    }
}

void Ore(Image& img, const Art& art) {
    // In an ore, arg 0 is the gem colour and arg 1 the gem shape, so Rock gets an Art of its own
    // with variant 0. The seed uses only the style, stone colour and that 0, so ores in stone of
    // one colour share the same background.
    Art stone{art.style, art.color, {"0"}};
    Rock(img, stone);
    const Tones g = TonesOf(art.Arg(0));
    const int v = art.IntArg(1);
    const int spots[][2] = {{8, 8}, {21, 7}, {14, 17}, {7, 23}, {23, 22}};
    for (const auto& s : spots) {
        const float x = static_cast<float>(s[0]), y = static_cast<float>(s[1]);
        switch (v) {
            case 1:
                img.FillPolygon({{x, y - 4}, {x + 4, y}, {x, y + 4}, {x - 4, y}}, g.mid);
                break;
            case 2:
                img.FillCircle(x, y, 3.2f, g.mid);
                break;
            case 3:
                img.FillRect(s[0] - 4, s[1] - 1, 8, 3, g.mid);
                break;
            default:
                img.FillRect(s[0] - 2, s[1] - 2, 5, 5, g.mid);
                break;
        }
        // The three shading pixels sit close enough to the centre to fall on every gem shape
        // above.
        img.Set(s[0] - 1, s[1] - 1, g.shine);
        img.Set(s[0], s[1] - 1, g.light);
        img.Set(s[0] + 1, s[1] + 1, g.dark);
    }
}

void Wood(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    const int v = art.IntArg(0);
    BevelTile(img, t);
    if (v == 1) {  // log: bark plates split by deep furrows, with a knot
        const uint32_t seed = SeedOf(art);
        img.FillRect(1, 1, 30, 30, t.dark);
        for (int col = 0; col < 5; ++col) {
            // Columns start at 2, 8, 14, 20 and 26 and are 4 or 5 wide in turn, so the dark gaps
            // between them are 2 or 1 wide.
            const int x0 = 2 + col * 6, w = 4 + (col % 2);
            // Starting up to 5 rows above row 1 keeps the plate ends of neighbouring columns from
            // lining up.
            int y = 1 - static_cast<int>(Hash01(col, 0, seed) * 6);
            for (int plate = 0; y < 31; ++plate) {
                const int h = 6 + static_cast<int>(Hash01(col, plate + 1, seed) * 7);
                // The bottom is exclusive and one short of the next plate, which leaves a dark row
                // between them. With y = -2 and h = 8, rows 1 to 4 are filled, row 5 stays dark
                // and the next plate starts at 6. Plates are at least 6 high, so the loop ends.
                const int top = std::max(y, 1), bottom = std::min(y + h - 1, 30);
                if (bottom > top) {
                    img.FillRect(x0, top, w, bottom - top, t.mid);
                    img.FillRect(x0, top, 1, bottom - top, t.light);
                    img.FillRect(x0 + w - 1, top, 1, bottom - top, Mix(t.mid, t.dark, 0.5f));
                }
                y += h;
            }
        }
        img.FillEllipse(17, 19, 3, 2.5f, t.outline);
        img.FillEllipse(17, 19, 1.5f, 1.2f, t.light);
        for (int i = 0; i < 32; ++i)
            img.Set(i, 0, t.outline), img.Set(i, 31, t.outline), img.Set(0, i, t.outline),
                img.Set(31, i, t.outline);
    } else if (v == 2) {  // crate: frame and cross brace
        img.FillRect(1, 1, 30, 4, t.dark);
        img.FillRect(1, 27, 30, 4, t.dark);
        img.FillRect(1, 1, 4, 30, t.dark);
        img.FillRect(27, 1, 4, 30, t.dark);
        // The brace goes over the frame's inner corners, and the thin light line over the brace.
        img.ThickLine(5, 5, 27, 27, 3, t.dark);
        img.ThickLine(5, 6, 26, 27, 1, t.light);
    } else {  // planks
        for (int y = 8; y < 31; y += 8)
            img.FillRect(1, y, 30, 1, t.outline);
        for (int row = 0; row < 4; ++row) {
            // End joints alternate between x = 22 and x = 10, so they never meet across two rows.
            // The two dots beside each joint read as nails.
            const int seam = row % 2 ? 10 : 22;
            img.FillRect(seam, row * 8 + 1, 1, 7, t.outline);
            // Drawn after the joint, so the highlight runs unbroken along the plank's top.
            img.FillRect(1, row * 8 + 1, 30, 1, t.light);
            img.Set(seam - 3, row * 8 + 4, t.dark);
            img.Set(seam + 4, row * 8 + 5, t.dark);
        }
    }
}

// The tile starts as solid mortar and the bricks are laid over it, so the joints are simply what
// they leave uncovered.
void Brick(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    const int v = art.IntArg(0);
    const Rgba mortar = Mix(t.dark, Rgba{200, 200, 200, 255}, 0.35f);
    img.FillRect(0, 0, 32, 32, mortar);
    const int rowH = v == 2 ? 16 : v == 3 ? 10 : 8;
    const int brickW = v == 2 ? 16 : 12;
    for (int row = 0; row * rowH < 32; ++row) {
        // Odd rows shift by half a brick and start left of the tile.
        const int off = row % 2 ? brickW / 2 : 0;
        for (int x = -off; x < 32; x += brickW) {
            // Each brick gives up one pixel on each side for mortar and is cut at the tile's
            // sides. With brickW = 12 and x = -6, it runs from 0 up to 5 and is 5 wide.
            const int bx = std::max(x + 1, 0), ex = std::min(x + brickW - 1, 32);
            // Rows are not cut here: with rowH = 10 the fourth row starts at 31 and runs past the
            // bottom, which leaves the cut to FillRect.
            const int by = row * rowH + 1, h = rowH - 2;
            img.FillRect(bx, by, ex - bx, h, t.mid);
            img.FillRect(bx, by, ex - bx, 1, t.light);
            img.FillRect(bx, by + h - 1, ex - bx, 1, t.dark);
        }
    }
    // Moss falls on bricks and mortar alike, but stays under the outline drawn next.
    if (v == 1) Speckle(img, 0, 0, 32, 32, 40, Shade(TonesOf("#4c8a3c").mid, 1.0f), SeedOf(art));
    for (int i = 0; i < 32; ++i) {
        img.Set(i, 0, t.outline), img.Set(i, 31, t.outline), img.Set(0, i, t.outline),
            img.Set(31, i, t.outline);
    }
}

// The pane is translucent while the frame keeps the full tone. Streaks are drawn last, so they
// cross the frosting and the coloured panes.
void Glass(Image& img, const Art& art, bool stained) {
    const Tones t = TonesOf(art.color);
    img.FillRect(0, 0, 32, 32, WithAlpha(t.mid, 110));
    img.FillRect(0, 0, 32, 2, t.dark), img.FillRect(0, 30, 32, 2, t.dark);
    img.FillRect(0, 0, 2, 32, t.dark), img.FillRect(30, 0, 2, 32, t.dark);
    if (stained) {
        img.FillRect(15, 2, 2, 28, t.outline);
        img.FillRect(2, 15, 28, 2, t.outline);
        // Only the upper left and lower right panes change hue, by a third and two thirds; the
        // other two keep the base colour, so one colour yields three.
        img.FillRect(3, 3, 12, 12, WithAlpha(HueShift(t.mid, 0.33f), 150));
        img.FillRect(17, 17, 13, 13, WithAlpha(HueShift(t.mid, 0.66f), 150));
    }
    if (art.IntArg(0) == 1) Speckle(img, 3, 3, 26, 26, 25, WithAlpha(t.shine, 200), SeedOf(art));
    img.ThickLine(6, 14, 14, 6, 2, WithAlpha(Rgba{255, 255, 255, 255}, 170));
    img.ThickLine(9, 18, 18, 9, 1, WithAlpha(Rgba{255, 255, 255, 255}, 120));
}

// Variant 1 of plain cloth takes the same branch as a carpet and gives the same picture.
void Cloth(Image& img, const Art& art, bool carpet) {
    const Tones t = TonesOf(art.color);
    BevelTile(img, t);
    // Dark pixels wherever x + y is a multiple of 4 form diagonal threads.
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            if ((x + y) % 4 == 0) img.Set(x, y, t.dark);
    if (carpet || art.IntArg(0) == 1) {
        img.FillRect(1, 4, 30, 2, t.shine);
        img.FillRect(1, 26, 30, 2, t.shine);
        for (int x = 3; x < 30; x += 4)
            img.FillRect(x, 14, 2, 4, TonesOf("#f0c030").mid);
    } else {
        for (int x = 3; x < 30; x += 3)
            img.Set(x, 3, t.light), img.Set(x, 28, t.light);  // stitching
    }
}

void Metal(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    BevelTile(img, t);
    const int v = art.IntArg(0);
    // The sheen moves right by one pixel every three rows, from x = 4 at row 3 to x = 12 at row
    // 28.
    for (int y = 3; y < 29; ++y)
        img.Set(3 + y / 3, y, t.light);
    for (const auto& r : {std::pair{4, 4}, {26, 4}, {4, 26}, {26, 26}}) {
        img.FillRect(r.first, r.second, 2, 2, t.dark);
        img.Set(r.first, r.second, t.shine);
    }
    // The smaller square in the base tone leaves a light frame 2 pixels wide.
    if (v == 1) img.FillRect(8, 8, 16, 16, t.light), img.FillRect(10, 10, 12, 12, t.mid);
    if (v == 2) Speckle(img, 2, 2, 28, 28, 60, TonesOf("#8a4020").mid, SeedOf(art));
}

void Leaves(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    const uint32_t seed = SeedOf(art);
    img.FillRect(0, 0, 32, 32, t.dark);
    for (int i = 0; i < 40; ++i) {
        Noise n(seed + i * 13);
        // Centres reach the tile's edges and there is no outline, so clumps are cut off at the
        // border and neighbouring tiles read as one canopy. A centre at 0 puts its shine pixel at
        // -1, so Set has to ignore points outside the image.
        const float x = n.Range(0, 31), y = n.Range(0, 31);
        img.FillEllipse(x, y, 3.5f, 2.5f, i % 3 ? t.mid : t.light);
        img.Set(static_cast<int>(x) - 1, static_cast<int>(y) - 1, t.shine);
    }
    if (art.IntArg(0) == 2) Speckle(img, 0, 0, 32, 32, 10, TonesOf("#f04060").light, seed);
}

void Liquid(Image& img, const Art& art, int frame, int frameCount) {
    const Tones t = TonesOf(art.color);
    // The check keeps a frame count of 0 from dividing by zero.
    const float phase = frameCount > 0 ? static_cast<float>(frame) / frameCount : 0;
    const bool hot = art.IntArg(0) == 1;
    const uint8_t alpha = hot ? 255 : 200;
    img.FillRect(0, 0, 32, 32, WithAlpha(t.mid, alpha));
    // Rows of wavelets that drift one full wavelength over the animation, so the frames loop.
    for (int band = 0; band < 4; ++band) {
        const int y0 = 3 + band * 8;
        for (int x = 0; x < 32; ++x) {
            // Two waves span the 32 pixels, so left and right edges match the next tile. With four
            // frames, each frame moves the pattern by 8 pixels. The 0.37 per band keeps the rows
            // out of step.
            const float a = (x / 32.f + phase + band * 0.37f) * 2 * kPi * 2;
            const float w = std::sin(a);
            // Only crests are drawn; troughs keep the base colour, which breaks each band into
            // separate wavelets.
            if (w < 0.35f) continue;
            const int y = y0 + static_cast<int>(std::lround(std::cos(a) * 1.2f));
            img.Set(x, y, WithAlpha(w > 0.8f ? t.shine : t.light, alpha));
            img.Set(x, y + 1, WithAlpha(t.dark, alpha));
        }
    }
    // Adding the frame to the seed moves the sparks on every frame.
    if (hot) Speckle(img, 0, 0, 32, 32, 6, TonesOf("#fff080").mid, 77 + frame);
}

// Arg 0 selects the pattern. No outline is drawn, so a wall reads as one surface across tiles.
void BgWall(Image& img, const Art& art) {
    // Background walls are darker and flatter than blocks, so the two layers read apart.
    const Tones t = TonesOf(Shade(ParseColor(art.color), 0.8f));
    img.FillRect(0, 0, 32, 32, t.mid);
    const int v = art.IntArg(0);
    switch (v) {
        case 1:
            for (int y = 0; y < 32; y += 8)
                img.FillRect(0, y, 32, 1, t.dark);
            for (int y = 0; y < 32; y += 8)
                for (int x = (y / 8) % 2 ? 8 : 0; x < 32; x += 16)
                    img.FillRect(x, y, 1, 8, t.dark);
            break;
        case 2:
            // The lines lean across the whole tile, so the first ones start left of it; otherwise
            // the upper left corner would stay bare.
            for (int i = 0; i < 64; i += 8)
                img.ThickLine(i - 32.f, 32, i, 0, 1, t.dark);
            break;
        case 3:
            for (int y = 4; y < 32; y += 8)
                for (int x = 4; x < 32; x += 8)
                    img.FillCircle(x, y, 2, t.dark);
            break;
        case 4:
            for (int x = 0; x < 32; x += 6)
                img.FillRect(x, 0, 2, 32, t.light);
            break;
        default:
            Speckle(img, 0, 0, 32, 32, 50, t.dark, SeedOf(art));
            break;
    }
    // Applied last so that the dark blue tint covers the pattern as well as the base.
    img.BlendRect(0, 0, 32, 32, Rgba{0, 0, 20, 50});
}

void Hay(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    BevelTile(img, t);
    for (int i = 0; i < 40; ++i) {
        Noise n(SeedOf(art) + i);
        const int x = n.Range(2, 28), y = n.Range(2, 28);
        // Each straw falls 3 rows and leans up to 3 pixels either way.
        img.Line(x, y, x + n.Range(-3, 3), y + 3, i % 2 ? t.dark : t.light);
    }
    // The two bands go on after the straw, so they appear tied around it.
    img.FillRect(1, 10, 30, 2, TonesOf("#a03020").mid);
    img.FillRect(1, 21, 30, 2, TonesOf("#a03020").mid);
}

// There is no base fill, so pixels outside the puffs keep what the image held before. Shading and
// outline follow the puffs because they depend on the finished shape.
void Cloud(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    img.FillEllipse(10, 18, 9, 8, t.mid);
    img.FillEllipse(20, 14, 10, 10, t.mid);
    img.FillEllipse(16, 22, 14, 7, t.mid);
    img.FillEllipse(18, 11, 6, 4, t.light);
    ShadeShape(img, 0.2f);
    IconOutline(img, t);
}

void Crystal(Image& img, const Art& art, int frame, int frameCount) {
    const Tones t = TonesOf(art.color);
    const Tones bg = TonesOf("#403850");
    BevelTile(img, bg);
    // Odd frames are brighter and even ones dimmer, so the shards pulse between two states however
    // many frames there are. A still picture keeps the plain colour.
    const float glow = frameCount > 1 ? (frame % 2 ? 1.25f : 0.9f) : 1.0f;
    const Tones c = TonesOf(Shade(t.mid, glow));
    const float shards[][3] = {{9, 26, 6}, {17, 28, 9}, {25, 27, 5}};
    for (const auto& s : shards) {
        // A shard is a centre x, a base row and a size, and rises 2.2 times its size. The middle
        // one goes from row 28 up to 8.2; its bright line stops at row 10, just below the tip.
        img.FillPolygon({{s[0] - 3, s[1]}, {s[0], s[1] - s[2] * 2.2f}, {s[0] + 3, s[1]}}, c.mid);
        img.Line(static_cast<int>(s[0]), static_cast<int>(s[1] - s[2] * 2), static_cast<int>(s[0]),
                 static_cast<int>(s[1]), c.shine);
    }
}

void GemBlock(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    BevelTile(img, t);
    // The inner diamond covers all but a light band of the outer one, which looks like a cut edge.
    img.FillPolygon({{16, 4}, {28, 16}, {16, 28}, {4, 16}}, t.light);
    img.FillPolygon({{16, 8}, {24, 16}, {16, 24}, {8, 16}}, t.mid);
    img.FillRect(12, 10, 3, 3, t.shine);
}

void NeonBlock(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    img.FillRect(0, 0, 32, 32, Rgba{30, 26, 40, 255});
    for (int i = 3; i < 29; ++i) {
        // The tube is two pixels thick, with the bright ring outside and the base tone inside.
        img.Set(i, 3, t.shine), img.Set(i, 28, t.shine), img.Set(3, i, t.shine), img.Set(28, i, t.shine);
        img.Set(i, 4, t.mid), img.Set(i, 27, t.mid), img.Set(4, i, t.mid), img.Set(27, i, t.mid);
    }
    // A faint wash of the tube's colour over the dark middle passes for its glow.
    img.BlendRect(5, 5, 22, 22, WithAlpha(t.mid, 50));
}

void Hazard(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    BevelTile(img, t);
    // Stripes rise to the right, so they have to start a full tile to the left to reach the upper
    // left corner.
    for (int i = -32; i < 32; i += 10)
        img.ThickLine(i, 32, i + 32.f, 0, 4, Rgba{40, 36, 40, 255});
}

void Magma(Image& img, const Art& art, int frame) {
    const Tones rock = TonesOf("#3a2a2a");
    BevelTile(img, rock);
    // Only the colour depends on the frame. The generator below is seeded without it, so the veins
    // keep their paths while they flicker.
    const Tones hot = TonesOf(frame % 2 ? "#ffa040" : art.color);
    Noise n(SeedOf(art));
    for (int c = 0; c < 4; ++c) {
        int x = n.Range(3, 28), y = n.Range(2, 6);
        for (int s = 0; s < 22; ++s) {
            img.Set(x, y, hot.mid);
            img.Set(x + 1, y, hot.light);
            // The clamp keeps both pixels of the vein, x and x + 1, between 2 and 30.
            x = std::clamp(x + n.Range(-1, 1), 2, 29);
            ++y;
            if (y > 29) break;
        }
    }
}

void Disco(Image& img, int frame) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Squares on one diagonal share a hue. Each frame moves on by 2 of the 6 hues, so
            // frames 0, 1 and 2 differ and frame 3 looks like frame 0 again.
            const float hue = ((x + y + frame * 2) % 6) / 6.f;
            const Tones t = TonesOf(HueShift(ParseColor("#f04040"), hue));
            img.FillRect(x * 8, y * 8, 8, 8, t.mid);
            img.FillRect(x * 8, y * 8, 8, 1, t.light);
            img.FillRect(x * 8 + 7, y * 8, 1, 8, t.dark);
        }
    for (int i = 0; i < 32; ++i)
        img.Set(i, 0, Rgba{30, 30, 40, 255}), img.Set(i, 31, Rgba{30, 30, 40, 255}),
            img.Set(0, i, Rgba{30, 30, 40, 255}), img.Set(31, i, Rgba{30, 30, 40, 255});
}

void Rainbow(Image& img, int frame) {
    for (int y = 0; y < 32; ++y) {
        // The hue makes one full turn over the 32 rows, so the bottom leads back to the top. Each
        // frame adds half a turn: row 0 of frame 1 has the hue of row 16 in frame 0.
        const float hue = (y / 32.f) + frame * 0.5f;
        const Tones t = TonesOf(HueShift(ParseColor("#f03030"), hue));
        img.FillRect(0, y, 32, 1, t.mid);
    }
    // A pale strip above and a dark one below give the stripes the look of a raised tile.
    img.BlendRect(1, 1, 30, 2, Rgba{255, 255, 255, 90});
    img.BlendRect(1, 29, 30, 2, Rgba{0, 0, 0, 70});
    for (int i = 0; i < 32; ++i)
        img.Set(i, 0, Rgba{40, 30, 50, 255}), img.Set(i, 31, Rgba{40, 30, 50, 255}),
            img.Set(0, i, Rgba{40, 30, 50, 255}), img.Set(31, i, Rgba{40, 30, 50, 255});
}

void Shelf(Image& img, const Art& art) {
    const Tones t = TonesOf(art.color);
    BevelTile(img, t);
    const char* spines[] = {"#c83c3c", "#3c62c8", "#3c9a48", "#e8c83a", "#7c48c0", "#e07a2a"};
    for (int row = 0; row < 2; ++row) {
        img.FillRect(2, 3 + row * 14, 28, 12, t.outline);
        for (int b = 0; b < 7; ++b) {
            // The second shelf starts three colours further on, so books directly above each other
            // differ.
            const Tones s = TonesOf(spines[(b + row * 3) % 6]);
            // Heights cycle through 9, 10 and 11 without a generator; the first three books of the
            // upper shelf are 9, 11 and 10 high. The slot is 12 high, so a dark row always shows
            // above a book.
            const int h = 9 + (b * 5 + row) % 3;
            // Subtracting the height from the shelf's floor makes all books stand on the same row,
            // 14 or 28.
            img.FillRect(3 + b * 4, 15 + row * 14 - h, 3, h, s.mid);
            img.Set(3 + b * 4, 15 + row * 14 - h, s.light);
        }
    }
}

void Tiles(Image& img, const Art& art, bool checker) {
    const Tones t = TonesOf(art.color);
    // A checker pairs the colour with a fixed near-black; plain tiles pair it with a slightly
    // darker shade of itself.
    const Tones alt = checker ? TonesOf("#303038") : TonesOf(Shade(t.mid, 0.85f));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const Tones& c = (x + y) % 2 ? alt : t;
            img.FillRect(x * 8, y * 8, 8, 8, c.mid);
            img.FillRect(x * 8, y * 8, 8, 1, c.light);
            img.FillRect(x * 8, y * 8, 1, 8, c.light);
            // Comes after the left highlight, so the lower left corner of each square is dark.
            img.FillRect(x * 8, y * 8 + 7, 8, 1, c.dark);
        }
    for (int i = 0; i < 32; ++i)
        img.Set(i, 0, t.outline), img.Set(i, 31, t.outline), img.Set(0, i, t.outline),
            img.Set(31, i, t.outline);
}

}  // namespace

// Styles match exactly, including case. An unknown one returns false and leaves the image
// untouched, so the caller can tell that nothing was painted. The painters use fixed coordinates,
// so the image has to be 32 by 32. A frame number given to a style that takes none is ignored.
bool PaintBlock(Image& img, const Art& art, int frame, int frameCount) {
    const std::string& s = art.style;
    if (s == "soil")
        Soil(img, art);
    else if (s == "rock")
        Rock(img, art);
    else if (s == "ore")
        Ore(img, art);
    else if (s == "wood")
        Wood(img, art);
    else if (s == "brick")
        Brick(img, art);
    else if (s == "glass")
        Glass(img, art, false);
    else if (s == "stained")
        Glass(img, art, true);
    else if (s == "cloth")
        Cloth(img, art, false);
    else if (s == "carpet")
        Cloth(img, art, true);
    else if (s == "metal")
        Metal(img, art);
    else if (s == "leaves")
        Leaves(img, art);
    else if (s == "liquid")
        Liquid(img, art, frame, frameCount);
    else if (s == "bgwall")
        BgWall(img, art);
    else if (s == "hay")
        Hay(img, art);
    else if (s == "cloud")
        Cloud(img, art);
    else if (s == "crystal")
        Crystal(img, art, frame, frameCount);
    else if (s == "gemblock")
        GemBlock(img, art);
    else if (s == "neonblock")
        NeonBlock(img, art);
    else if (s == "hazard")
        Hazard(img, art);
    else if (s == "magma")
        Magma(img, art, frame);
    else if (s == "disco")
        Disco(img, frame);
    else if (s == "rainbow")
        Rainbow(img, frame);
    else if (s == "shelf")
        Shelf(img, art);
    else if (s == "tiles")
        Tiles(img, art, false);
    else if (s == "check")
        Tiles(img, art, true);
    else
        return false;
    return true;
}

}  // namespace tessera::assetgen
