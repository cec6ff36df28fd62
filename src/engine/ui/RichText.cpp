/*
 * Turns marked-up UTF-8 text into a flat list of characters, each holding an index into a table of
 * distinct styles. ParseRichText scans for '<' and hands plain runs to AppendText, which decodes
 * them, and possible tags to ApplyTag, which changes the open styles or adds a line break or
 * sprite. Both get their index from StyleIndex, so a style enters the table only when something
 * uses it. The run before a tag has to be appended before the tag is applied, or it would take on
 * the new style.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

namespace engine {

namespace {

// A tag longer than this is treated as text; real tags are short.
constexpr size_t kMaxTagLength = 64;

// The cast to unsigned char is required: std::tolower is undefined for negative values, which
// bytes of multi-byte UTF-8 characters can be where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Removes one pair of matching quotes after trimming the outside. Spaces inside the quotes stay,
// and a lone or mismatched quote is left in place, so the value then fails to parse.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        s = s.substr(1, s.size() - 2);
    }
    return s;
}

// The whole string has to be a number: from_chars stops at the first foreign character, and the
// pointer check turns that into a failure, so "12x" gives nothing.
std::optional<float> ParseFloat(std::string_view s) {
    if (s.empty()) return std::nullopt;
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    // Written as a negation so that NaN, which from_chars accepts, fails here along with negative
    // values; infinity fails the upper bound.
    if (!(value >= 0.0f) || value > 10000.0f) return std::nullopt;
    return value;
}

// Accepts a non-negative decimal integer, quoted or not. A value too large for int sets ec and is
// refused like any other malformed index.
std::optional<int> ParseIndex(std::string_view s) {
    s = Unquote(s);
    if (s.empty()) return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

// State of one parse. Colours and sizes are stacks, so a closing tag brings back the enclosing
// value; bold and italic are nesting counts, so in "<b><b>x</b>y" the y is still bold.
struct Parser {
    RichText out;
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0;
    int italic = 0;
    RichStyle base;
    std::vector<char32_t> scratch;

    // Combines the base style with the innermost open tags and returns its place in the table,
    // adding it if new. The search runs from the newest entry, the likeliest match.
    uint16_t StyleIndex() {
        RichStyle s = base;
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        // Tags can only add to the base: a text whose base style is bold stays bold whatever tags
        // it holds.
        s.bold = base.bold || bold > 0;
        s.italic = base.italic || italic > 0;
        // Texts use few distinct styles; a linear search beats hashing here.
        for (size_t i = out.styles.size(); i-- > 0;) {
            if (out.styles[i] == s) return static_cast<uint16_t>(i);
        }
        // RichChar stores the index in 16 bits, so the table stops growing here and further new
        // styles fall back to the last entry.
        if (out.styles.size() >= 65535) return static_cast<uint16_t>(out.styles.size() - 1);
        out.styles.push_back(s);
        return static_cast<uint16_t>(out.styles.size() - 1);
    }

    void AppendText(std::string_view text) {
        if (text.empty()) return;
        scratch.clear();
        DecodeUtf8(text, scratch);
        uint16_t style = StyleIndex();
        for (char32_t cp : scratch) {
            // Dropped so that "\r\n" yields a single line break.
            if (cp == '\r') continue;
            out.chars.push_back(RichChar{cp, -1, style});
        }
    }

    // Applies the tag between '<' and '>'; false when it is not a tag we know.
    bool ApplyTag(std::string_view tag) {
        // "a < b > c" is a comparison, not a bold tag.
        if (tag.empty() || tag != Trim(tag)) return false;
        std::string lower = Lower(tag);
        std::string_view t = lower;
        if (t == "b") return ++bold, true;
        // Stops at zero, so a stray closing tag does not cancel the next opening one.
        if (t == "/b") return bold = std::max(0, bold - 1), true;
        if (t == "i") return ++italic, true;
        if (t == "/i") return italic = std::max(0, italic - 1), true;
        if (t == "/color") {
            if (!colors.empty()) colors.pop_back();
            return true;
        }
        if (t == "/size") {
            if (!sizes.empty()) sizes.pop_back();
            return true;
        }
        if (t == "br" || t == "br/") {
            out.chars.push_back(RichChar{'\n', -1, StyleIndex()});
            return true;
        }
        if (t.starts_with("color=")) {
            // The value keeps its case for the hex digits; names compare lower-case.
            std::string_view value = Unquote(tag.substr(6));
            std::optional<Color> c = value.starts_with("#") ? Color::ParseHex(value) : RichColorByName(value);
            // Refusing before anything is pushed leaves the stack untouched, and the caller then
            // shows the tag as text.
            if (!c) return false;
            colors.push_back(*c);
            return true;
        }
        if (t.starts_with("size=")) {
            std::string_view value = Unquote(t.substr(5));
            if (value.ends_with("%")) {
                auto pct = ParseFloat(value.substr(0, value.size() - 1));
                if (!pct) return false;
                // A percentage refers to the base size, not the enclosing tag: with a base of 14,
                // "50%" gives 7 even inside another size tag.
                sizes.push_back(base.size * *pct / 100.0f);
            } else {
                if (value.ends_with("px")) value.remove_suffix(2);
                auto abs = ParseFloat(value);
                if (!abs) return false;
                sizes.push_back(*abs);
            }
            return true;
        }
        // Stays empty when the index is missing or malformed, so such a tag falls through to the
        // final false and is shown literally.
        std::optional<int> sprite;
        if (t.starts_with("sprite="))
            sprite = ParseIndex(t.substr(7));
        else if (t.starts_with("sprite index="))
            sprite = ParseIndex(t.substr(13));
        if (sprite) {
            out.chars.push_back(RichChar{0, *sprite, StyleIndex()});
            return true;
        }
        return false;
    }
};

}  // namespace

std::optional<Color> RichColorByName(std::string_view name) {
    std::string n = Lower(name);
    if (n == "red") return Color(1, 0, 0, 1);
    if (n == "green") return Color(0, 1, 0, 1);
    if (n == "yellow") return Color(1, 1, 0, 1);
    if (n == "white") return Color(1, 1, 1, 1);
    if (n == "black") return Color(0, 0, 0, 1);
    if (n == "blue") return Color(0, 0, 1, 1);
    if (n == "orange") return Color::FromBytes(0xFF, 0x80, 0x00);
    if (n == "purple") return Color::FromBytes(0xA0, 0x20, 0xF0);
    return std::nullopt;
}

RichText ParseRichText(std::string_view text, const RichStyle& base, bool richText) {
    Parser p;
    p.base = base;
    // An upper bound: decoding gives at most one character per byte, and a tag gives at most one
    // for its several bytes.
    p.out.chars.reserve(text.size());
    if (!richText) {
        p.AppendText(text);
        // Ensures at least one style even when the text produced no characters.
        if (p.out.styles.empty()) p.out.styles.push_back(base);
        // The explicit move is needed because a member of a local object is not moved implicitly
        // on return; without it both vectors would be copied.
        return std::move(p.out);
    }
    size_t plainStart = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        size_t nextOpen = text.find('<', i + 1);
        // A '<' with another '<' before the next '>' is plain text. In "a < b <i>c</i>" the first
        // one is skipped and the italic tag is still found.
        if (close == std::string_view::npos || close - i > kMaxTagLength || nextOpen < close) {
            ++i;
            continue;
        }
        p.AppendText(text.substr(plainStart, i - plainStart));
        if (p.ApplyTag(text.substr(i + 1, close - i - 1))) {
            plainStart = close + 1;
        } else {
            plainStart = i;  // unknown tag: its characters are shown as they are
        }
        // Scanning resumes after '>' in both cases. For a refused tag plainStart still points at
        // its '<', so its characters go out with the next plain run.
        i = close + 1;
    }
    p.AppendText(text.substr(plainStart));
    if (p.out.styles.empty()) p.out.styles.push_back(base);
    return std::move(p.out);
}

// Appends to `out` without clearing it. A bad sequence costs one byte and one U+FFFD, then
// decoding retries at the next byte, so valid text after damage is kept.
void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; 0 marks a continuation byte or an invalid
        // lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest code point allowed for each length, which rejects overlong forms. The bytes C0
        // 80 decode to 0, below 0x80, so each of them becomes U+FFFD.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

// Picks the length from the size of the value and puts six bits in each continuation byte: 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace engine
