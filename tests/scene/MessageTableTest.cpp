/*
 * Checks the table that ties server message identifiers to their handlers. One test proves that
 * handled and unhandled identifiers split the known set exactly, the next pins the name and
 * required state of chosen rows, and the last shows that the required states are read from the
 * live managers. Only the last needs a scene; the others work on the table alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/GameObject.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "net/NetworkObjects.h"
#include "scene/MessageTable.h"
#include "support/TestScene.h"
#include "world/WorldManager.h"

namespace tessera::test {
namespace {

TEST(GameMessageTable, EveryServerIdIsHandledOrListedButNotBoth) {
    const auto table = scene::GameMessageTable();
    std::set<int32_t> listed;
    // Insertion reports false for a value already in the set, which exposes an identifier listed
    // twice.
    for (ServerPackets id : table->Unhandled())
        EXPECT_TRUE(listed.insert(static_cast<int32_t>(id)).second) << static_cast<int32_t>(id) << " twice";
    size_t known = 0;
    for (ServerPackets id : kServerPacketIds) {
        ++known;
        const bool handled = table->Contains(id);
        // Two booleans that differ mean exactly one is true, so this fails both for an identifier
        // in neither place and for one in both.
        EXPECT_NE(handled, listed.contains(static_cast<int32_t>(id))) << "id " << static_cast<int32_t>(id);
    }
    // The loop cannot see entries outside kServerPacketIds, but the total can: with 80 known
    // identifiers, one stray row makes the sum 81.
    EXPECT_EQ(table->Size() + listed.size(), known) << "a row or a listed id that is no server identifier";
}

TEST(GameMessageTable, RowsOfTheSubsystemsThatHandleMessagesToday) {
    const auto table = scene::GameMessageTable();
    EXPECT_EQ(table, scene::GameMessageTable()) << "built once";
    struct Row {
        ServerPackets id;
        const char* name;
        HandlerNeeds needs;
    };
    // Names are spelled out because they do not always follow the identifier: sendOrbelCount
    // belongs to "GetOrbelCount".
    const Row rows[] = {
        {ServerPackets::welcome, "Welcome", HandlerNeeds::Any},
        {ServerPackets::authUser, "AuthUser", HandlerNeeds::Any},
        {ServerPackets::sendItemData, "GetItemData", HandlerNeeds::LoggedIn},
        {ServerPackets::sendActiveWorlds, "GetActiveWorlds", HandlerNeeds::LoggedIn},
        {ServerPackets::sendOrbelCount, "GetOrbelCount", HandlerNeeds::LoggedIn},
        {ServerPackets::updateAccountData, "GetAccountData", HandlerNeeds::LoggedIn},
        {ServerPackets::updateClientData, "UpdateClientData", HandlerNeeds::LoggedIn},
        {ServerPackets::tempWorldData, "GetWorldData", HandlerNeeds::LoggedIn},
        {ServerPackets::joinWorld, "JoinWorld", HandlerNeeds::LoggedIn},
        {ServerPackets::reply, "Reply", HandlerNeeds::LoggedIn},
        {ServerPackets::setPosition, "SetPosition", HandlerNeeds::LoggedIn},
        {ServerPackets::editWorldData, "EditWorldData", HandlerNeeds::InWorld},
        {ServerPackets::signData, "SignData", HandlerNeeds::InWorld},
        {ServerPackets::vendingMachineIcon, "VendingMachineIcon", HandlerNeeds::InWorld},
        {ServerPackets::weatherMachine, "WeatherMachine", HandlerNeeds::InWorld},
    };
    for (const Row& r : rows) {
        const HandlerRow* row = table->Find(static_cast<int32_t>(r.id));
        // Stops the test here, as the next lines read through the pointer.
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(row->name, r.name);
        EXPECT_EQ(row->needs, r.needs) << r.name;
    }
    // World data arrives through the tempWorldData row above; this similarly named identifier must
    // have no row.
    EXPECT_EQ(table->Find(static_cast<int32_t>(ServerPackets::sendWorldData)), nullptr);
}

TEST(GameMessageTable, TheAccountAndTheWorldModelAnswerTheStateChecks) {
    TestScene scene;
    const auto table = scene::GameMessageTable();
    EXPECT_TRUE(table->Holds(HandlerNeeds::Any));
    EXPECT_FALSE(table->Holds(HandlerNeeds::LoggedIn)) << "no game manager";
    EXPECT_FALSE(table->Holds(HandlerNeeds::InWorld)) << "no world manager";
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    auto* wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
    // A manager that merely exists is not enough: the login state also needs a user name, and the
    // world state needs filled world data.
    EXPECT_FALSE(table->Holds(HandlerNeeds::LoggedIn)) << "no account yet";
    EXPECT_FALSE(table->Holds(HandlerNeeds::InWorld)) << "no world yet";
    // The table fetched at the start is asked again, so the answers must follow the managers'
    // current fields.
    gm->username = "alice";
    wm->worldDataFilled = true;
    EXPECT_TRUE(table->Holds(HandlerNeeds::LoggedIn));
    EXPECT_TRUE(table->Holds(HandlerNeeds::InWorld));
}

}  // namespace
}  // namespace tessera::test
