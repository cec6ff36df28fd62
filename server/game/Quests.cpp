/*
 * Stores a player's quest state as JSON, checks it against the current quest table when read back,
 * and builds the text shown for a quest. The table may differ from the one in use at saving, so
 * loaded values are fitted to it.
 */
#include "server/game/Quests.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/game/ItemCatalog.h"

namespace tessera::server {

std::string QuestState::ToJson() const {
    return nlohmann::json{{"quest", questID}, {"progress", progress}, {"next", next}}.dump();
}

QuestState QuestState::FromJson(const std::string& text, const std::vector<GameData::Quest>& table) {
    QuestState state;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return state;
    auto read = [&](const char* key) {
        // Missing or non-integer values read as 0.
        auto it = j.find(key);
        return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
    };
    const int next = read("next");
    // With a table of 5 entries, a stored 5 is out of range and starts over at 0.
    state.next = next >= 0 && static_cast<size_t>(next) < table.size() ? next : 0;
    // A missing key must become kNone here, since the 0 from `read` could be a real quest's id.
    const GameData::Quest* quest = Quests::Find(table, j.contains("quest") ? read("quest") : kNone);
    if (quest == nullptr) return state;
    state.questID = quest->id;
    state.progress = std::clamp(read("progress"), 0, quest->amount);
    return state;
}

namespace Quests {

const GameData::Quest* Find(const std::vector<GameData::Quest>& table, int questID) {
    if (questID == QuestState::kNone) return nullptr;
    auto it = std::find_if(table.begin(), table.end(), [&](const auto& q) { return q.id == questID; });
    // Points into the caller's table, so it is valid only while that table is unchanged.
    return it == table.end() ? nullptr : &*it;
}

bool IsDelivery(const GameData::Quest& quest) {
    return quest.kind == "deliver";
}

std::string Description(const GameData::Quest& quest, const ItemCatalog& catalog, int done) {
    auto name = [&](int id) { return catalog.Has(id) ? catalog.Get(id).name : std::string("?"); };
    const std::string item = name(quest.itemID);
    std::string task;
    if (IsDelivery(quest))
        task = fmt::format("Bring {} {} to the quest block.", quest.amount, item);
    else if (quest.kind == "break")
        task = fmt::format("Break {} {}.", quest.amount, item);
    else
        task = fmt::format("Place {} {}.", quest.amount, item);
    // Clamped for display: holding 7 of 5 needed shows 5/5.
    return fmt::format("{}\nProgress: {}/{}\nReward: {} {}", task, std::clamp(done, 0, quest.amount),
                       quest.amount, quest.rewardAmount, name(quest.rewardID));
}

}  // namespace Quests

}  // namespace tessera::server
