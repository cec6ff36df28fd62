#pragma once

#include <set>
#include <string>
#include <vector>

namespace tessera::assetgen {

// The drawing recipe of one item: a style word, a base colour and free arguments.
struct Art {
    std::string style;
    std::string color;
    std::vector<std::string> args;

    // Argument i, or fallback when absent.
    std::string Arg(size_t i, const std::string& fallback = "") const {
        return i < args.size() ? args[i] : fallback;
    }
    int IntArg(size_t i, int fallback = 0) const;
};

// One row of the catalog table.
struct CatalogEntry {
    int id = 0;
    std::string name;
    int typeID = 0;
    Art art;
    int rarity = 0;
    int health = 0;
    std::set<std::string> flags;
    int growsInto = -1;  // for seeds: the item a planted seed becomes
    std::string description;

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    bool IsSolid() const { return Has("solid"); }
    bool IsDropable() const { return !Has("nodrop"); }
    bool IsTrashable() const { return !Has("notrash"); }
    bool IsWearable() const { return typeID >= 3 && typeID <= 10; }
    // The layer mark the server reads: 0 passes through, 1 solid, 2 background layer, 3 one-way platform.
    int CollisionType() const;
};

struct Catalog {
    std::vector<CatalogEntry> items;  // index == id

    const CatalogEntry* Find(const std::string& name) const;
    std::vector<int> IdsWithFlag(const std::string& flag) const;
};

// Reads the pipe-separated table; throws std::runtime_error naming the line on malformed input.
Catalog ParseCatalog(const std::string& text);
Catalog LoadCatalog(const std::string& path);

// Rule violations of a catalog (empty when sound): ids in order, unique names, reserved characters, health.
std::vector<std::string> ValidateCatalog(const Catalog& catalog);

}  // namespace tessera::assetgen
