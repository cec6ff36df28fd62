#include "WearableArt.h"

#include <algorithm>
#include <cmath>

#include "PaintKit.h"
#include "PlayerArt.h"

namespace tessera::assetgen {

namespace {

const Rgba kInk = ParseColor("#2a2030");

struct Ctx {
    Image& img;
    const Pose& p;
    Tones t;
    int top;  // head top
    int v;
    std::string name;
};

void Hair(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const int y = c.top;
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
        img.FillRect(12, y - 9, 2, 6, t.light);
    } else if (n == "cowboy") {
        img.FillRect(6, y, 20, 2, t.mid);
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
        img.FillEllipse(15.5f, y + 2, 7, 6, t.mid);
        img.FillRect(9, y + 2, 14, 1, t.dark);
        if (n == "viking") {
            const Tones horn = TonesOf("#f0e8d0");
            img.FillPolygon({{9, y + 1.f}, {5, y - 5.f}, {7, y + 2.f}}, horn.mid);
            img.FillPolygon({{22, y + 1.f}, {26, y - 5.f}, {24, y + 2.f}}, horn.mid);
        } else {
            img.FillRect(9, y + 2, 14, 8, t.mid);
            img.FillRect(17, y + 5, 6, 1, kInk);  // visor slit
            img.FillRect(14, y - 6, 2, 3, ParseColor("#c83c3c"));
        }
        img.FillRect(11, y - 2, 4, 2, t.shine);
    } else if (n == "pirate") {
        img.FillPolygon({{7, y + 1.f}, {25, y + 1.f}, {21, y - 5.f}, {11, y - 5.f}}, t.mid);
        img.FillCircle(16, y - 2, 1.5f, ParseColor("#f4f4f4"));
    } else if (n == "chef") {
        img.FillRect(10, y - 1, 12, 3, t.dark);
        img.FillEllipse(15.5f, y - 5, 7, 5, t.mid);
    } else if (n == "santa") {
        img.FillRect(9, y - 1, 14, 3, ParseColor("#f4f4f4"));
        img.FillPolygon({{10, y - 1.f}, {22, y - 1.f}, {7, y - 7.f}}, t.mid);
        img.FillCircle(7, y - 7, 2, ParseColor("#f4f4f4"));
    } else if (n == "halo") {
        img.FillEllipse(15.5f, y - 4, 7, 2, t.mid);
        img.FillEllipse(15.5f, y - 4, 4.5f, 0.9f, Rgba{0, 0, 0, 0});
        Image clear = img;
        for (int yy = 0; yy < 32; ++yy)
            for (int xx = 0; xx < 32; ++xx) {
                const float dx = (xx + 0.5f - 15.5f) / 4.5f, dy = (yy + 0.5f - (y - 4)) / 0.9f;
                if (dx * dx + dy * dy <= 1) img.Set(xx, yy, Rgba{});
            }
    } else if (n == "crown" || n == "crown2") {
        img.FillRect(10, y - 2, 12, 3, t.mid);
        for (int k = 0; k < 4; ++k)
            img.FillPolygon(
                {{10.f + k * 3.7f, y - 2.f}, {11.8f + k * 3.7f, y - 7.f}, {13.6f + k * 3.7f, y - 2.f}},
                t.mid);
        img.Set(13, y - 1, ParseColor("#e0304c")), img.Set(18, y - 1, ParseColor("#3c70e8"));
        if (n == "crown2") img.FillCircle(15.5f, y - 4, 1.5f, ParseColor("#a0f0ff"));
        img.FillRect(10, y - 2, 12, 1, t.shine);
    } else if (n == "apple") {
        img.FillEllipse(15.5f, y + 5, 8, 8, t.mid);
        img.FillEllipse(12, y + 2, 2.5f, 2, t.shine);
        img.FillRect(15, y - 5, 2, 3, ParseColor("#6a4428"));
        img.FillEllipse(19, y - 4, 3, 1.5f, ParseColor("#4caa3c"));
        img.FillRect(18, y + 4, 2, 2, kInk);
    } else if (n == "frog") {
        img.FillEllipse(15.5f, y + 3, 8, 6, t.mid);
        img.FillRect(9, y + 4, 14, 6, t.mid);
        img.FillRect(15, y + 4, 8, 8, Rgba{});  // face opening
        img.FillCircle(12, y - 2, 3, t.mid), img.FillCircle(19, y - 2, 3, t.mid);
        img.FillCircle(12, y - 2, 1.5f, ParseColor("#f4f4f4")),
            img.FillCircle(19, y - 2, 1.5f, ParseColor("#f4f4f4"));
        img.Set(12, y - 2, kInk), img.Set(19, y - 2, kInk);
    } else if (n == "horse") {
        img.FillRect(9, y - 1, 12, 13, t.mid);
        img.FillRect(17, y + 5, 9, 7, t.mid);
        img.FillRect(24, y + 8, 2, 2, kInk);
        img.FillRect(17, y + 2, 2, 2, kInk);
        img.FillRect(7, y - 2, 4, 12, t.dark);  // mane
        img.FillPolygon({{11, y - 1.f}, {13, y - 5.f}, {15, y - 1.f}}, t.mid);
    } else {
        switch (c.v) {
            case 1:
                base(12);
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
                img.FillEllipse(15.5f, y + 1, 9, 5.5f, t.mid);
                img.FillRect(9, y + 2, 3, 6, t.mid);
                break;
            case 5:
                base(8);
                img.FillRect(20, y + 2, 2, 6, t.mid);
                break;
            case 6:
            case 7: {
                base(6);
                const Tones tip = TonesOf(c.v == 6 ? "#f8e050" : "#d080ff");
                for (int k = 0; k < 5; ++k) {
                    const float x = 8.f + k * 3.2f;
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

void Chest(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const Pose& p = c.p;
    const int y = 14 + p.lift;
    if (c.name == "cape") {
        const float sway = p.frontArmDeg > 100 ? -3.f : p.lift ? 1.f : 0.f;
        img.FillPolygon({{13, y + 0.f}, {17, y + 0.f}, {11 + sway, 28.f}, {5 + sway, 28.f}}, t.mid);
        img.FillRect(11, y, 10, 2, t.dark);
        img.FillCircle(18, y + 1.f, 1.2f, ParseColor("#f0c030"));
        return;
    }
    const int v = c.v;
    const int bottom = v == 3 ? 25 : 21;
    img.FillRect(11, y, 10, bottom - y + 1, t.mid);
    img.FillRect(11, y, 10, 1, t.light);
    img.FillRect(11, y, 1, bottom - y + 1, t.light);
    const bool sleeves = v != 5 && v != 6;
    const float sleeveLen = v == 0 ? 3.f : 6.f;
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
    img.Outline(t.outline);
    if (sleeves) {
        sleeve(BackShoulder(p), p.backArmDeg, TonesOf(t.dark));
        sleeve(FrontShoulder(p), p.frontArmDeg, t);
    }
}

void Pants(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const Pose& p = c.p;
    if (c.v == 2) {
        img.FillPolygon({{11, 19.f}, {21, 19.f}, {23, 26.f}, {9, 26.f}}, t.mid);
        img.FillRect(11, 19, 10, 1, t.light);
        for (int x = 11; x < 22; x += 3)
            img.FillRect(x, 22, 1, 4, t.dark);
    } else {
        img.FillRect(11, 19, 10, 3, t.mid);
        for (bool front : {false, true}) {
            const int x = LegLeft(p, front), bottom = LegBottom(p, front);
            const int end = c.v == 1 ? 24 : bottom;
            const Tones& tone = front ? t : TonesOf(t.dark);
            img.FillRect(x, 21, 4, end - 21 + 1, tone.mid);
            img.FillRect(x, 21, 1, end - 21 + 1, tone.light);
            if (c.v == 3) img.FillRect(x, 24, 4, 1, tone.shine);
        }
        img.FillRect(11, 19, 10, 1, t.dark);
        img.Set(16, 19, ParseColor("#f0c030"));
    }
    img.Outline(t.outline);
}

void Shoes(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    for (bool front : {false, true}) {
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
                img.FillCircle(x + 1.f, b + 3.5f, 1, kInk);
                img.FillCircle(x + 4.f, b + 3.5f, 1, kInk);
                break;
            case 5:
                img.FillRect(x, b + 1, 8, 2, tone.mid);
                img.FillRect(x + 5, b + 2, 3, 1, tone.light);
                break;
            case 6:
                img.FillRect(x, b - 1, 5, 4, tone.mid);
                if ((c.p.lift + c.p.frontLegUp) % 2 == 0)
                    img.FillRect(x + 1, b + 3, 3, 1, ParseColor("#f0a020"));
                break;
            case 9:
                img.FillRect(x, b - 2, 4, 3, tone.mid);
                img.FillRect(x, b + 1, 5, 2, tone.mid);
                img.Set(x + 3, b + 1, kInk);
                break;
            default:
                img.FillRect(x, b + 1, 5, 2, tone.mid);
                img.FillRect(x, b + 2, 5, 1, c.v == 3 ? tone.shine : ParseColor("#f4f4f4"));
                break;
        }
        if (c.v == 3)
            img.FillPolygon({{x + 0.f, b + 1.f}, {x - 3.f, b - 1.f}, {x - 1.f, b + 2.f}},
                            ParseColor("#fff4b0"));
    }
    img.Outline(t.outline);
}

void Wings(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const float ax = 12.5f, ay = 16.f + c.p.lift;
    const float fold = c.p.wingFlap ? 3.f : 0.f;
    auto wing = [&](float dx, float dy, const Tones& tone, uint8_t alpha) {
        const Rgba m = WithAlpha(tone.mid, alpha), l = WithAlpha(tone.light, alpha),
                   d = WithAlpha(tone.dark, alpha);
        const float x = ax + dx, y = ay + dy;
        switch (c.v) {
            case 1:
            case 3:  // membrane with finger bones
                img.FillPolygon({{x, y},
                                 {x - 9, y - 9 + fold},
                                 {x - 11, y - 2 + fold},
                                 {x - 8, y + 1},
                                 {x - 9, y + 5},
                                 {x - 4, y + 4},
                                 {x - 3, y + 8}},
                                m);
                img.Line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x - 9),
                         static_cast<int>(y - 9 + fold), d);
                img.Line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x - 8),
                         static_cast<int>(y + 1), d);
                if (c.v == 3)
                    img.FillPolygon({{x - 9, y - 9 + fold}, {x - 10, y - 12 + fold}, {x - 7, y - 9 + fold}},
                                    d);
                break;
            case 2:
            case 4:  // two rounded lobes
                img.FillEllipse(x - 5, y - 4 + fold / 2, 6, 5, m);
                img.FillEllipse(x - 4, y + 4, 4, 3.5f, m);
                if (c.v == 2)
                    img.FillCircle(x - 6, y - 4 + fold / 2, 1.8f, WithAlpha(tone.shine, alpha)),
                        img.FillCircle(x - 4, y + 4, 1.2f, d);
                else
                    img.FillEllipse(x - 5, y - 4 + fold / 2, 3, 2, WithAlpha(tone.shine, alpha));
                break;
            case 6:
            case 8:  // angular plates or shards
                for (int k = 0; k < 4; ++k) {
                    const float len = 11.f - k * 2;
                    const float yy = y - 6 + k * 3 + fold * (1 - k / 3.f);
                    img.FillPolygon({{x, yy + 1}, {x - len, yy - 2}, {x - len + 2, yy + 2}, {x, yy + 3}},
                                    k % 2 ? l : m);
                }
                break;
            default: {  // feathered
                for (int k = 0; k < 5; ++k) {
                    const float len = 11.f - k * 1.6f;
                    const float yy = y - 7 + k * 3.f + fold * (1 - k / 4.f);
                    img.FillEllipse(x - len / 2 - 1, yy, len / 2 + 1, 2.2f, k % 2 ? l : m);
                }
                img.FillEllipse(x - 2, y - 2, 3, 5, m);
                if (c.v == 5 || c.v == 7 || c.v == 9 || c.v == 10) {
                    const Rgba star =
                        c.v == 10 ? WithAlpha(HueShift(tone.mid, 0.5f), alpha) : WithAlpha(tone.shine, alpha);
                    img.Set(static_cast<int>(x - 6), static_cast<int>(y - 5), star);
                    img.Set(static_cast<int>(x - 3), static_cast<int>(y + 2), star);
                    img.Set(static_cast<int>(x - 8), static_cast<int>(y), star);
                }
                if (c.v == 10)
                    for (int k = 0; k < 5; ++k)
                        img.FillRect(static_cast<int>(x - 10 + k * 2), static_cast<int>(y - 7 + k * 3 + fold),
                                     2, 1, WithAlpha(HueShift(tone.mid, k / 5.f), alpha));
                break;
            }
        }
    };
    const uint8_t alpha = c.v == 4 ? 170 : 255;
    wing(3, -2, TonesOf(t.dark), alpha);
    wing(0, 0, t, alpha);
    img.Outline(WithAlpha(t.outline, alpha));
}

void Face(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const int y = c.top;
    switch (c.v) {
        case 1:
            img.FillRect(16, y + 4, 6, 5, t.mid);
            img.FillRect(17, y + 5, 4, 3, Rgba{});
            img.FillRect(11, y + 5, 5, 1, t.mid);
            break;
        case 2:
            img.FillRect(17, y + 4, 4, 4, t.mid);
            img.Line(10, y + 2, 22, y + 5, t.mid);
            break;
        case 3:
            img.FillCircle(19, y + 6.5f, 2.6f, t.mid);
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

void FaceTwo(Ctx& c) {
    Image& img = c.img;
    const Tones& t = c.t;
    const int y = c.top;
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
            img.FillRect(15, neck, 2, 2, t.dark);
            break;
        case 8:
            for (int k = 0; k < 6; ++k)
                img.Set(12 + k + (k > 2), neck + 1 + (k < 3 ? k : 5 - k), t.shine);
            img.FillCircle(16, neck + 4.f, 1.3f, t.mid);
            break;
        default:
            img.FillRect(15, y + 8, 7, 4, t.mid);
            img.FillRect(17, y + 12, 4, 2, t.mid);
            img.FillRect(17, y + 8, 4, 1, Rgba{});
            break;
    }
    img.Outline(t.outline);
}

void Hand(Ctx& c, const Image& icon) {
    const Image half = HalfSize(icon);
    const Point h = FrontHand(c.p);
    // Hand-held pictures are drawn handle-down-left; the handle sits in the hand.
    c.img.Draw(half, static_cast<int>(std::lround(h.x)) - 4, static_cast<int>(std::lround(h.y)) - 11);
}

}  // namespace

Image HalfSize(const Image& img) {
    Image out(img.Width() / 2, img.Height() / 2);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            Rgba best{};
            for (int k = 0; k < 4; ++k) {
                const Rgba p = img.Get(x * 2 + k % 2, y * 2 + k / 2);
                if (p.a > best.a || (p.a == best.a && p.r + p.g + p.b < best.r + best.g + best.b)) best = p;
            }
            out.Set(x, y, best);
        }
    return out;
}

