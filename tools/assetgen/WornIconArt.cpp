#include <cmath>

#include "PaintKit.h"
#include "WearableArt.h"

namespace tessera::assetgen {

namespace {

const Rgba kInk = ParseColor("#2a2030");
const Rgba kWhite = ParseColor("#f4f4f4");
const Rgba kGold = ParseColor("#f0c030");

using Points = std::vector<std::pair<float, float>>;

// Clothes are shown laid flat, front on, filling the cell: at 32 pixels the worn frame's torso is
// only a box, while a flat shirt with its sleeves and collar reads as a shirt at once.
void Shirt(Image& img, const Tones& t, int v, const std::string& word) {
    if (word == "cape") {
        img.FillPolygon({{11, 4}, {21, 4}, {28, 29}, {16, 27}, {4, 29}}, t.mid);
        img.FillPolygon({{11, 4}, {21, 4}, {19, 8}, {13, 8}}, t.dark);
        img.Line(10, 10, 6, 27, t.light);
        img.Line(22, 10, 25, 26, t.dark);
        img.FillCircle(16, 7, 2, kGold), img.Set(15, 6, ParseColor("#fff4b0"));
        return;
    }
    const bool longSleeves = v == 1 || v == 2 || v == 3;
    const bool sleeveless = v == 5 || v == 6;
    const float hem = v == 3 ? 30.f : 28.f;
    if (v == 5) {
        img.FillPolygon({{11, 8}, {21, 8}, {21, 14}, {23, 14}, {23, hem}, {9, hem}, {9, 14}, {11, 14}},
                        t.mid);
    } else if (v == 6) {
        img.FillPolygon({{9, 9}, {12, 4}, {14, 4}, {16, 10}, {18, 4}, {20, 4}, {23, 9}, {23, hem}, {9, hem}},
                        t.mid);
    } else {
        const Points body = longSleeves
                                ? Points{{12, 4},   {8, 5},   {4, 9},   {2, 25},  {6, 26}, {8, 14}, {8, hem},
                                         {24, hem}, {24, 14}, {26, 26}, {30, 25}, {28, 9}, {24, 5}, {20, 4}}
                                : Points{{12, 4},   {8, 5},   {2, 11},  {5, 16},  {8, 14}, {8, hem},
                                         {24, hem}, {24, 14}, {27, 16}, {30, 11}, {24, 5}, {20, 4}};
        img.FillPolygon(body, t.mid);
        for (int y = 3; y <= 6; ++y)  // the neck opening
            for (int x = 12; x <= 20; ++x)
                if ((x - 16) * (x - 16) / 16.f + (y - 3.5f) * (y - 3.5f) / 6.f <= 1)
                    img.SetPixel(x, y, Rgba{});
    }
    ShadeShape(img, 0.18f);
    img.FillRect(9, static_cast<int>(hem) - 1, 15, 1, t.dark);
    img.Line(22, 12, 22, static_cast<int>(hem) - 2, t.dark);
    img.Line(10, 12, 10, static_cast<int>(hem) - 2, t.light);
    if (!sleeveless) {
        // Sleeve seams and cuffs.
        img.Line(8, 14, 8, 8, t.dark), img.Line(24, 14, 24, 8, t.dark);
        if (longSleeves)
            img.FillRect(2, 24, 4, 1, t.dark), img.FillRect(26, 24, 4, 1, t.dark);
        else
            img.Line(3, 12, 5, 15, t.dark), img.Line(29, 12, 27, 15, t.dark);
    }
    switch (v) {
        case 1:  // hood folded behind the neck and a front pocket
            img.FillEllipse(16, 5, 5, 2, t.dark);
            img.FillRect(12, 19, 9, 5, t.dark), img.FillRect(13, 20, 7, 1, t.mid);
            img.Line(15, 7, 15, 11, kWhite), img.Line(17, 7, 17, 11, kWhite);
            break;
        case 2:  // jacket: a white shirt and tie in the V of the lapels
            img.FillPolygon({{13, 4}, {19, 4}, {16, 13}}, kWhite);
            img.Line(16, 6, 16, 12, kInk);
            img.Line(13, 4, 16, 15, t.dark), img.Line(19, 4, 16, 15, t.dark);
            img.Line(16, 15, 16, static_cast<int>(hem) - 2, t.dark);
            img.Set(18, 18, t.shine), img.Set(18, 22, t.shine);
            break;
        case 3:  // long coat with a belt
            img.Line(16, 6, 16, static_cast<int>(hem) - 2, t.dark);
            img.FillRect(9, 17, 15, 2, t.dark), img.FillRect(15, 17, 3, 2, kGold);
            img.FillPolygon({{13, 4}, {16, 9}, {19, 4}}, t.light);
            break;
        case 4:  // armour: a breastplate and shoulder plates
            img.FillRect(11, 9, 11, 9, t.light), img.FillRect(11, 17, 11, 1, t.dark);
            img.FillRect(13, 10, 3, 2, t.shine);
            img.FillCircle(7, 8, 3, t.light), img.FillCircle(25, 8, 3, t.dark);
            img.FillRect(11, 21, 11, 1, t.dark), img.FillRect(11, 24, 11, 1, t.dark);
            break;
        case 5:  // overalls: bib, straps and buttons
            img.FillRect(11, 8, 11, 1, t.light);
            img.FillRect(12, 2, 2, 6, t.dark), img.FillRect(19, 2, 2, 6, t.dark);
            img.Set(12, 10, kGold), img.Set(20, 10, kGold);
            img.FillRect(13, 14, 7, 4, t.dark), img.FillRect(14, 15, 5, 1, t.mid);
            break;
        case 6:  // tank top: ribbed hem
            for (int x = 10; x < 23; x += 2)
                img.Set(x, static_cast<int>(hem) - 2, t.dark);
            break;
        default:  // T-shirt: a ribbed collar and a chest print
            img.Line(12, 5, 14, 7, t.dark), img.Line(14, 7, 18, 7, t.dark), img.Line(18, 7, 20, 5, t.dark);
            img.FillCircle(16, 16, 3, t.light), img.FillCircle(16, 16, 1.5f, t.shine);
            break;
    }
}

// One shoe side on, toe to the right, big enough to show its sole, laces and trim.
void Shoe(Image& img, const Tones& t, int v) {
    const Tones sole = TonesOf(v == 0 || v == 3 ? ParseColor("#c8c8d4") : Shade(t.mid, 0.45f));
    switch (v) {
        case 1:
        case 9: {  // boot (an old one patched and split at the toe): a tall shaft, a heel, a thick sole
            img.FillPolygon({{6, 3}, {16, 3}, {16, 15}, {25, 17}, {29, 21}, {29, 25}, {5, 25}}, t.mid);
            ShadeShape(img, 0.18f);
            img.FillRect(5, 3, 12, 2, t.light);
            img.FillRect(4, 25, 26, 3, sole.mid), img.FillRect(4, 27, 7, 2, sole.dark);
            img.Line(16, 15, 16, 24, t.dark);
            for (int y = 8; y < 16; y += 3)
                img.Line(14, y, 17, y - 1, t.dark);
            if (v == 9) {
                img.FillRect(8, 9, 4, 4, Mix(t.mid, ParseColor("#8a8a50"), 0.5f));
                img.FillPolygon({{25, 24}, {29, 22}, {29, 25}}, kInk);
            }
            break;
        }
        case 2: {  // sandal: a flat sole and two straps over the foot
            img.FillPolygon({{3, 21}, {28, 20}, {30, 23}, {28, 26}, {3, 26}}, sole.light);
            img.FillRect(3, 25, 26, 1, sole.dark);
            img.ThickLine(9, 21, 13, 13, 3, t.mid), img.ThickLine(13, 13, 17, 21, 3, t.mid);
            img.ThickLine(19, 21, 23, 15, 3, t.mid), img.ThickLine(23, 15, 27, 20, 3, t.mid);
            img.Set(13, 14, t.shine), img.Set(23, 16, t.shine);
            break;
        }
        case 4: {  // roller skate: a low boot on a plate with wheels
            img.FillPolygon({{5, 5}, {14, 5}, {14, 14}, {24, 15}, {28, 19}, {28, 22}, {4, 22}}, t.mid);
            ShadeShape(img, 0.18f);
            img.FillRect(4, 5, 11, 2, t.light);
            for (int y = 9; y < 15; y += 3)
                img.Line(12, y, 15, y - 1, kWhite);
            img.FillRect(4, 22, 25, 2, ParseColor("#a0a8b8"));
            for (float x : {8.f, 16.f, 24.f})
                img.FillCircle(x, 26.5f, 2.6f, kInk), img.Set(static_cast<int>(x) - 1, 25, kWhite);
            break;
        }
        case 5: {  // flipper: a long fin ahead of the foot pocket
            img.FillPolygon({{3, 14}, {12, 13}, {30, 17}, {31, 26}, {3, 24}}, t.mid);
            ShadeShape(img, 0.18f);
            for (int k = 0; k < 3; ++k)
                img.Line(13, 17 + k * 2, 29, 19 + k * 3, t.dark);
            img.FillRect(3, 14, 9, 3, t.dark);
            break;
        }
        case 6: {  // rocket boot: a boot with a nozzle and its flame under the heel
            img.FillPolygon({{7, 3}, {17, 3}, {17, 14}, {26, 16}, {29, 20}, {29, 23}, {6, 23}}, t.mid);
            ShadeShape(img, 0.18f);
            img.FillRect(6, 3, 12, 2, t.light);
            img.FillRect(6, 23, 24, 2, sole.mid);
            img.FillRect(7, 25, 7, 2, ParseColor("#a0a8b8"));
            img.FillPolygon({{7, 27}, {14, 27}, {10.5f, 31}}, ParseColor("#f07020"));
            img.FillPolygon({{9, 27}, {12, 27}, {10.5f, 30}}, ParseColor("#f8e050"));
            img.FillRect(9, 8, 6, 3, kGold);
            break;
        }
        default: {  // sneaker (golden ones too): laced upper, a stripe, a white rubber sole
            img.FillPolygon({{4, 11}, {12, 10}, {16, 14}, {25, 16}, {29, 19}, {29, 23}, {3, 23}}, t.mid);
            ShadeShape(img, 0.18f);
            img.FillRect(3, 23, 27, 3, sole.light), img.FillRect(3, 25, 27, 1, sole.dark);
            img.FillRect(25, 20, 5, 3, sole.light);  // toe cap
            const Rgba stripe = v == 3 ? t.shine : ParseColor("#3c62c8");
            img.ThickLine(7, 20, 18, 16, 2, stripe);
            for (int k = 0; k < 3; ++k)
                img.Line(12 + k * 3, 12 + k, 14 + k * 3, 14 + k, v == 3 ? t.dark : kInk);
            img.FillRect(3, 11, 4, 3, v == 3 ? t.dark : ParseColor("#3c62c8"));  // heel tab
            if (v == 3) img.Set(8, 13, kWhite), img.Set(20, 18, kWhite);
            break;
        }
    }
}

// The right one of a spread pair, seen from behind, its root at the middle of the cell.
void Wing(Image& img, const Tones& t, int v, uint8_t alpha) {
    const Rgba m = WithAlpha(t.mid, alpha), l = WithAlpha(t.light, alpha), d = WithAlpha(t.dark, alpha),
               s = WithAlpha(t.shine, alpha);
    switch (v) {
        case 1:
        case 3: {  // membrane on finger bones
            img.FillPolygon({{16, 12},
                             {24, 3},
                             {31, 8},
                             {30, 14},
                             {28, 13},
                             {29, 20},
                             {26, 18},
                             {25, 25},
                             {22, 21},
                             {17, 22}},
                            m);
            if (v == 3) img.FillPolygon({{19, 13}, {24, 7}, {27, 16}, {23, 19}, {18, 19}}, l);
            img.ThickLine(16, 12, 24, 3, 1.6f, d);
            for (const auto& tip : {std::pair{31.f, 8.f}, {29.f, 20.f}, {25.f, 25.f}})
                img.Line(24, 3, static_cast<int>(tip.first), static_cast<int>(tip.second), d);
            if (v == 3) {  // claw and spines of a dragon
                img.FillPolygon({{23, 3}, {26, 0}, {25, 4}}, s);
                img.FillPolygon({{18, 9}, {18, 6}, {20, 8}}, d),
                    img.FillPolygon({{21, 6}, {21, 3}, {23, 5}}, d);
            }
            break;
        }
        case 2:
        case 4: {  // two rounded lobes
            img.FillEllipse(24, 10, 7, 7, m);
            img.FillEllipse(22, 22, 5, 5, m);
            img.FillRect(16, 11, 4, 11, m);
            if (v == 2) {
                img.FillCircle(25, 9, 3, s), img.FillCircle(25, 9, 1.5f, d), img.FillCircle(22, 22, 2, d);
            } else {
                img.Line(17, 13, 28, 6, l), img.Line(17, 17, 25, 24, l);
            }
            break;
        }
        case 6:
        case 8: {  // fanned plates (metal) or shards (crystal)
            for (int k = 0; k < 4; ++k) {
                const float a = -0.6f + k * 0.42f, len = 15.f - k * 2;
                const float tx = 16 + std::cos(a) * len, ty = 14 + std::sin(a) * len;
                img.FillPolygon({{16, 12.f + k}, {tx, ty - 2}, {tx + 1, ty + 2}, {16, 15.f + k}},
                                k % 2 ? l : m);
                if (v == 8) img.Set(static_cast<int>(tx) - 2, static_cast<int>(ty), d);
            }
            if (v == 6) img.Line(18, 12, 28, 6, s);
            break;
        }
        default: {  // feathered: a leading edge sweeping up, three tiers of feathers hanging below
            img.FillPolygon(
                {{16, 11}, {22, 5}, {30, 2}, {31, 9}, {29, 16}, {26, 22}, {22, 27}, {18, 24}, {16, 18}}, m);
            for (int k = 0; k < 5; ++k) {  // long flight feathers along the outer edge
                const float fx = 29.f - k * 2.6f, fy = 10.f + k * 4;
                img.FillEllipse(fx, fy, 2, 3.2f, k % 2 ? l : m);
                img.Line(static_cast<int>(fx), static_cast<int>(fy) + 2, static_cast<int>(fx) - 7,
                         static_cast<int>(fy) - 4, d);
            }
            img.FillPolygon({{17, 11}, {23, 6}, {29, 4}, {24, 10}, {18, 14}}, l);  // the covert feathers
            img.ThickLine(16, 11, 30, 2, 1.4f, s);
            if (v == 5 || v == 7 || v == 9 || v == 10) {
                const Rgba star = v == 10 ? WithAlpha(HueShift(t.mid, 0.5f), alpha) : s;
                img.Set(24, 13, star), img.Set(21, 19, star), img.Set(27, 8, star);
            }
            if (v == 10)
                for (int k = 0; k < 5; ++k)
                    img.FillRect(18 + k * 2, 16 + k, 2, 2, WithAlpha(HueShift(t.mid, k / 5.f), alpha));
            break;
        }
    }
}

// Face things front on and alone: the worn frame is a profile a few pixels tall, and on a head
// they would be a bald face with a smudge.
void Lens(Image& img, float cx, float cy, float rx, float ry, Rgba frame, Rgba glass) {
    img.FillEllipse(cx, cy, rx, ry, frame);
    img.FillEllipse(cx, cy, rx - 1.5f, ry - 1.5f, glass);
    img.Line(static_cast<int>(cx - rx / 2), static_cast<int>(cy - 1), static_cast<int>(cx - 1),
             static_cast<int>(cy - ry / 2), WithAlpha(kWhite, 200));
}

void Heart(Image& img, float cx, float cy, float r, Rgba c) {
    img.FillCircle(cx - r / 2, cy - r / 3, r / 2 + 0.5f, c),
        img.FillCircle(cx + r / 2, cy - r / 3, r / 2 + 0.5f, c);
    img.FillPolygon({{cx - r - 0.5f, cy - r / 5}, {cx + r + 0.5f, cy - r / 5}, {cx, cy + r}}, c);
}

void Face(Image& img, const Tones& t, int v) {
    const Rgba glass = WithAlpha(ParseColor("#d8f0ff"), 150);
    switch (v) {
        case 1:  // round glasses
            Lens(img, 9, 16, 6, 6, t.mid, glass), Lens(img, 23, 16, 6, 6, t.mid, glass);
            img.ThickLine(14, 14, 18, 14, 1.5f, t.mid);
            img.Line(1, 14, 3, 14, t.mid), img.Line(29, 14, 31, 14, t.mid);
            break;
        case 2:  // eye patch on its strap
            img.ThickLine(1, 8, 31, 19, 1.5f, t.mid);
            img.FillEllipse(20, 17, 6, 5, t.mid), img.FillEllipse(19, 15, 3, 2, t.light);
            break;
        case 3:  // monocle on a chain
            img.FillCircle(14, 13, 8, t.mid), img.FillCircle(14, 13, 6, glass);
            img.Line(9, 11, 12, 8, WithAlpha(kWhite, 220));
            for (int k = 0; k < 6; ++k)
                img.FillCircle(20.f + k * 1.3f, 20.f + k * 1.8f, 0.9f, k % 2 ? t.light : t.dark);
            break;
        case 4:  // clown nose: a red ball
            img.FillCircle(16, 16, 9, t.mid), img.FillCircle(13, 13, 3, t.light),
                img.FillRect(11, 11, 2, 2, t.shine);
            break;
        case 5:  // ski goggles on their band
            img.FillRect(1, 13, 30, 5, kInk);
            img.FillEllipse(16, 15.5f, 13, 7, t.dark), img.FillEllipse(16, 15.5f, 11, 5, t.mid);
            img.FillEllipse(12, 13.5f, 5, 2, t.shine);
            img.FillRect(15, 18, 2, 3, t.dark);
            break;
        case 6:  // heart-shaped glasses
            Heart(img, 9, 15, 6, t.mid), Heart(img, 23, 15, 6, t.mid);
            Heart(img, 9, 15, 4, t.light), Heart(img, 23, 15, 4, t.light);
            img.ThickLine(14, 13, 18, 13, 1.5f, t.mid);
            img.Set(6, 12, kWhite), img.Set(20, 12, kWhite);
            break;
        case 7:  // visor: one glowing band
            img.FillPolygon({{2, 11}, {30, 11}, {27, 21}, {5, 21}}, t.dark);
            img.FillPolygon({{4, 13}, {28, 13}, {26, 19}, {6, 19}}, t.mid);
            img.FillRect(6, 14, 20, 1, t.shine);
            break;
        case 8:  // blush: two rosy cheeks
            for (float x : {8.f, 24.f}) {
                img.FillEllipse(x, 17, 6, 4, WithAlpha(t.mid, 200));
                img.FillEllipse(x - 1, 16, 3, 2, WithAlpha(t.light, 220));
            }
            return;
        default:  // sunglasses
            for (float x : {9.f, 23.f}) {
                img.FillPolygon({{x - 6, 11}, {x + 6, 11}, {x + 5, 19}, {x - 5, 19}}, t.mid);
                img.Line(static_cast<int>(x) - 4, 17, static_cast<int>(x) - 1, 12, t.light);
                img.Set(static_cast<int>(x) - 3, 13, t.shine);
            }
            img.FillRect(15, 11, 3, 2, t.mid);
            img.Line(1, 12, 3, 12, t.mid), img.Line(29, 12, 31, 12, t.mid);
            break;
    }
}

void FaceTwo(Image& img, const Tones& t, int v) {
    switch (v) {
        case 1:  // mustache with curled ends
            img.FillEllipse(11, 16, 6, 3.5f, t.mid), img.FillEllipse(21, 16, 6, 3.5f, t.mid);
            img.FillCircle(4.5f, 13.5f, 2, t.mid), img.FillCircle(27.5f, 13.5f, 2, t.mid);
            img.Line(9, 15, 14, 15, t.light), img.Line(18, 15, 23, 15, t.light);
            break;
        case 2:  // surgical mask: pleats and ear loops
            img.FillPolygon({{7, 9}, {25, 9}, {27, 16}, {24, 24}, {8, 24}, {5, 16}}, t.mid);
            for (int y : {13, 17, 21})
                img.Line(8, y, 24, y, t.dark);
            img.Line(7, 10, 2, 14, kWhite), img.Line(25, 10, 30, 14, kWhite);
            img.Line(8, 23, 2, 18, kWhite), img.Line(24, 23, 30, 18, kWhite);
            break;
        case 3:  // ninja mask: all cloth but the eye slit
            img.FillEllipse(16, 16, 14, 13, t.mid);
            img.FillRect(5, 12, 22, 5, ParseColor("#f0c090"));
            img.FillRect(10, 13, 3, 3, kInk), img.FillRect(19, 13, 3, 3, kInk);
            img.FillRect(3, 18, 26, 1, t.dark);
            img.ThickLine(26, 8, 31, 4, 2, t.light);
            break;
        case 4:  // scarf: a wrapped band and a fringed tail
            img.FillRect(3, 8, 26, 8, t.mid);
            img.FillRect(19, 15, 6, 13, t.mid);
            for (int x = 5; x < 28; x += 5)
                img.FillRect(x, 8, 2, 8, t.light);
            img.FillRect(19, 20, 6, 2, t.light);
            for (int x = 19; x < 25; x += 2)
                img.FillRect(x, 28, 1, 2, t.dark);
            break;
        case 5:  // bandana: a spotted triangle tied behind
            img.FillPolygon({{3, 8}, {29, 8}, {16, 28}}, t.mid);
            img.FillRect(3, 8, 26, 2, t.dark);
            for (const auto& d : {std::pair{9, 12}, {16, 13}, {22, 12}, {13, 18}, {19, 18}, {16, 23}})
                img.FillRect(d.first, d.second, 2, 2, kWhite);
            break;
        case 6:  // gas mask: two eyepieces and a filter
            img.FillEllipse(16, 14, 13, 11, t.mid);
            Lens(img, 10, 12, 4.5f, 4.5f, t.dark, WithAlpha(ParseColor("#a0d8e0"), 220));
            Lens(img, 22, 12, 4.5f, 4.5f, t.dark, WithAlpha(ParseColor("#a0d8e0"), 220));
            img.FillCircle(16, 24, 5, t.dark), img.FillCircle(16, 24, 3, t.light);
            for (int k = -1; k <= 1; ++k)
                img.Line(16 + k * 2, 22, 16 + k * 2, 26, t.dark);
            break;
        case 7:  // bow tie
            img.FillPolygon({{3, 8}, {14, 14}, {14, 18}, {3, 24}}, t.mid);
            img.FillPolygon({{29, 8}, {18, 14}, {18, 18}, {29, 24}}, t.mid);
            img.FillRect(13, 12, 6, 8, t.dark);
            img.Line(5, 11, 10, 14, t.light), img.Line(27, 11, 22, 14, t.light);
            break;
        case 8:  // gold chain with a pendant
            for (int k = 0; k <= 12; ++k) {
                const float a = 3.14159f * k / 12;
                img.FillCircle(16 - std::cos(a) * 12, 6 + std::sin(a) * 14, 1.4f, k % 2 ? t.light : t.mid);
            }
            img.FillPolygon({{16, 19}, {21, 24}, {16, 30}, {11, 24}}, t.mid);
            img.FillRect(15, 22, 2, 2, t.shine);
            break;
        default:  // beard under a mustache, the mouth between
            img.FillPolygon(
                {{3, 5}, {8, 10}, {16, 9}, {24, 10}, {29, 5}, {29, 15}, {25, 25}, {16, 30}, {7, 25}, {3, 15}},
                t.mid);
            img.FillEllipse(16, 16, 4, 2, ParseColor("#8a3030"));
            img.FillEllipse(11, 13, 5, 2.5f, t.dark), img.FillEllipse(21, 13, 5, 2.5f, t.dark);
            for (int k = 0; k < 5; ++k)
                img.Line(8 + k * 4, 19 + (k % 2), 10 + k * 3, 25, t.light);
            break;
    }
    ShadeShape(img, 0.12f);
}
}  // namespace

bool PaintWornIcon(Image& img, const CatalogEntry& item) {
    const Art& a = item.art;
    const Tones t = TonesOf(a.color);
    if (a.style == "shirt") {
        Shirt(img, t, a.IntArg(0), a.Arg(0));
    } else if (a.style == "shoes") {
        Shoe(img, t, a.IntArg(0));
    } else if (a.style == "face") {
        Face(img, t, a.IntArg(0));
    } else if (a.style == "face2") {
        FaceTwo(img, t, a.IntArg(0));
    } else if (a.style == "wings") {
        const int v = a.IntArg(0);
        const uint8_t alpha = v == 4 ? 190 : 255;
        Image right(32, 32);
        Wing(right, t, v, alpha);
        ShadeShape(right, 0.12f);
        // The far wing is the near one mirrored and a shade darker, so the pair reads in depth.
        Image left = right.FlippedX();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (const Rgba p = left.GetPixel(x, y); p.a) left.SetPixel(x, y, Shade(p, 0.85f));
        img.Draw(left, -1, 0);
        img.Draw(right, 1, 0);
        img.Outline(WithAlpha(t.outline, alpha));
        return true;
    } else {
        return false;
    }
    img.Outline(t.outline);
    return true;
}

}  // namespace tessera::assetgen
