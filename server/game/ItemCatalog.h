#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera::server {

struct GameData;

// One catalog entry as the server needs it. The JSON text the catalog was
// loaded from is kept verbatim so clients receive exactly the shipped records.
struct CatalogItem {
    int id = 0;
    std::string name;
    int textureID = 0;
    int rarity = 0;
    int collisionType = 0;
    int typeID = 0;
    bool isDropable = false;
    bool isTrashable = false;
    bool isSolid = false;
    bool isSign = false;
    bool waterPhysics = false;
    int health = 0;
    bool background = false;  // placed on the background layer
    int seedID = -1;          // the seed this block drops, -1 = none
    std::string json;         // the record as sent to clients
};

// The item catalog: item id = position in the list.
class ItemCatalog {
public:
    static constexpr int kAir = 0;
    static constexpr int kFist = 7;
    static constexpr int kWrench = 8;
    static constexpr int kWater = 23;
    static constexpr int kDoor = 428;
    // collisionType value that marks kinds living on the background layer.
    static constexpr int kBackgroundCollisionType = 2;

    // Parses a JSON array of item records. Throws std::runtime_error on text
    // that is not an array of objects.
    static ItemCatalog FromJson(std::string_view text);
    static ItemCatalog FromFile(const std::string& path);
    // Takes the roles and seeds of the asset build's game data over the
    // names guessed from the catalog.
    void ApplyGameData(const GameData& data);

    int Count() const { return static_cast<int>(items.size()); }
    bool Has(int id) const { return id >= 0 && id < Count(); }
    // Precondition: Has(id).
    const CatalogItem& Get(int id) const { return items[static_cast<size_t>(id)]; }
    const std::vector<CatalogItem>& Items() const { return items; }
    // First item whose name equals `name` ignoring case.
    std::optional<int> FindByName(std::string_view name) const;
    bool IsWearable(int id) const { return Has(id) && Get(id).typeID >= 3 && Get(id).typeID <= 10; }
    int HealthOf(int id) const { return Has(id) ? Get(id).health : 0; }

    int gemID = -1;       // the gem pickup item, -1 when the catalog has none
    int mainDoorID = -1;  // where players enter a world
    int bedrockID = -1;

private:
    std::vector<CatalogItem> items;
};

}  // namespace tessera::server
