/*
 * Reads network simulation settings from a comma-separated KEY=VALUE list and formats them as
 * text. Parse cuts items off the front of the list, and the first bad one ends it with an error
 * and no settings. A repeated key overwrites the earlier value.
 */
#include "protocol/NetSimSettings.h"

#include <fmt/format.h>

#include <charconv>

namespace tessera {
namespace {

// The whole text must be consumed, so "80ms" fails, and out == out rejects NaN, which from_chars
// accepts. Infinity passes here but fails the range tests in Parse.
bool ParseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out == out;
}

}  // namespace

std::optional<NetSimSettings> NetSimSettings::Parse(std::string_view spec, std::string* error) {
    NetSimSettings s;
    auto fail = [&](std::string why) -> std::optional<NetSimSettings> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // An empty spec yields the defaults and a trailing comma is accepted, but an empty item before
    // a comma fails for lack of '='.
    while (!spec.empty()) {
        const size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) return fail(fmt::format("expected KEY=VALUE, got \"{}\"", item));
        const std::string_view key = item.substr(0, eq);
        double value = 0;
        if (!ParseNumber(item.substr(eq + 1), value) || value < 0)
            return fail(fmt::format("\"{}\" needs a number of at least 0", key));
        // The range is part of each condition, so a known key with too large a value falls through
        // to the range error, which must stay ahead of the unknown-key branch. Fractions of a
        // millisecond are cut off: 80.9 becomes 80.
        if (key == "latency" && value <= 60000) {
            s.latencyMs = static_cast<int>(value);
        } else if (key == "jitter" && value <= 60000) {
            s.jitterMs = static_cast<int>(value);
        } else if (key == "loss" && value <= 100) {
            s.lossPercent = value;
        } else if (key == "latency" || key == "jitter" || key == "loss") {
            return fail(fmt::format("\"{}\" is out of range (at most 60000 ms, or 100 %)", key));
        } else {
            return fail(fmt::format("unknown key \"{}\" (latency, jitter, loss)", key));
        }
    }
    return s;
}

std::string NetSimSettings::Describe() const {
    return fmt::format("latency {} ms, jitter {} ms, loss {} %", latencyMs, jitterMs, lossPercent);
}

}  // namespace tessera
