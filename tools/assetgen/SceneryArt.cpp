/*
 * Paints the scenery of the game from code: far and near backgrounds, sun and clouds, effect
 * frames, cracks, small weapon pictures and news cards. Each Paint function builds a fresh Image,
 * draws back to front so that later shapes cover earlier ones, and returns it; nothing is kept
 * between calls. A theme name picks both the colours, through PaletteOf, and the seed of the
 * random shapes, through ThemeSeed. The far and near pictures of one theme therefore share a
 * palette, while offsets on the seed keep their ridges different.
 */
#include "SceneryArt.h"

#include <algorithm>
#include <cmath>

#include "PaintKit.h"
#include "PixelFont.h"

namespace tessera::assetgen {

namespace {

constexpr float kPi = 3.14159265f;

// The roles shift with the theme: accent colours the stars and lit windows at night, the crystals
// in the cave, the cacti in the desert and the snow on the far ridge.
struct Palette {
    Rgba skyTop, skyBottom, far, mid, nearColor, accent;
};

// Any name not tested here, "forest" among them, falls through to the green palette at the end, so
// a misspelt theme paints without an error.
Palette PaletteOf(const std::string& theme) {
    if (theme == "desert")
        return {ParseColor("#f0a860"), ParseColor("#f8e0a0"), ParseColor("#d8a070"),
                ParseColor("#c08050"), ParseColor("#7a5a3a"), ParseColor("#4c8a3c")};
    if (theme == "night")
        return {ParseColor("#0c1030"), ParseColor("#2c3070"), ParseColor("#262a58"),
                ParseColor("#1a1c40"), ParseColor("#0e0e22"), ParseColor("#f0e070")};
    if (theme == "snow")
        return {ParseColor("#8ab8e0"), ParseColor("#e0f0ff"), ParseColor("#b8cce0"),
                ParseColor("#e8f0f8"), ParseColor("#2e5040"), ParseColor("#ffffff")};
    if (theme == "cave")
        return {ParseColor("#1a1620"), ParseColor("#2e2838"), ParseColor("#3a3444"),
                ParseColor("#2a2432"), ParseColor("#16121a"), ParseColor("#60f0e0")};
    if (theme == "ocean")
        return {ParseColor("#4a90e0"), ParseColor("#bfe4ff"), ParseColor("#2a70c0"),
                ParseColor("#3a88d8"), ParseColor("#1c4c90"), ParseColor("#ffffff")};
    return {ParseColor("#5aa0e8"), ParseColor("#c8e8ff"), ParseColor("#8ab8c8"),
            ParseColor("#5a9a6a"), ParseColor("#2e6a40"), ParseColor("#ffffff")};
}

// FNV-1a over the bytes of the name. The value depends on nothing else, which std::hash does not
// promise between library builds. The cast to uint8_t keeps the result the same whether char is
// signed or not.
uint32_t ThemeSeed(const std::string& theme) {
    uint32_t h = 2166136261u;
    for (char c : theme)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// A ridge line: sum of a few sines with phases chosen by seed.
float Ridge(float x, uint32_t seed, float roughness) {
    // The four waves are about 90, 43, 20 and 10 pixels long. Their sum can pass 1: with roughness
    // 0.5 the amplitudes add up to 1.875, so a ridge can stray almost twice the height given to
    // FillBelow.
    float y = 0, amp = 1, freq = 1.f / 90;
    for (int o = 0; o < 4; ++o) {
        y += std::sin(x * freq * 2 * kPi + Hash01(o, 0, seed) * 6.28f) * amp;
        amp *= roughness;
        freq *= 2.1f;
    }
    return y;
}

// Since y grows downwards, a positive ridge value lifts the edge above base. The banded option
// lightens just the topmost pixel of a column; where the ridge rises above the picture, the loop
// starts at 0 and that pixel is left out.
void FillBelow(Image& img, uint32_t seed, float base, float height, float rough, Rgba c, bool banded) {
    for (int x = 0; x < img.Width(); ++x) {
        const int top = static_cast<int>(base - Ridge(static_cast<float>(x), seed, rough) * height);
        for (int y = std::max(top, 0); y < img.Height(); ++y)
            img.Set(x, y, banded && y == top ? Mix(c, Rgba{255, 255, 255, 255}, 0.25f) : c);
    }
}

// Three stacked triangles, each narrower and higher than the last. For h 100 the half widths are
// 38, 30 and 22, and the tips stand 45, 67 and 89 above base. A snow colour with alpha 0 leaves
// the caps off.
void Pine(Image& img, float x, float base, float h, Rgba c, Rgba snow) {
    for (int k = 0; k < 3; ++k) {
        const float w = h * (0.38f - k * 0.08f), top = base - h * (0.45f + k * 0.22f);
        img.FillPolygon({{x - w, base - h * k * 0.22f}, {x, top}, {x + w, base - h * k * 0.22f}}, c);
        if (snow.a)
            img.FillPolygon({{x - w * 0.4f, top + h * 0.12f}, {x, top}, {x + w * 0.4f, top + h * 0.12f}},
                            snow);
    }
    img.FillRect(static_cast<int>(x) - 1, static_cast<int>(base), 3, 4, c);
}

}  // namespace

// Sky first, then the land of the theme. Cave and ocean return early with ground of their own; the
// other themes, night included, go on to the two hill ridges at the end.
Image PaintBackgroundFar(const std::string& theme) {
    const Palette p = PaletteOf(theme);
    const uint32_t seed = ThemeSeed(theme);
    Image img(kBackgroundWidth, kBackgroundHeight);
    for (int y = 0; y < img.Height(); ++y) {
        // Banded gradient: a few flat steps read as pixel art, a smooth ramp would not.
        const float t = std::floor(y / static_cast<float>(img.Height()) * 10) / 10;
        // Each of the ten steps covers 18 of the 180 rows. The step runs from 0 to 0.9, so the
        // lowest band stops just short of skyBottom.
        img.FillRect(0, y, img.Width(), 1, Mix(p.skyTop, p.skyBottom, t));
    }
    if (theme == "night") {
        for (int k = 0; k < 90; ++k) {
            Noise n(seed + k);
            img.Set(n.Range(0, 319), n.Range(0, 110), k % 5 ? Rgba{220, 220, 255, 255} : p.accent);
        }
        img.FillCircle(250, 54, 14, ParseColor("#f4f0d0"));
        // Covers the moon with a disc of sky, shifted right and up, to leave a crescent. The 0.2
        // is the gradient step of rows 36 to 53, where most of the disc lies, so the two must
        // change together.
        img.FillCircle(256, 50, 12, Mix(p.skyTop, p.skyBottom, 0.2f));
    } else if (theme == "cave") {
        FillBelow(img, seed, 150, 10, 0.5f, p.far, true);
        for (int k = 0; k < 16; ++k) {
            // Every stalactite has a generator of its own, so changing how many there are does not
            // move the others. The crystals below start at seed + 100, beyond the seeds used here.
            Noise n(seed + k * 3);
            const float x = n.Range(0, 319), len = n.Range(12, 48);
            img.FillPolygon({{x - 6, 0}, {x + 6, 0}, {x, len}}, p.far);
        }
        for (int k = 0; k < 10; ++k) {
            Noise n(seed + 100 + k);
            const float x = n.Range(10, 310), y = n.Range(120, 165);
            img.FillPolygon({{x - 3, y}, {x, y - 9}, {x + 3, y}}, p.accent);
            img.Set(static_cast<int>(x), static_cast<int>(y) - 6, Rgba{255, 255, 255, 255});
        }
        return img;
    }
    // The sun and the clouds are sprites of their own (PaintSun, PaintCloud), drawn at the tiles' pixel
    // size in the sky band of the view; painted into this picture they would be enlarged with it.
    if (theme == "ocean") {
        // The plain numbers from here on assume the 320 by 180 size set by kBackgroundWidth and
        // kBackgroundHeight; 110 is the horizon and 70 the rows left below it.
        img.FillRect(0, 110, 320, 70, p.mid);
        for (int y = 110; y < 180; y += 6)
            for (int x = (y / 6 % 2) * 10; x < 320; x += 20)
                img.FillRect(x, y, 8, 1, Mix(p.mid, Rgba{255, 255, 255, 255}, 0.35f));
        // Drawn after the ripples because the first ripple row also lies at y 110 and would break
        // up the horizon line.
        img.FillRect(0, 110, 320, 1, Mix(p.mid, Rgba{255, 255, 255, 255}, 0.5f));
        img.FillEllipse(230, 110, 26, 8, p.nearColor);
        return img;
    }
    FillBelow(img, seed, 110, theme == "snow" ? 30.f : 18.f, 0.45f, p.far, true);
    if (theme == "snow") {
        for (int x = 0; x < 320; ++x) {
            // Repeats the edge formula of FillBelow with the same seed, base, roughness and height
            // as the snow ridge above. If one of them changes in only one place, the six rows of
            // snow come away from the ridge.
            const int top = static_cast<int>(110 - Ridge(static_cast<float>(x), seed, 0.45f) * 30);
            for (int y = top; y < top + 6 && y < 180; ++y)
                img.Set(x, y, p.accent);
        }
    }
    // The nearer hills use a different seed so they do not repeat the outline behind them, and
    // they come last so they overlap it.
    FillBelow(img, seed + 7, 140, 12, 0.5f, p.mid, true);
    return img;
}

// Excludes by name, so a theme unknown to PaletteOf counts as a day sky, in line with the day
// colours it gets there.
bool HasSunAndClouds(const std::string& theme) {
    return theme != "night" && theme != "cave";
}

Image PaintSun(const std::string& theme) {
    Image img(28, 28);
    const Rgba core = theme == "desert" ? ParseColor("#fff0b0") : ParseColor("#fff8d8");
    img.FillCircle(14, 14, 13, Mix(core, ParseColor("#ffd870"), 0.35f));
    // The smaller radius leaves a rim of 1.5 pixels of the deeper yellow showing around the core.
    img.FillCircle(14, 14, 11.5f, core);
    img.FillCircle(11, 11, 4, Mix(core, Rgba{255, 255, 255, 255}, 0.6f));
    return img;
}

Image PaintCloud(int variant) {
    // Flat puffs on a level base: a lit top, a cooler underside.
    static const int sizes[kCloudCount][2] = {{48, 18}, {38, 15}, {30, 13}};
    // An out-of-range variant takes the nearest valid one, so 7 paints the smallest cloud.
    const int v = std::clamp(variant, 0, kCloudCount - 1);
    const int w = sizes[v][0], h = sizes[v][1];
    Image img(w, h);
    const Rgba body = WithAlpha(Rgba{255, 255, 255, 255}, 235);
    const float base = h - 4.5f;
    img.FillEllipse(w * 0.5f, base, w * 0.47f, 4, body);
    img.FillEllipse(w * 0.32f, base - 2, w * 0.2f, h * 0.3f, body);
    img.FillEllipse(w * 0.58f, h * 0.42f, w * 0.22f, h * 0.38f, body);
    if (v != 2) img.FillEllipse(w * 0.78f, base - 1, w * 0.14f, h * 0.25f, body);
    const Rgba under = WithAlpha(ParseColor("#d4e4f4"), 235);
    // Walks up each column to its lowest painted pixel, tints it and the painted one above it,
    // then stops. This has to follow all the puffs, as it traces their joint outline.
    for (int x = 0; x < w; ++x)
        for (int y = h - 1; y >= 0; --y)
            if (img.GetPixel(x, y).a) {
                img.SetPixel(x, y, under);
                if (y > 0 && img.GetPixel(x, y - 1).a) img.SetPixel(x, y - 1, under);
                break;
            }
    return img;
}

// Ground strip first, then trees, cacti or houses standing on it. Cave, ocean and unknown themes
// get the strip alone.
Image PaintBackgroundNear(const std::string& theme) {
    const Palette p = PaletteOf(theme);
    const uint32_t seed = ThemeSeed(theme) + 99;
    Image img(kBackgroundWidth, kBackgroundHeight);
    FillBelow(img, seed, 162, 6, 0.4f, p.nearColor, false);
    if (theme == "forest" || theme == "snow") {
        for (int k = 0; k < 22; ++k) {
            Noise n(seed + k);
            const float x = k * 15.f + n.Range(-4, 4), h = 26.f + n.Range(0, 24);
            // In snow every tree is a pine; in the forest every third one is, starting with the
            // first, and the rest are a trunk with two overlapping round crowns.
            if (theme == "snow" || k % 3 == 0) {
                Pine(img, x, 162, h, p.nearColor, theme == "snow" ? Rgba{240, 248, 255, 255} : Rgba{});
            } else {
                img.FillRect(static_cast<int>(x) - 1, 150, 3, 14, Shade(p.nearColor, 0.7f));
                img.FillCircle(x, 162 - h * 0.6f, h * 0.35f, p.nearColor);
                img.FillCircle(x - h * 0.2f, 162 - h * 0.45f, h * 0.25f, p.nearColor);
            }
        }
    } else if (theme == "desert") {
        for (int k = 0; k < 6; ++k) {
            const float x = 25.f + k * 55 + Hash01(k, 1, seed) * 20;
            img.FillRect(static_cast<int>(x) - 3, 128, 7, 36, p.accent);
            // Each arm is an upright and a crossbar that reaches the trunk, with the left arm set
            // lower than the right.
            img.FillRect(static_cast<int>(x) - 12, 140, 5, 12, p.accent),
                img.FillRect(static_cast<int>(x) - 12, 148, 12, 4, p.accent);
            img.FillRect(static_cast<int>(x) + 8, 134, 5, 12, p.accent),
                img.FillRect(static_cast<int>(x) + 3, 143, 10, 4, p.accent);
        }
    } else if (theme == "night") {
        for (int k = 0; k < 9; ++k) {
            // The remainders vary the houses without a generator: widths run from 22 to 33 and
            // heights from 30 to 69. With 36 pixels between left edges, at least 3 stay free
            // between neighbours. The extra 18 rows carry each wall down to the bottom edge.
            const int x = 10 + k * 36, w = 22 + (k * 7) % 12, h = 30 + (k * 13) % 40;
            img.FillRect(x, 162 - h, w, h + 18, p.nearColor);
            for (int wy = 162 - h + 4; wy < 158; wy += 7)
                for (int wx = x + 3; wx < x + w - 3; wx += 6)
                    if (Hash01(wx, wy, seed) > 0.55f) img.FillRect(wx, wy, 3, 3, p.accent);
        }
    }
    return img;
}

// Gives 0 for an unknown id. The entries here and in EffectFrameMs are matched by position, so a
// new effect needs kEffectCount and both tables changed; an entry left out would silently read as
// 0.
int EffectFrameCount(int effect) {
    static const int counts[kEffectCount] = {4, 5, 3, 3, 4, 3, 4};
    return effect >= 0 && effect < kEffectCount ? counts[effect] : 0;
}

int EffectFrameMs(int effect) {
    static const int ms[kEffectCount] = {70, 60, 70, 70, 70, 50, 60};
    return effect >= 0 && effect < kEffectCount ? ms[effect] : 0;
}

// Time enters only through t, which runs from 0 on the first frame to 1 on the last, as 0, 1/3,
// 2/3, 1 for four frames. Positions, radii and alpha are worked out from it, so frame must stay
// below EffectFrameCount. An unknown effect returns the picture untouched.
Image PaintEffectFrame(int effect, int frame) {
    Image img(32, 32);
    const int n = EffectFrameCount(effect);
    const float t = n > 1 ? static_cast<float>(frame) / (n - 1) : 0;
    const Rgba dust = ParseColor("#e8dcc8");
    // Falls from 255 to 76, so the last frame is still visible and the effect ends by being taken
    // away.
    const uint8_t fade = static_cast<uint8_t>(255 * (1 - t * 0.7f));
    switch (effect) {
        case 0:
        case 4: {  // dust puffs at the feet, spreading sideways
            // The puffs move from 4 to 13 pixels off centre while the radius shrinks from 3.5 to
            // 2; effect 4 is one pixel larger throughout.
            const float spread = 4 + t * 9, r = 3.5f - t * 1.5f + (effect == 4 ? 1 : 0);
            for (int side : {-1, 1}) {
                img.FillCircle(16 + side * spread, 27 - t * 3, r, WithAlpha(dust, fade));
                img.FillCircle(16 + side * spread * 0.5f, 28 - t * 2, r * 0.7f, WithAlpha(dust, fade));
            }
            break;
        }
        case 1: {  // a burst of sparkles
            for (int k = 0; k < 8; ++k) {
                // The eight crosses stand 45 degrees apart and fly from 3 to 14 pixels out, which
                // keeps their arms inside the 32 pixel frame.
                const float a = k * kPi / 4 + 0.3f, d = 3 + t * 11;
                const float x = 16 + std::cos(a) * d, y = 16 + std::sin(a) * d;
                const Rgba c = k % 2 ? ParseColor("#fff4b0") : ParseColor("#ffffff");
                img.FillRect(static_cast<int>(x) - 1, static_cast<int>(y), 3, 1, WithAlpha(c, fade));
                img.FillRect(static_cast<int>(x), static_cast<int>(y) - 1, 1, 3, WithAlpha(c, fade));
            }
            if (frame == 0) img.FillCircle(16, 16, 5, WithAlpha(Rgba{255, 255, 255, 255}, 200));
            break;
        }
        case 2:
        case 3: {  // a puff behind the first step
            // The dust goes against the walk: effect 2, the start to the right, throws it left.
            const int dir = effect == 2 ? -1 : 1;
            img.FillCircle(16 + dir * (2 + t * 7), 27 - t * 2, 3 - t, WithAlpha(dust, fade));
            img.FillCircle(16 + dir * (5 + t * 9), 28 - t * 4, 2 - t * 0.5f, WithAlpha(dust, fade));
            break;
        }
        case 5: {  // an impact star
            const float r = 5 + t * 6;
            for (int k = 0; k < 6; ++k) {
                const float a = k * kPi / 3;
                // The spokes start at 0.4 of their outer radius, so the gap in the middle widens
                // as the star grows from 5 to 11 pixels.
                img.ThickLine(16 + std::cos(a) * r * 0.4f, 16 + std::sin(a) * r * 0.4f, 16 + std::cos(a) * r,
                              16 + std::sin(a) * r, 2, WithAlpha(ParseColor("#fff8d0"), fade));
            }
            img.FillCircle(16, 16, 3 - t * 2, WithAlpha(Rgba{255, 255, 255, 255}, fade));
            break;
        }
        case 6: {  // red hit flash
            // The red disc fades from alpha 120 to 0 on the last frame, leaving only the five
            // specks, which use the slower fade. Their step of 1.256 radians is a fifth of a turn.
            img.FillCircle(16, 16, 10 - t * 4,
                           WithAlpha(ParseColor("#ff3040"), static_cast<uint8_t>(120 * (1 - t))));
            for (int k = 0; k < 5; ++k) {
                const float a = k * 1.256f + 0.5f, d = 5 + t * 9;
                img.FillRect(static_cast<int>(16 + std::cos(a) * d), static_cast<int>(16 + std::sin(a) * d),
                             2, 2, WithAlpha(ParseColor("#ff6060"), fade));
            }
            break;
        }
        default:
            break;
    }
    return img;
}

Image PaintCrack(int stage) {
    Image img(32, 32);
    const Rgba c{24, 18, 28, 210};
    // The fixed seed is what makes the stages build on each other: a higher stage repeats the same
    // draws first and then goes on. One more or one fewer draw inside the loops would shift all
    // the lines after it.
    Noise n(1234);
    // Each stage keeps the lines of the stages before it and adds more.
    for (int s = 0; s <= stage; ++s)
        for (int line = 0; line < 2; ++line) {
            float x = 16 + n.Range(-6, 6), y = 16 + n.Range(-6, 6);
            const float a = n.Unit() * 2 * kPi;
            for (int step = 0; step < 5 + s * 2; ++step) {
                const float nx = x + std::cos(a + (n.Unit() - 0.5f)) * 2.5f,
                            ny = y + std::sin(a + (n.Unit() - 0.5f)) * 2.5f;
                img.Line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(nx), static_cast<int>(ny),
                         c);
                // Pulls the start of the next segment back inside the picture, so a crack that
                // reaches the edge runs along it.
                x = std::clamp(nx, 1.f, 30.f), y = std::clamp(ny, 1.f, 30.f);
            }
        }
    // Darkens the whole tile a little more at each stage, with alpha 15, 30, 45 and 60 for stages
    // 0 to 3.
    img.BlendRect(0, 0, 32, 32, Rgba{0, 0, 0, static_cast<uint8_t>(15 + stage * 15)});
    return img;
}

Image PaintFeather() {
    Image img(16, 16);
    img.ThickLine(2, 14, 13, 2, 1, ParseColor("#d0d8e8"));
    for (int k = 0; k < 7; ++k) {
        // The roots of the barbs climb the shaft from (4, 12) to (12.4, 3.6), one barb to each
        // side.
        const float x = 4 + k * 1.4f, y = 12 - k * 1.4f;
        img.ThickLine(x, y, x - 2.5f + k * 0.1f, y - 3.5f, 1.2f, Rgba{255, 255, 255, 235});
        img.ThickLine(x, y, x + 3.5f, y + 2.5f - k * 0.1f, 1.2f, Rgba{255, 255, 255, 235});
    }
    return img;
}

Image PaintBloom() {
    Image img(16, 16);
    for (int k = 0; k < 5; ++k) {
        const float a = k * 2 * kPi / 5;
        img.FillCircle(8 + std::cos(a) * 3.5f, 8 + std::sin(a) * 3.5f, 3, ParseColor("#ffc860"));
    }
    // Drawn last to cover the place where the five petals meet.
    img.FillCircle(8, 8, 2.5f, ParseColor("#fff4c0"));
    return img;
}

Image PaintVoidVfx() {
    Image img(32, 32);
    for (int arm = 0; arm < 3; ++arm)
        for (int k = 0; k < 26; ++k) {
            // Each arm winds through 5.5 radians while moving out from 1 to 14.75 pixels. The dots
            // shrink from 2.2 to 0.7 on the way, so the tips stay within the 16 pixels from centre
            // to edge.
            const float a = arm * 2 * kPi / 3 + k * 0.22f, r = 1 + k * 0.55f;
            img.FillCircle(16 + std::cos(a) * r, 16 + std::sin(a) * r, 2.2f - k * 0.06f,
                           WithAlpha(Mix(ParseColor("#f0d0ff"), ParseColor("#7020d0"), k / 26.f), 230));
        }
    img.FillCircle(16, 16, 3, Rgba{255, 255, 255, 255});
    return img;
}

Image PaintCyberSwordEffect() {
    Image img(32, 16);
    for (int x = 0; x < 32; ++x) {
        const float w = std::sin(x / 31.f * kPi) * 6;
        for (int y = 0; y < 16; ++y) {
            // Distance from the middle line as a share of the blade's half height there, 0 at the
            // core and 1 at the edge. The half height drops to about 0 in the end columns; the
            // floor of 0.1 prevents a division by zero, and d becomes 5, so nothing is drawn
            // there.
            const float d = std::abs(y + 0.5f - 8) / std::max(w, 0.1f);
            if (d <= 1)
                img.Set(x, y,
                        WithAlpha(Mix(ParseColor("#ffffff"), ParseColor("#40f0f0"), d),
                                  static_cast<uint8_t>(255 * (1 - d * 0.6f))));
        }
    }
    return img;
}

// 80 pixels tall: drawn 4 times taller and centred 5 tiles above the click,
// the bolt reaches down to the struck tile.
Image PaintThunderBolt(int variant) {
    // Twenty segments of 4 rows, each starting where the last one ended, so the bolt has no gaps.
    // A thin white line over the wide blue one makes the glow. Only variant 1 forks, at y 8, 24,
    // 40, 56 and 72.
    Image img(16, 80);
    Noise n(variant == 0 ? 71 : 97);
    float x = 8;
    for (int y = 0; y < 80; y += 4) {
        const float nx = std::clamp(x + n.Range(-4, 4), 2.f, 13.f);
        img.ThickLine(x, y, nx, y + 4.f, 3, ParseColor("#a0d8ff"));
        img.ThickLine(x, y, nx, y + 4.f, 1.2f, Rgba{255, 255, 255, 255});
        if (variant == 1 && y % 16 == 8)
            img.ThickLine(nx, y + 4.f, nx + 5, y + 10.f, 1, ParseColor("#a0d8ff"));
        x = nx;
    }
    return img;
}

Image PaintSparkle() {
    Image img(8, 8);
    img.FillRect(3, 0, 2, 8, Rgba{255, 255, 255, 255});
    img.FillRect(0, 3, 8, 2, Rgba{255, 255, 255, 255});
    img.FillRect(2, 2, 4, 4, Rgba{255, 250, 220, 255});
    return img;
}

Image PaintNewsPicture(const std::string& name) {
    // Any name other than "fishing" or "wings" gets the forest and the welcome title.
    Image img = PaintBackgroundFar(name == "fishing" ? "ocean" : name == "wings" ? "night" : "forest");
    const Rgba ink{255, 255, 255, 255};
    const std::string title = name == "fishing" ? "FISHING SEASON"
                              : name == "wings" ? "NEW WINGS"
                                                : "WELCOME";
    img.BlendRect(0, 64, 320, 40, Rgba{20, 16, 40, 150});
    // The scale of 4 has to be the same in TextWidth and DrawText, or the title is no longer
    // centred.
    DrawText(img, (320 - TextWidth(title, 4)) / 2, 72, title, ink, 4);
    return img;
}

}  // namespace tessera::assetgen
