/*
 * Converts colours between float channels, hex text, HSV and a packed 32-bit value, and blends
 * them. The paths out to bytes share one helper that clamps and rounds, so channels outside 0 to 1
 * saturate there, while the HSV conversions work on the floats as given. Hue is a fraction of a
 * full turn, not degrees, in both directions.
 */
#include "engine/core/Color.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine {

namespace {

// Returns -1 for a character that is not a hex digit; ParseHex rejects the text on it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds to nearest rather than truncating: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::optional<Color> Color::ParseHex(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    text.remove_prefix(1);
    int digits[8];
    // This check also keeps the loop below inside the eight entries of digits.
    if (text.size() != 3 && text.size() != 4 && text.size() != 6 && text.size() != 8) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        digits[i] = HexDigit(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    // Alpha starts at 255, so the forms with three or six digits come out opaque.
    uint8_t c[4] = {0, 0, 0, 255};
    if (text.size() <= 4) {
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as 88 in the long form.
        for (size_t i = 0; i < text.size(); ++i)
            c[i] = static_cast<uint8_t>(digits[i] * 17);
    } else {
        for (size_t i = 0; i < text.size() / 2; ++i)
            c[i] = static_cast<uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    return FromBytes(c[0], c[1], c[2], c[3]);
}

std::string Color::ToHex(bool withAlpha) const {
    if (withAlpha)
        return fmt::format("#{:02X}{:02X}{:02X}{:02X}", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return fmt::format("#{:02X}{:02X}{:02X}", ToByte(r), ToByte(g), ToByte(b));
}

Color Color::HSVToRGB(float h, float s, float v) {
    if (s <= 0.0f) return {v, v, v, 1.0f};
    // Wraps the hue into one turn: 1.25 and -0.75 both become 0.25.
    h = h - std::floor(h);
    float sector = h * 6.0f;
    // With h 0.25 the sector is 1.5, so i is 1 and f is 0.5; full s and v then give {0.5, 1, 0}.
    // The remainder sends a hue that rounded up to 1 back to case 0.
    int i = static_cast<int>(std::floor(sector)) % 6;
    float f = sector - std::floor(sector);
    float p = v * (1.0f - s);
    float q = v * (1.0f - s * f);
    float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

void Color::RGBToHSV(const Color& c, float& h, float& s, float& v) {
    float mx = std::max({c.r, c.g, c.b});
    float mn = std::min({c.r, c.g, c.b});
    float d = mx - mn;
    v = mx;
    s = mx > 0.0f ? d / mx : 0.0f;
    // Greys have no hue; returning 0 here also avoids dividing by zero below.
    if (d <= 0.0f) {
        h = 0.0f;
        return;
    }
    if (mx == c.r) {
        h = (c.g - c.b) / d;
        // Hues between magenta and red come out negative: {1, 0, 0.5} gives -0.5, which becomes
        // 5.5 and ends near 0.917.
        if (h < 0.0f) h += 6.0f;
    } else if (mx == c.g) {
        h = (c.b - c.r) / d + 2.0f;
    } else {
        h = (c.r - c.g) / d + 4.0f;
    }
    h /= 6.0f;
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Red sits in the highest byte and alpha in the lowest, so opaque red is 0xFF0000FF.
uint32_t Color::ToRGBA32() const {
    return (uint32_t{ToByte(r)} << 24) | (uint32_t{ToByte(g)} << 16) | (uint32_t{ToByte(b)} << 8) | ToByte(a);
}

}  // namespace engine