Image PaintCostume(const CatalogEntry& item, const Image& handIcon, int animation, int frame) {
    Image img = NewFrame();
    const Pose p = PoseFor(animation, frame);
    Ctx c{img, p, TonesOf(item.art.color), HeadTop(p), item.art.IntArg(0), item.art.Arg(0)};
    if (item.Has("pet")) return img;  // a pet is drawn by itself beside the player, not on the body
    switch (item.typeID) {
        case 3:
            Hair(c);
            img.Outline(c.t.outline);
            break;
        case 4:
            Chest(c);
            break;
        case 5:
            Pants(c);
            break;
        case 6:
            Shoes(c);
            break;
        case 7:
            Wings(c);
            break;
        case 8:
            Face(c);
            break;
        case 9:
            Hand(c, handIcon);
            break;
        case 10:
            FaceTwo(c);
            break;
        default:
            break;
    }
    return img;
}

Image WearableIcon(const CatalogEntry& worn) {
    // Items drawn like clothes but not worn (an old boot fished up) take the slot their style implies.
    CatalogEntry item = worn;
    if (!item.IsWearable()) {
        static const std::pair<const char*, int> slots[] = {
            {"hair", 3}, {"shirt", 4}, {"pants", 5}, {"shoes", 6}, {"wings", 7}, {"face", 8}, {"face2", 10}};
        for (const auto& [style, type] : slots)
            if (item.art.style == style) item.typeID = type;
    }
    Image layer = PaintCostume(item, Image(32, 32), 0, 0);
    int x0 = kFrameWidth, y0 = kFrameHeight, x1 = -1, y1 = -1;
    auto grow = [&](int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    };
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (layer.GetPixel(x, y).a) grow(x, y);
    if (x1 < 0) return Image(32, 32);
    // Things worn on the head are shown on a head, which is what makes a hat read as a hat.
    // Clothes likewise on the body part they cover; wings and held things read well alone.
    struct Part {
        int type, x0, y0, x1, y1;
    };
    static const Part parts[] = {{3, 9, 1, 22, 14},  {8, 9, 1, 22, 14},  {10, 9, 1, 22, 14},
                                 {4, 9, 12, 22, 22}, {5, 9, 17, 22, 30}, {6, 9, 24, 23, 31}};
    for (const Part& part : parts) {
        if (part.type != item.typeID) continue;
        Image body = PaintBody(0, 0);
        body.Draw(layer, 0, -kFigureTop);
        layer = body;
        grow(part.x0, kFigureTop + part.y0);
        grow(part.x1, kFigureTop + part.y1);
    }
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    Image out(32, 32);
    auto crop = [&](int cw, int ch) {
        Image c(cw, ch);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                c.SetPixel(x, y, layer.GetPixel(x0 + x, y0 + y));
        return c;
    };
    if (w <= 16 && h <= 16)
        out.Draw(crop(w, h).Scaled(2), (32 - w * 2) / 2, (32 - h * 2) / 2);
    else
        out.Draw(crop(std::min(w, 32), std::min(h, 32)), (32 - std::min(w, 32)) / 2,
                 (32 - std::min(h, 32)) / 2);
    return out;
}

}  // namespace tessera::assetgen
