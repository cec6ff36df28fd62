/*
 * Keeps one table of panel callbacks for the whole program, keyed by a registration id that only
 * grows. Block openers and sign editors share the table and the counter, with block id -1 marking
 * the editors. Opening walks the table from the highest id down, calls the first match and tells
 * the caller whether there was one.
 */
#include "players/InputPanels.h"

#include <map>
#include <utility>

namespace tessera {
namespace {

struct Registry {
    struct Entry {
        int blockID;  // -1 for the sign editor
        InputPanels::Opener opener;
        InputPanels::SignEditor editor;
    };
    std::map<int, Entry> entries;
    int next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

int InputPanels::Register(int blockID, Opener opener) {
    Registry& r = TheRegistry();
    const int id = r.next++;
    r.entries[id] = {blockID, std::move(opener), {}};
    return id;
}

int InputPanels::RegisterSignEditor(SignEditor editor) {
    Registry& r = TheRegistry();
    const int id = r.next++;
    r.entries[id] = {-1, {}, std::move(editor)};
    return id;
}

// Ids are not reused, so removing the same one twice does nothing the second time and cannot hit a
// newer entry.
void InputPanels::Remove(int registration) {
    TheRegistry().entries.erase(registration);
}

// The latest registration for a block wins.
bool InputPanels::Open(int blockID, int tileX, int tileY) {
    auto& entries = TheRegistry().entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        // An empty callback is passed over, so an older registration for the same block can still
        // answer.
        if (it->second.blockID == blockID && it->second.opener) {
            it->second.opener(tileX, tileY);
            return true;
        }
    }
    return false;
}

bool InputPanels::OpenSignEditor(engine::Vector2 editPosition, const std::string& text) {
    auto& entries = TheRegistry().entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->second.blockID == -1 && it->second.editor) {
            it->second.editor(editPosition, text);
            return true;
        }
    }
    return false;
}

}  // namespace tessera
