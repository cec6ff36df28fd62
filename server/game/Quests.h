#pragma once

#include <string>

#include "server/game/GameData.h"

namespace tessera::server {

class ItemCatalog;

// A player's place in the quest table: the quest held (or none), the work
// counted for it, and where the next start picks from the table.
struct QuestState {
    static constexpr int kNone = -1;

    int questID = kNone;
    int progress = 0;  // counted breaks or placements; delivery quests count nothing
    int next = 0;      // index of the table entry the next start hands out

    bool Active() const { return questID != kNone; }
    std::string ToJson() const;
    // Text that is not a stored state, or names a quest the table no longer
    // holds, reads as no quest (keeping `next` when it can).
    static QuestState FromJson(const std::string& text, const std::vector<GameData::Quest>& table);
};

namespace Quests {

// The table entry with this id, or null.
const GameData::Quest* Find(const std::vector<GameData::Quest>& table, int questID);
bool IsDelivery(const GameData::Quest& quest);
// What the quest panel shows: the task, how far it has come (`held` of the
// item for a delivery quest, the counted work otherwise) and the reward.
std::string Description(const GameData::Quest& quest, const ItemCatalog& catalog, int done);

}  // namespace Quests

}  // namespace tessera::server
