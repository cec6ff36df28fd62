#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector2.h"

namespace tessera {

// The two text formats inside a world message, and the size rule.
namespace WorldData {

// One layer may hold at most this many tiles (both layers: twice as many tile
// objects). Larger sizes would exhaust memory long before they were drawn.
constexpr int64_t kMaxTilesPerLayer = int64_t{1} << 20;

// Null when the size can be built; otherwise the log line that refuses it.
std::optional<std::string> CheckSize(int32_t width, int32_t height);

struct TileEntry {
    int id = 0;
    int health = 0;
};

// Calls fn(k, entry) for the entries after the first "|" (k from 0), each
// "id:health", in order, so that a failure leaves the earlier entries applied.
// Throws std::runtime_error on an entry that does not parse or on more than
// maxEntries entries.
void ForEachTile(std::string_view text, size_t maxEntries, const std::function<void(size_t, TileEntry)>& fn);
// The same, collected.
std::vector<TileEntry> ParseTileList(std::string_view text, size_t maxEntries);

struct SignEntry {
    engine::Vector2 position;
    std::string text;
};

// Calls fn for the entries after the first "|", each "x:y:...^text", in
// order, so that a failure leaves the earlier entries applied; the text is
// what follows the last "^", or the whole entry when it has none. Throws
// std::runtime_error when a coordinate does not parse.
void ForEachSign(std::string_view text, const std::function<void(SignEntry)>& fn);
// The same, collected.
std::vector<SignEntry> ParseSignList(std::string_view text);

}  // namespace WorldData

}  // namespace tessera
