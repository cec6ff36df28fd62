#pragma once

#include <map>
#include <string>
#include <vector>

namespace tessera::server {

// The economy tables the asset build writes beside the catalog: item roles,
// seeds and how long they take to grow, ores, shop packs and news entries.
// Every part is optional; a missing file gives an empty table.
struct GameData {
    struct Pack {
        int id = 0;
        int cost = 0;
        std::string title;
        std::vector<std::pair<int, int>> items;  // item id, count
        std::string json;                        // the record as sent to clients
    };
    struct News {
        int id = 0;
        std::string title;
        std::string details;
        std::string image;  // path under the assets root
    };

    // One row of a lure's catch table; itemID -1 is a bite that got away.
    struct Catch {
        int itemID = -1;
        int weight = 0;
        int amount = 1;
    };
    // What a lure box hands out, and how often to one player.
    struct LureBox {
        int blockID = 220;
        int gives = 211;
        int amount = 3;
        double seconds = 60.0;
    };

    // One exchange of the NPC trader or the seed station: every price row
    // is taken and `gives` of `givesID` handed over. An entry that could not
    // be read keeps its place with givesID 0 and is always refused, since
    // clients name an exchange by its index.
    struct Exchange {
        std::string name;
        std::vector<std::pair<int, int>> price;  // item id, amount
        int givesID = 0;
        int gives = 0;
    };
    // One quest of the quest block. "deliver" takes `amount` of `itemID` on
    // submit; "break" and "place" count the player's own breaks or
    // placements of `itemID`.
    struct Quest {
        int id = 0;
        std::string kind;
        int itemID = 0;
        int amount = 0;
        int rewardID = 0;
        int rewardAmount = 0;
    };

    std::map<std::string, int> roles;
    std::map<int, int> grows;           // seed id -> block it grows into
    std::map<int, double> growSeconds;  // seed id -> seconds to grow
    std::vector<int> ores;
    std::vector<Pack> packs;
    std::vector<News> news;
    std::vector<Exchange> npcTrades;            // in the order clients index them
    std::vector<Exchange> seedStationTrades;    // the same
    std::vector<Quest> quests;                  // handed out in this order
    std::vector<int> rods;                      // worn to fish
    std::map<int, std::vector<Catch>> catches;  // lure id -> its catch table
    LureBox lureBox;
    // What a smokehouse makes of one kind of fish, and how long a batch takes.
    struct Smoking {
        int smokedID = 0;
        double seconds = 600.0;
    };
    std::map<int, Smoking> smokehouse;  // fish id -> its product

    // Throws std::runtime_error when the text is not a JSON object.
    static GameData FromJson(const std::string& text);
    // An empty table when the file does not exist.
    static GameData FromFile(const std::string& path);

    int Role(const std::string& name, int fallback) const {
        auto it = roles.find(name);
        return it == roles.end() ? fallback : it->second;
    }
};

}  // namespace tessera::server
