#pragma once

#include <span>

namespace tessera {

// One fixed exchange of the NPC trader or the seed station: two kinds of
// price item in given amounts for one result.
struct TradeRecipe {
    const char* name;
    int input1ID, input1Amount;
    int input2ID, input2Amount;
    int outputID, outputAmount;
};

// The two recipe lists. A trade request names a recipe by its index in its
// list, so the client, the asset generator (which writes them into the
// server's game data) and the server must all hold these lists in this
// order: an entry is only ever appended, never moved or removed.
namespace TradeRecipes {

inline constexpr TradeRecipe kNpcTrades[] = {
    {"Harvester", 671, 200, 668, 300, 659, 1},
    {"Astral Dragon", 671, 150, 668, 300, 653, 1},
    {"Horse Head", 671, 50, 668, 500, 670, 1},
};

inline constexpr TradeRecipe kSeedStationTrades[] = {
    {"Voidstrike Hair", 560, 25, 167, 1, 591, 1},  {"PunkPulse Hair", 560, 25, 167, 5, 592, 1},
    {"Frog Hood", 560, 10, 167, 1, 572, 1},        {"Midnight Cape", 560, 300, 167, 1, 585, 1},
    {"Apple Head", 560, 50, 167, 1, 549, 1},       {"Golden Pickaxe", 560, 500, 167, 1, 144, 1},
    {"Hammer Of Midas", 560, 250, 167, 1, 643, 1}, {"Sentinel Wings", 560, 100, 167, 1, 644, 1},
    {"Royale Crown", 560, 75, 167, 1, 645, 1},
};

inline constexpr std::span<const TradeRecipe> NpcTrades() {
    return kNpcTrades;
}
inline constexpr std::span<const TradeRecipe> SeedStationTrades() {
    return kSeedStationTrades;
}

}  // namespace TradeRecipes

}  // namespace tessera
