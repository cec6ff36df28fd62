/*
 * Turns the game's JSON settings into a GameData value that other code can look up by item, lure
 * or role. FromFile reads the text and hands it to FromJson, which walks the top-level sections
 * one after another, using Int and ReadExchange for quests and trades. The sections don't depend
 * on each other, and one that is absent or of the wrong JSON type leaves its part of GameData at
 * the default. Most unusable rows are skipped without a message, while text that doesn't parse
 * ends the load with an exception.
 */
#include "server/game/GameData.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tessera::server {
namespace {

// A missing key, a string and a fraction such as 1.5 all give 0, so callers can't tell them from a
// real 0.
int Int(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// {"name": …, "price": [[id, amount], …], "gives": [id, amount]}.
GameData::Exchange ReadExchange(const nlohmann::json& t) {
    // An early return hands back whatever is filled in so far: a trade with a bad price keeps its
    // name but has no price and gives nothing.
    GameData::Exchange e;
    if (!t.is_object()) return e;
    // Writes id and amount before judging the amount, so the outputs may only be used when it
    // returns true.
    auto pair = [](const nlohmann::json& p, int& id, int& amount) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer())
            return false;
        id = p[0].get<int>();
        amount = p[1].get<int>();
        return amount > 0;
    };
    e.name = t.value("name", std::string());
    int id = 0, amount = 0;
    if (!t.contains("price") || !t["price"].is_array() || t["price"].empty()) return e;
    for (const auto& p : t["price"]) {
        if (!pair(p, id, amount)) {
            // One bad entry voids the whole price: [[5, 2], [7, 0]] ends up empty, not as a
            // cheaper trade of two of item 5.
            e.price.clear();
            return e;
        }
        e.price.emplace_back(id, amount);
    }
    if (t.contains("gives") && pair(t["gives"], id, amount)) {
        e.givesID = id;
        e.gives = amount;
    }
    return e;
}

}  // namespace

