/*
 * Holds the shading steps the painters share. A base colour becomes a set of five tones, and the
 * helpers draw with them or with a given colour into the caller's image: a framed tile, speckles,
 * edge shading or an outline. No state is kept between calls.
 */
#include "PaintKit.h"

#include <algorithm>

namespace tessera::assetgen {

// The order follows the fields of Tones: two shades, the base itself, then 22% and 50% of white
// mixed in.
Tones TonesOf(Rgba base) {
    return {Shade(base, 0.38f), Shade(base, 0.72f), base, Mix(base, Rgba{255, 255, 255, 255}, 0.22f),
            Mix(base, Rgba{255, 255, 255, 255}, 0.5f)};
}

Tones TonesOf(const std::string& hex) {
    return TonesOf(ParseColor(hex));
}

void BevelTile(Image& img, const Tones& t) {
    img.FillRect(0, 0, 32, 32, t.mid);
    img.FillRect(1, 1, 30, 2, t.light);
    img.FillRect(1, 1, 2, 30, t.light);
    img.FillRect(1, 29, 30, 2, t.dark);
    img.FillRect(29, 1, 2, 30, t.dark);
    for (int i = 0; i < 32; ++i) {
        img.Set(i, 0, t.outline);
        img.Set(i, 31, t.outline);
        img.Set(0, i, t.outline);
        img.Set(31, i, t.outline);
    }
}

void Speckle(Image& img, int x, int y, int w, int h, int n, Rgba c, uint32_t seed) {
    Noise noise(seed);
    for (int i = 0; i < n; ++i)
        img.Blend(x + noise.Range(0, w - 1), y + noise.Range(0, h - 1), c);
}

void ShadeShape(Image& img, float amount) {
    // Reading from an unchanged copy keeps the result independent of scan order. Neighbour lookups
    // reach one pixel past the borders, so GetPixel has to accept that.
    const Image copy = img;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const Rgba p = copy.GetPixel(x, y);
            if (p.a == 0) continue;
            // The light side is tested first, so a shape one pixel wide is lightened, not
            // darkened.
            if (copy.GetPixel(x - 1, y).a == 0 || copy.GetPixel(x, y - 1).a == 0)
                img.SetPixel(x, y, Mix(p, Rgba{255, 255, 255, p.a}, amount));
            else if (copy.GetPixel(x + 1, y).a == 0 || copy.GetPixel(x, y + 1).a == 0)
                img.SetPixel(x, y, Shade(p, 1.0f - amount));
        }
}

void IconOutline(Image& img, const Tones& t) {
    img.Outline(t.outline);
}

}  // namespace tessera::assetgen
