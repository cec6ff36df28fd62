#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The six-digit upper-case hex of the fully saturated colour whose hue is
// the fractional part of seconds × 0.5: one hue cycle every two seconds, the
// same for every player at the same moment.
std::string RainbowHex(double seconds);

// The nickname label's text for a name and an account level at a moment.
std::string NicknameText(const std::string& username, int accountLevel, double seconds);

// The spawn message's costume list: ':'-separated item ids after a leading
// element that is ignored; empty elements name nothing. Null when an element
// is not a decimal number.
std::optional<std::vector<int>> ParseCostumeList(std::string_view list);

}  // namespace tessera
