/*
 * Builds server messages as real packets, then strips the identifier so tests can pass them
 * directly to the client handlers, and offers null-tolerant helpers to read labels and press
 * buttons.
 */
#include "SceneFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "protocol/ServerPackets.h"

namespace tessera::test {

namespace {

// A packet as a handler receives it: positioned after the identifier.
Packet Received(Packet& built) {
    // Reading the identifier off a copy made from the bytes leaves the first field next in line.
    Packet p(built.ToArray());
    p.ReadInt();
    return p;
}

}  // namespace

Packet SceneDriver::LoginReply(const std::string& user, const std::string& password, const std::string& bio,
                               int level, int role, int64_t orbels, const std::string& friends,
                               const std::string& owned) {
    Packet p(ServerPackets::authUser);
    p.Write(user);
    p.Write(password);
    // The handler reads by position, so the writes must keep this order and these widths.
    p.Write(int32_t{0});
    p.Write(bio);
    p.Write(int32_t{level});
    p.Write(int32_t{role});
    p.Write(int64_t{orbels});
    p.Write(friends);
    p.Write(owned);
    return Received(p);
}

Packet SceneDriver::ActiveWorlds(const std::string& popular, const std::string& active) {
    Packet p(ServerPackets::sendActiveWorlds);
    p.Write(popular);
    p.Write(active);
    return Received(p);
}

std::string SceneDriver::Label(const engine::GameObject* go) {
    if (go == nullptr) return {};
    // Passing true includes inactive children.
    const auto* text = go->GetComponentInChildren<engine::Text>(true);
    return text ? text->text() : std::string();
}

void SceneDriver::Press(engine::GameObject* go) {
    if (go == nullptr) return;
    if (auto* b = go->GetComponent<engine::Button>()) b->Press();
}

}  // namespace tessera::test
