#include "server/game/TextRules.h"

#include <algorithm>
#include <cctype>

namespace tessera::server::TextRules {

bool IsValidUserName(std::string_view name) {
    if (name.size() < 3 || name.size() > kMaxUserName) return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string Trim(std::string_view text) {
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> NormalizeWorldName(std::string_view name) {
    std::string out = Trim(name);
    if (out.empty() || out.size() > kMaxWorldName) return std::nullopt;
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) == 0) return std::nullopt;
        c = static_cast<char>(std::toupper(u));
    }
    return out;
}

namespace {

// Drops "<…>" runs until none is left, so "<<b>b>" cannot rebuild a tag.
std::string RemoveTags(std::string text) {
    bool changed = true;
    while (changed) {
        changed = false;
        std::string out;
        out.reserve(text.size());
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '<') {
                size_t close = text.find_first_of("<>", i + 1);
                if (close != std::string::npos && text[close] == '>') {
                    i = close + 1;
                    changed = true;
                    continue;
                }
            }
            out.push_back(text[i++]);
        }
        text = std::move(out);
    }
    return text;
}

}  // namespace

std::string StripRichText(std::string_view text, size_t maxBytes) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n') continue;
        if (u == 0x7F) continue;
        clean.push_back(c);
    }
    clean = RemoveTags(std::move(clean));
    if (clean.size() > maxBytes) {
        size_t cut = maxBytes;
        // Step back over UTF-8 continuation bytes so no character is split.
        while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80)
            --cut;
        clean.resize(cut);
    }
    return clean;
}

std::string CleanSignText(std::string_view text) {
    std::string raw(text);
    raw.erase(std::remove_if(raw.begin(), raw.end(), [](char c) { return c == '|' || c == '^'; }), raw.end());
    return StripRichText(raw, kMaxSign);
}

}  // namespace tessera::server::TextRules
