#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessera::server {

class ItemCatalog;

// The crafting recipes: two different ingredients, one of each, make a count
// of a result. Ingredients are unordered; a pair has at most one recipe.
class Recipes {
public:
    struct Recipe {
        int first = 0, second = 0;  // item ids, first < second
        int result = 0;
        int count = 1;
    };
    static constexpr int kMaxCount = 100;

    // Reads lines of "first | second | result [| count]" by catalog name
    // (matched ignoring case); '#' starts a comment. A line that names an
    // unknown item, repeats an ingredient or a pair, or has a bad count is
    // skipped and described in `errors`.
    static Recipes FromText(std::string_view text, const ItemCatalog& catalog,
                            std::vector<std::string>* errors = nullptr);
    // A missing or unreadable file yields no recipes and one error.
    static Recipes FromFile(const std::string& path, const ItemCatalog& catalog,
                            std::vector<std::string>* errors = nullptr);

    std::optional<Recipe> Find(int a, int b) const;
    const std::vector<Recipe>& All() const { return list; }

private:
    std::vector<Recipe> list;
    std::map<std::pair<int, int>, size_t> byPair;
};

}  // namespace tessera::server
