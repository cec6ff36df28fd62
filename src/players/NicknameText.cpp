/*
 * Builds the rich text shown for a player's name and reads costume lists. NicknameText decorates
 * the name by account level, and RainbowHex supplies a colour that depends only on the time passed
 * in, so the text must be built again for the colour to move. ParseCostumeList stands apart and
 * turns a colon-separated list into item ids.
 */
#include "players/NicknameText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace tessera {
namespace {

// HSV with s = v = 1 to 8-bit RGB.
void HueToRgb(float h, int& r, int& g, int& b) {
    const float scaled = h * 6.0f;
    // The remainder folds a hue of exactly 1 back to sector 0, which is red. A hue of 0.25 gives
    // 1.5, so sector 1 with f = 0.5, and the result is 128, 255, 0.
    const int sector = static_cast<int>(std::floor(scaled)) % 6;
    const float f = scaled - std::floor(scaled);
    const float q = 1.0f - f, t = f;
    float rf = 0, gf = 0, bf = 0;
    switch (sector) {
        case 0:
            rf = 1, gf = t, bf = 0;
            break;
        case 1:
            rf = q, gf = 1, bf = 0;
            break;
        case 2:
            rf = 0, gf = 1, bf = t;
            break;
        case 3:
            rf = 0, gf = q, bf = 1;
            break;
        case 4:
            rf = t, gf = 0, bf = 1;
            break;
        default:
            rf = 1, gf = 0, bf = q;
            break;
    }
    auto byte = [](float v) { return std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255); };
    r = byte(rf), g = byte(gf), b = byte(bf);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text matches at every position, so the loop might never end.
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Skips what was just inserted, so a replacement that contains the search text is not
        // replaced again.
        at += to.size();
    }
}

}  // namespace

// Runs through all hues once every 2 seconds: at 0.5 s the hue is 0.25 and the text is 80FF00.
std::string RainbowHex(double seconds) {
    const double scaled = seconds * 0.5;
    float hue = static_cast<float>(scaled - std::floor(scaled));
    hue = std::clamp(hue, 0.0f, 1.0f);
    int r = 0, g = 0, b = 0;
    HueToRgb(hue, r, g, b);
    return fmt::format("{:02X}{:02X}{:02X}", r, g, b);
}

std::string NicknameText(const std::string& username, int accountLevel, double seconds) {
    std::string text = username;
    switch (accountLevel) {
        case 3:
            text = "<color=#39FF14>| " + username + " |</color>";
            break;
        case 4:
            text = "<color=#D300FF><size=140%>@</size>" + username + "</color>";
            break;
        case 7:
            text = "<color=#" + RainbowHex(seconds) + "><size=140%>@</size>" + username + "</color>";
            break;
        // Other levels keep the name as it is, unless it holds a yellow span; that span then gets
        // the rainbow colour.
        default: {
            static const std::string open = "<color=yellow>", close = "</color>";
            const size_t first = text.find(open);
            const size_t end = text.find(close);
            if (!text.empty() && first != std::string::npos && end != std::string::npos) {
                const size_t start = first + open.size();
                // A closing tag before the opening one, or nothing between them, leaves the name
                // unchanged.
                if (end > start) {
                    const std::string inner = text.substr(start, end - start);
                    ReplaceAll(text, open + inner + close,
                               "<color=#" + RainbowHex(seconds) + ">" + inner + close);
                }
            }
            break;
        }
    }
    // Levels above 1 get the sprite with their own number, placed outside the colour. The name is
    // passed as an argument, so braces in it are not read as format fields.
    if (accountLevel > 1) text = fmt::format("<sprite index={0}>{1}", accountLevel, text);
    return text;
}

// Tells a bad list from an empty one: "x:5::12" gives 5 and 12, "5" gives no items, and "x:5a"
// gives nullopt, since one bad element rejects the whole list.
std::optional<std::vector<int>> ParseCostumeList(std::string_view list) {
    std::vector<int> out;
    size_t at = list.find(':');
    // The element before the first separator is ignored; a list without one
    // has no items.
    if (at == std::string_view::npos) return out;
    while (at != std::string_view::npos) {
        const size_t begin = at + 1;
        const size_t next = list.find(':', begin);
        const std::string_view element =
            list.substr(begin, next == std::string_view::npos ? next : next - begin);
        at = next;
        // An empty element (a list of only the separator) names no item.
        if (element.empty()) continue;
        int value = 0;
        const char* first = element.data();
        const char* last = first + element.size();
        auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last) return std::nullopt;
        out.push_back(value);
    }
    return out;
}

}  // namespace tessera
