/*
 * Validates a world's size and parses the tile and sign lists carried as text. Both formats are
 * split by ForEachEntry, and entries go to a callback as soon as they are parsed; the Parse
 * functions are collectors on top of that. Malformed input throws std::runtime_error quoting the
 * offending piece. No state is kept between calls.
 */
#include "world/WorldData.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace tessera::WorldData {
namespace {

int ParseInt(std::string_view text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be one number in range: "", "+", "12a" and an overflowing value all
    // throw.
    if (ec != std::errc() || ptr != end || begin == end)
        throw std::runtime_error(fmt::format("Bad number in tile list: '{}'", text));
    return value;
}

float ParseCoordinate(std::string_view text) {
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // std::from_chars also accepts "inf" and "nan", so finiteness needs its own test.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value))
        throw std::runtime_error(fmt::format("Bad sign coordinate: '{}'", text));
    return static_cast<float>(value);
}

// Calls fn for every entry after the first separator.
template <typename Fn>
void ForEachEntry(std::string_view text, Fn&& fn) {
    // Text before the first separator is ignored: "a|1:2|3:4" yields "1:2" and "3:4". Without a
    // separator there are no calls, and a trailing one yields an empty entry, which both list
    // formats reject.
    size_t start = text.find('|');
    while (start != std::string_view::npos) {
        const size_t next = text.find('|', start + 1);
        const size_t end = next == std::string_view::npos ? text.size() : next;
        fn(text.substr(start + 1, end - start - 1));
        start = next;
    }
}

}  // namespace

std::optional<std::string> CheckSize(int32_t width, int32_t height) {
    // Multiplied in 64 bits so that large 32-bit sizes cannot overflow. 1024 x 1024 is exactly the
    // limit and passes; 1025 x 1024 is refused.
    const int64_t tiles = int64_t{width} * int64_t{height};
    if (width <= 0 || height <= 0 || tiles > kMaxTilesPerLayer)
        return fmt::format("World size {} x {} refused: it must be positive and at most {} tiles", width,
                           height, kMaxTilesPerLayer);
    return std::nullopt;
}

void ForEachTile(std::string_view text, size_t maxEntries, const std::function<void(size_t, TileEntry)>& fn) {
    size_t k = 0;
    ForEachEntry(text, [&](std::string_view entry) {
        // Checked before the entry is parsed, so exactly maxEntries entries may already have
        // reached fn when this throws.
        if (k >= maxEntries)
            throw std::runtime_error(fmt::format("Tile list holds more than {} entries", maxEntries));
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos)
            throw std::runtime_error(fmt::format("Bad tile entry: '{}'", entry));
        fn(k++, {ParseInt(entry.substr(0, colon)), ParseInt(entry.substr(colon + 1))});
    });
}

std::vector<TileEntry> ParseTileList(std::string_view text, size_t maxEntries) {
    std::vector<TileEntry> entries;
    ForEachTile(text, maxEntries, [&](size_t, TileEntry e) { entries.push_back(e); });
    return entries;
}

std::vector<SignEntry> ParseSignList(std::string_view text) {
    std::vector<SignEntry> entries;
    ForEachSign(text, [&](SignEntry e) { entries.push_back(std::move(e)); });
    return entries;
}

void ForEachSign(std::string_view text, const std::function<void(SignEntry)>& fn) {
    ForEachEntry(text, [&](std::string_view entry) {
        const size_t first = entry.find(':');
        if (first == std::string_view::npos)
            throw std::runtime_error(fmt::format("Bad sign entry: '{}'", entry));
        // In "3:4:0^Hello" the coordinates are 3 and 4 and the text is "Hello". With no second
        // colon, y runs to the end of the entry, so "3:4" is accepted but "3:4^Hello" throws.
        const size_t second = entry.find(':', first + 1);
        const std::string_view x = entry.substr(0, first);
        const std::string_view y = second == std::string_view::npos
                                       ? entry.substr(first + 1)
                                       : entry.substr(first + 1, second - first - 1);
        const size_t caret = entry.rfind('^');
        const std::string_view body = caret == std::string_view::npos ? entry : entry.substr(caret + 1);
        fn({{ParseCoordinate(x), ParseCoordinate(y)}, std::string(body)});
    });
}

}  // namespace tessera::WorldData