// The value() calls fall back only when a key is absent; a present key of an unconvertible type,
// such as a string for a pack's cost, throws and aborts the whole load.
GameData GameData::FromJson(const std::string& text) {
    nlohmann::json root = nlohmann::json::parse(text);
    if (!root.is_object()) throw std::runtime_error("game data is not a JSON object");
    GameData data;
    if (root.contains("roles") && root["roles"].is_object()) {
        for (const auto& [name, value] : root["roles"].items()) {
            if (value.is_number_integer()) data.roles[name] = value.get<int>();
        }
    }
    if (root.contains("seeds") && root["seeds"].is_array()) {
        for (const auto& s : root["seeds"]) {
            if (!s.is_object() || !s.contains("seed") || !s.contains("grows")) continue;
            if (!s["seed"].is_number_integer() || !s["grows"].is_number_integer()) continue;
            int seed = s["seed"].get<int>();
            // A seed listed twice keeps its last row, for both the result and the time.
            data.grows[seed] = s["grows"].get<int>();
            data.growSeconds[seed] = s.value("seconds", 60.0);
        }
    }
    if (root.contains("ores") && root["ores"].is_array()) {
        for (const auto& o : root["ores"]) {
            if (o.is_number_integer()) data.ores.push_back(o.get<int>());
        }
    }
    if (root.contains("packs") && root["packs"].is_array()) {
        for (const auto& p : root["packs"]) {
            if (!p.is_object()) continue;
            Pack pack;
            pack.id = p.value("id", 0);
            pack.cost = p.value("cost", 0);
            pack.title = p.value("title", std::string());
            auto ids = p.value("itemIDs", std::vector<int>{});
            auto counts = p.value("itemCounts", std::vector<int>{});
            // Stops at the shorter list: ids [3, 4, 5] with counts [10, 20] give (3, 10) and (4,
            // 20).
            for (size_t i = 0; i < ids.size() && i < counts.size(); ++i)
                pack.items.emplace_back(ids[i], counts[i]);
            // Keeps the entire object as text, including keys that aren't read above.
            pack.json = p.dump();
            data.packs.push_back(std::move(pack));
        }
    }
    if (root.contains("news") && root["news"].is_array()) {
        for (const auto& n : root["news"]) {
            if (!n.is_object()) continue;
            data.news.push_back(News{n.value("id", 0), n.value("title", std::string()),
                                     n.value("details", std::string()), n.value("image", std::string())});
        }
    }
    if (root.contains("smokehouse") && root["smokehouse"].is_array()) {
        for (const auto& s : root["smokehouse"]) {
            if (!s.is_object() || !s.contains("fish") || !s.contains("smoked")) continue;
            if (!s["fish"].is_number_integer() || !s["smoked"].is_number_integer()) continue;
            // A missing or non-numeric time means 600 seconds; the check below accepts 0 up to 30
            // days, 2,592,000 seconds.
            const double seconds =
                s.contains("seconds") && s["seconds"].is_number() ? s["seconds"].get<double>() : 600.0;
            // A batch that is never ready, or ready before it started, is left out.
            if (!(seconds >= 0.0 && seconds <= 30.0 * 86400.0)) continue;
            data.smokehouse[s["fish"].get<int>()] = Smoking{s["smoked"].get<int>(), seconds};
        }
    }
    if (root.contains("rods") && root["rods"].is_array()) {
        for (const auto& r : root["rods"]) {
            if (r.is_number_integer()) data.rods.push_back(r.get<int>());
        }
    }
    if (root.contains("catches") && root["catches"].is_array()) {
        for (const auto& c : root["catches"]) {
            if (!c.is_object() || !c.contains("lure") || !c["lure"].is_number_integer()) continue;
            // The defaults make {"weight": 5} a miss, as item is -1, while a row without a weight
            // gets 0 and is dropped.
            Catch row{c.value("item", -1), c.value("weight", 0), c.value("amount", 1)};
            // A row that can never be drawn or gives nothing real is left out,
            // so every drawn row is a miss or a positive amount of one item.
            if (row.weight <= 0 || (row.itemID >= 0 && row.amount <= 0)) continue;
            // Rows for the same lure add up to one list, in file order.
            data.catches[c["lure"].get<int>()].push_back(row);
        }
    }
    if (root.contains("lureBox") && root["lureBox"].is_object()) {
        const auto& b = root["lureBox"];
        // Each fallback is the field's current value, so a partial lureBox overrides just the keys
        // it names.
        data.lureBox.blockID = b.value("block", data.lureBox.blockID);
        data.lureBox.gives = b.value("gives", data.lureBox.gives);
        data.lureBox.amount = b.value("amount", data.lureBox.amount);
        data.lureBox.seconds = b.value("seconds", data.lureBox.seconds);
    }
    // Both trade lists share one format. Each array element adds one entry, even an unusable one,
    // so positions in the list match those in the file.
    for (const auto& [key, list] :
         {std::pair{"npcTrades", &data.npcTrades}, std::pair{"seedStationTrades", &data.seedStationTrades}}) {
        if (!root.contains(key) || !root[key].is_array()) continue;
        for (const auto& t : root[key])
            list->push_back(ReadExchange(t));
    }
    if (root.contains("quests") && root["quests"].is_array()) {
        for (const auto& q : root["quests"]) {
            if (!q.is_object()) continue;
            Quest quest{Int(q, "id"),     q.value("kind", std::string()), Int(q, "item"), Int(q, "amount"),
                        Int(q, "reward"), Int(q, "rewardAmount")};
            // A quest that asks for nothing or pays nothing is left out.
            if (quest.amount <= 0 || quest.rewardAmount <= 0) continue;
            // Also drops a quest without a kind, which reads as an empty string.
            if (quest.kind != "deliver" && quest.kind != "break" && quest.kind != "place") continue;
            data.quests.push_back(std::move(quest));
        }
    }
    return data;
}

GameData GameData::FromFile(const std::string& path) {
    // A missing file yields the defaults, but an existing empty one throws, since empty text isn't
    // valid JSON.
    if (!std::filesystem::exists(path)) return GameData{};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str());
}

}  // namespace tessera::server
