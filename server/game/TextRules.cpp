#include "server/game/TextRules.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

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

std::optional<std::string> RegistrationRefusal(std::string_view password, std::string_view email) {
    const size_t characters = static_cast<size_t>(std::count_if(password.begin(), password.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    if (characters < kMinPassword)
        return "Your password needs at least " + std::to_string(kMinPassword) + " characters.";
    const std::string address = Trim(email);
    const size_t at = address.find('@');
    const bool spaced = std::any_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
    if (at == std::string::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string::npos || spaced)
        return std::string("Your e-mail address must look like name@example.com.");
    return std::nullopt;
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
// One pass with a stack of the open "<" still in the output: a ">" closes
// the innermost one and cuts the tag off the end, which is what removing
// innermost tags over and over would leave, in linear time even for text
// that nests thousands deep.
std::string RemoveTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::vector<size_t> open;
    for (char c : text) {
        if (c == '>' && !open.empty()) {
            out.resize(open.back());
            open.pop_back();
            continue;
        }
        if (c == '<') open.push_back(out.size());
        out.push_back(c);
    }
    return out;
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
    clean = RemoveTags(clean);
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
