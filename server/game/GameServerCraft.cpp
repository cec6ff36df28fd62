/*
 * Parses the two names of a craft command, looks up their recipe and swaps one of each ingredient
 * for the result. The checks come first, and a failed one sends the player a line and returns, so
 * nothing is taken until the stack limit and the slot limit are both known to hold. Then follow
 * the counts, the worn slots, the save and the success line.
 */
#include <fmt/format.h>

#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// "/craft A+B": two held items become a recipe's result.

namespace tessera::server {
namespace {

constexpr size_t kMaxShownName = 32;

std::string CraftLine(const std::string& text) {
    return "<color=#FFD293>" + text + "</color>";
}

}  // namespace

void GameServer::Craft(Client& c, LoadedWorld& lw, const std::string& argument) {
    // The first plus sign splits the argument, so a later one stays in the second name. With none,
    // both names are empty and the usage line goes out.
    const size_t plus = argument.find('+');
    const std::string firstName = plus == std::string::npos ? "" : TextRules::Trim(argument.substr(0, plus));
    const std::string secondName =
        plus == std::string::npos ? "" : TextRules::Trim(argument.substr(plus + 1));
    if (firstName.empty() || secondName.empty()) {
        SendLine(c, CraftLine("Usage: /craft ITEM+ITEM"));
        return;
    }
    std::optional<int> ids[2] = {catalog.FindByName(firstName), catalog.FindByName(secondName)};
    for (int i = 0; i < 2; ++i) {
        if (!ids[i]) {
            const std::string& name = i == 0 ? firstName : secondName;
            SendLine(c, CraftLine("Unknown item: " + TextRules::StripRichText(name, kMaxShownName)));
            return;
        }
    }
    const int a = *ids[0], b = *ids[1];
    // Two distinct ids mean that holding one of each is enough, and that the two takes below hit
    // separate counts.
    if (a == b) {
        SendLine(c, CraftLine("Choose two different items."));
        return;
    }
    const std::string& nameA = catalog.Get(a).name;
    const std::string& nameB = catalog.Get(b).name;
    const std::optional<Recipes::Recipe> recipe = config.recipes.Find(a, b);
    if (!recipe || !catalog.Has(recipe->result)) {
        SendLine(c, CraftLine(fmt::format("Nothing can be crafted from {} and {}.", nameA, nameB)));
        return;
    }
    if (c.inventory.Count(a) < 1 || c.inventory.Count(b) < 1) {
        SendLine(c, CraftLine(fmt::format("You need one {} and one {} to craft.", nameA, nameB)));
        return;
    }
    const int result = recipe->result;
    const std::string& resultName = catalog.Get(result).name;
    // The result is one of the ingredients only in a recipe that hands it back
    // with more; count what remains held after both are taken.
    const int held = c.inventory.Count(result) - (result == a || result == b ? 1 : 0);
    if (held > Inventory::kMaxStack - recipe->count) {
        SendLine(c, CraftLine("You cannot hold more " + resultName + "."));
        return;
    }
    // A result not held after the takes needs a slot, but an ingredient down to its last piece
    // frees one. With all slots full and ingredient counts of 1 and 5, kinds drops by one and the
    // result fits.
    if (held == 0) {
        size_t kinds = c.inventory.Counts().size();
        for (int used : {a, b})
            if (c.inventory.Count(used) == 1) --kinds;
        if (kinds + 1 > static_cast<size_t>(Inventory::kMaxSlots)) {
            SendLine(c, CraftLine("Your inventory has no room for " + resultName + "."));
            return;
        }
    }

    SetCount(c, a, c.inventory.Count(a) - 1);
    SetCount(c, b, c.inventory.Count(b) - 1);
    // The count is read again after the takes: with one A held and a recipe giving 2 A, the take
    // leaves 0 and this sets 2.
    SetCount(c, result, c.inventory.Count(result) + recipe->count);
    // A worn ingredient that is used up comes off.
    for (int used : {a, b}) {
        // Tested after the result is added, so an ingredient the recipe hands back stays on.
        if (!catalog.IsWearable(used) || c.inventory.Count(used) > 0) continue;
        const size_t slot = static_cast<size_t>(catalog.Get(used).typeID - 3);
        if (c.clothes[slot] != used) continue;
        c.clothes[slot] = 0;
        Packet out(ServerPackets::editCostumeData);
        out.Write(static_cast<int32_t>(c.id));
        out.Write(static_cast<int32_t>(0));
        out.Write(static_cast<int32_t>(slot));
        ToWorld(lw, Seal(out));
    }
    // The three counts are one account row, so this save keeps them together.
    SaveChanges();
    SendLine(
        c, CraftLine(fmt::format("Crafted {} {} from {} and {}.", recipe->count, resultName, nameA, nameB)));
}

}  // namespace tessera::server
