#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AtlasLayout.h"
#include "Catalog.h"

namespace tessera::assetgen {

struct ShopPack {
    int id;
    int categoryID;
    std::string title;
    std::string description;
    int cost;
    std::vector<int> itemIDs;
    std::vector<int> itemCounts;
};

struct Theme {
    std::string name;
    bool hasNear;
    bool bareName;  // the far picture is stored under the theme's bare name
};

struct NewsEntry {
    int id;
    std::string title;
    std::string details;
    std::string picture;  // file stem under news/
};

// One quest of the quest block: "deliver" takes `amount` of `item` when the
// player submits; "break" and "place" count the player's own breaks or
// placements of `item` and finish by themselves.
struct QuestEntry {
    int id;
    const char* kind;
    const char* item;
    int amount;
    const char* reward;
    int rewardAmount;
};

// The premium shop, built from the catalog's premium, wing and seed items.
std::vector<ShopPack> ShopPacks(const Catalog& catalog);
const std::vector<Theme>& Themes();
const std::vector<NewsEntry>& News();
const std::vector<QuestEntry>& Quests();

// Item records exactly as the server sends them: one object per id, the catalog message's field names.
std::string ItemsJson(const Catalog& catalog, const AtlasLayout& layout);
// What the server needs beyond the records: roles of ids, seeds, fish, shop, recipes, themes, news.
nlohmann::ordered_json GameDataJson(const Catalog& catalog, const AtlasLayout& layout);

}  // namespace tessera::assetgen
