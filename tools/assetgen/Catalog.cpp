/*
 * Turns the catalog table into entries that can be looked up by id, name or flag. LoadCatalog
 * reads the file and hands its text to ParseCatalog, which stops with an exception at the first
 * malformed row and names its line. ValidateCatalog is a separate step that the parser does not
 * run: it gathers rule violations from a parsed catalog and returns them all. Other code may index
 * items by id, because parsing insists that ids count up from 0 without gaps.
 */
#include "Catalog.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessera::assetgen {

namespace {

// Carriage returns count as blanks because the file is read in binary mode, where Windows line
// endings are kept.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Empty fields are kept, so the column count stays meaningful: "a||b" gives three parts, and a
// trailing separator gives a final empty one.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

int ToInt(const std::string& s, int line) {
    try {
        size_t used = 0;
        const int v = std::stoi(s, &used);
        // std::stoi stops quietly at the first character it can't use, so "12x" would pass as 12
        // without this comparison. The throw is caught just below and, like overflow or an empty
        // string, becomes the error with the line number.
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw std::runtime_error("catalog line " + std::to_string(line) + ": not a number: '" + s + "'");
    }
}

}  // namespace

// More lenient than ToInt: "12x" yields 12, and text that is no number or doesn't fit an int
// yields the fallback instead of an error.
int Art::IntArg(size_t i, int fallback) const {
    if (i >= args.size()) return fallback;
    try {
        return std::stoi(args[i]);
    } catch (const std::exception&) {
        return fallback;
    }
}

// The order of the tests sets the priority: bg wins over platform, and both win over solid.
int CatalogEntry::CollisionType() const {
    if (Has("bg")) return 2;
    if (Has("platform")) return 3;
    return IsSolid() ? 1 : 0;
}

// Exact, case-sensitive search from the front. The pointer refers into items, so it is valid only
// while that vector is not changed.
const CatalogEntry* Catalog::Find(const std::string& name) const {
    for (const auto& e : items)
        if (e.name == name) return &e;
    return nullptr;
}

std::vector<int> Catalog::IdsWithFlag(const std::string& flag) const {
    std::vector<int> ids;
    for (const auto& e : items)
        if (e.Has(flag)) ids.push_back(e.id);
    return ids;
}

Catalog ParseCatalog(const std::string& text) {
    Catalog catalog;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are skipped, so error messages match the line
        // numbers of the file.
        ++lineNo;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto cols = Split(t, '|');
        if (cols.size() != 8)
            throw std::runtime_error("catalog line " + std::to_string(lineNo) +
                                     ": expected 8 columns, found " + std::to_string(cols.size()));
        CatalogEntry e;
        e.id = ToInt(Trim(cols[0]), lineNo);
        e.name = Trim(cols[1]);
        e.typeID = ToInt(Trim(cols[2]), lineNo);
        const auto art = Words(cols[3]);
        if (art.empty()) throw std::runtime_error("catalog line " + std::to_string(lineNo) + ": no art");
        e.art.style = art[0];
        if (art.size() > 1) e.art.color = art[1];
        // The cap keeps the start within the list when only a style is given: one word starts at
        // the end and leaves args empty. With four words, the last two become args.
        e.art.args.assign(art.begin() + std::min<size_t>(2, art.size()), art.end());
        e.rarity = ToInt(Trim(cols[4]), lineNo);
        e.health = ToInt(Trim(cols[5]), lineNo);
        for (const auto& f : Words(cols[6])) {
            // "seed=12" sets growsInto to 12 and also adds the plain flag "seed". A bare "seed"
            // adds only the flag and leaves growsInto at -1, which ValidateCatalog reports.
            if (f.rfind("seed=", 0) == 0) {
                e.growsInto = ToInt(f.substr(5), lineNo);
                e.flags.insert("seed");
            } else {
                e.flags.insert(f);
            }
        }
        e.description = Trim(cols[7]);
        // The id has to equal the number of entries stored so far; this is what keeps index and id
        // the same.
        if (e.id != static_cast<int>(catalog.items.size()))
            throw std::runtime_error("catalog line " + std::to_string(lineNo) + ": id " +
                                     std::to_string(e.id) + " out of order, expected " +
                                     std::to_string(catalog.items.size()));
        catalog.items.push_back(std::move(e));
    }
    return catalog;
}

Catalog LoadCatalog(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read catalog " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseCatalog(ss.str());
}

std::vector<std::string> ValidateCatalog(const Catalog& catalog) {
    std::vector<std::string> problems;
    std::set<std::string> names;
    for (const auto& e : catalog.items) {
        const std::string who = "item " + std::to_string(e.id) + " '" + e.name + "'";
        if (e.name.empty()) problems.push_back(who + ": empty name");
        if (!names.insert(e.name).second) problems.push_back(who + ": duplicate name");
        if (e.name.find_first_of("+|:^<") != std::string::npos)
            problems.push_back(who + ": reserved character");
        if (e.description.find_first_of("|^") != std::string::npos)
            problems.push_back(who + ": reserved character in description");
        if (e.typeID < 1 || e.typeID > 10) problems.push_back(who + ": unknown type");
        if (e.typeID == 1 && e.health < 1) problems.push_back(who + ": block without health");
        if (e.IsSolid() && (e.Has("sign") || e.Has("water") || e.Has("bg") || e.Has("platform")))
            problems.push_back(who + ": solid together with a passable mark");
        // An ordinary item keeps growsInto at -1 and passes; a negative target is a problem only
        // together with the seed flag.
        if (e.growsInto >= static_cast<int>(catalog.items.size()) || (e.Has("seed") && e.growsInto < 0))
            problems.push_back(who + ": seed grows into an unknown item");
    }
    // The range is tested again because the loop above only records a bad target, and indexing
    // with it here would read outside items.
    for (const auto& e : catalog.items)
        if (e.growsInto >= 0 && e.growsInto < static_cast<int>(catalog.items.size()) &&
            catalog.items[e.growsInto].Has("seed"))
            problems.push_back("item " + std::to_string(e.id) + ": seed grows into another seed");
    return problems;
}

}  // namespace tessera::assetgen
