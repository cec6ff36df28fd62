#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera::server {

// Rules for every text a player supplies.
namespace TextRules {

constexpr size_t kMaxUserName = 20;
constexpr size_t kMaxWorldName = 24;
constexpr size_t kMaxChat = 120;
constexpr size_t kMaxSign = 128;
constexpr size_t kMaxBio = 200;
constexpr size_t kMinPassword = 8;

// Why a new account's password or e-mail address cannot be used, as the
// player is told; nothing when both can. A password needs kMinPassword
// characters (counted as characters, not bytes); an address is a local part,
// one "@" and a domain, neither empty, with no spaces or control characters.
std::optional<std::string> RegistrationRefusal(std::string_view password, std::string_view email);

// Letters, digits and underscores, 3 to kMaxUserName characters.
bool IsValidUserName(std::string_view name);
std::string Lower(std::string_view text);
// Trimmed and upper-cased; empty when the result is not 1 to 24 letters or digits.
std::optional<std::string> NormalizeWorldName(std::string_view name);
// Removes every rich-text tag (also tags assembled by removing inner ones)
// and control characters other than line breaks; cuts to `maxBytes` on a
// character boundary.
std::string StripRichText(std::string_view text, size_t maxBytes);
// A sign text: rich text stripped, the list separators "|" and "^" removed.
std::string CleanSignText(std::string_view text);
std::string Trim(std::string_view text);

}  // namespace TextRules
}  // namespace tessera::server
