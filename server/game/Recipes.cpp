/*
 * Parses recipe text into a list kept in file order, plus an index from ingredient pair to list
 * position. Names are resolved to item ids through the catalog while parsing, so lookups need only
 * ids. A faulty line is reported and skipped, and parsing goes on with the next.
 */
#include "server/game/Recipes.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "server/game/ItemCatalog.h"
#include "server/game/TextRules.h"

namespace tessera::server {
namespace {

// Empty fields are kept: "a | b |" gives three, the last one empty, so the caller's field count
// reflects the bars in the line.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = line.find('|', start);
        fields.push_back(
            TextRules::Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return fields;
}

}  // namespace

Recipes Recipes::FromText(std::string_view text, const ItemCatalog& catalog,
                          std::vector<std::string>* errors) {
    Recipes out;
    auto fail = [&](int lineNo, const std::string& why) {
        if (errors) errors->push_back("recipes line " + std::to_string(lineNo) + ": " + why);
    };
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The cut comes before splitting, so a '#' ends the line even inside a name. Blank and
        // comment lines still advance `lineNo`, which keeps reported numbers true to the file.
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (TextRules::Trim(line).empty()) continue;
        std::vector<std::string> f = SplitFields(line);
        if (f.size() < 3 || f.size() > 4) {
            fail(lineNo, "expected first | second | result [| count]");
            continue;
        }
        std::optional<int> ids[3];
        bool known = true;
        // Does not stop at the first unknown name, so one pass reports each of them.
        for (int i = 0; i < 3; ++i) {
            ids[i] = catalog.FindByName(f[static_cast<size_t>(i)]);
            if (!ids[i]) {
                fail(lineNo, "unknown item \"" + f[static_cast<size_t>(i)] + "\"");
                known = false;
            }
        }
        if (!known) continue;
        int count = 1;
        if (f.size() == 4) {
            const std::string& c = f[3];
            auto [ptr, ec] = std::from_chars(c.data(), c.data() + c.size(), count);
            // The pointer check refuses trailing characters: "3x" parses as 3 but stops before the
            // end.
            if (ec != std::errc() || ptr != c.data() + c.size() || count < 1 || count > kMaxCount) {
                fail(lineNo, "bad count \"" + c + "\"");
                continue;
            }
        }
        if (*ids[0] == *ids[1]) {
            fail(lineNo, "the two ingredients are the same item");
            continue;
        }
        // Sorting the ids makes the pair unordered: 9 with 4 and 4 with 9 both give the key (4,
        // 9).
        Recipe r{std::min(*ids[0], *ids[1]), std::max(*ids[0], *ids[1]), *ids[2], count};
        // The first recipe for a pair stays; later ones are reported.
        if (out.byPair.count({r.first, r.second})) {
            fail(lineNo, "a recipe for this pair already exists");
            continue;
        }
        // The size before the push is the index the new recipe will get, so this must precede
        // push_back.
        out.byPair[{r.first, r.second}] = out.list.size();
        out.list.push_back(r);
    }
    return out;
}

Recipes Recipes::FromFile(const std::string& path, const ItemCatalog& catalog,
                          std::vector<std::string>* errors) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (errors) errors->push_back("cannot read " + path);
        return {};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return FromText(text.str(), catalog, errors);
}

std::optional<Recipes::Recipe> Recipes::Find(int a, int b) const {
    // Needs the same smaller-first order the parser used for its keys.
    auto it = byPair.find({std::min(a, b), std::max(a, b)});
    if (it == byPair.end()) return std::nullopt;
    return list[it->second];
}

}  // namespace tessera::server
