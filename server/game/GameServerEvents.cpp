#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// "/event NAME": a player opens an event world by name.

namespace tessera::server {
namespace {

// Event world names are ordinary world names, at most this long.
constexpr size_t kMaxEventWorldName = 12;

std::string EventLine(const std::string& text) {
    return "<color=#FFD293>" + text + "</color>";
}

}  // namespace

// An event world is a world like any other: the name is sent back as a
// join, and entering it opens the stored world or makes it from the name as
// every first visit does (stored once something in it changes). So asking
// for one writes nothing, however many names a player tries.
void GameServer::OpenEventWorld(Client& c, const std::string& argument) {
    const std::optional<std::string> name = TextRules::NormalizeWorldName(argument);
    if (argument.empty()) {
        SendLine(c, EventLine("Usage: /event NAME"));
        return;
    }
    if (!name || name->size() > kMaxEventWorldName) {
        SendLine(c, EventLine("Event world names are 1 to 12 letters or digits."));
        return;
    }
    if (c.world == *name) {
        SendLine(c, EventLine("You are already in " + *name + "."));
        return;
    }
    SendLine(c, EventLine("Opening the event world " + *name + "..."));
    Packet join(ServerPackets::joinWorld);
    join.Write(*name);
    ToClient(c.id, Seal(join));
}

}  // namespace tessera::server
