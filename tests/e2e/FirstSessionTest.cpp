// A new player's first session, played by the real client program against
// the real server with a protocol bot watching from the same world: register,
// enter the popular world, walk right, punch a block until it breaks, pick up
// what drops, pick it in the inventory and plant it back, chat; then leave,
// enter a world by name, try a name the server refuses and, from the world
// menu that comes back, enter another. The bot must see the movement, both
// edits, the pickup and the chat; the server must see every world entered.
// Screenshots of each step are kept in the build tree.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "OnScreenSession.h"
#include "ServerHarness.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
using bot::BotMessage;
namespace fs = std::filesystem;

using ::tessera::test::FreePort;
using ::tessera::test::Process;
using ::tessera::test::WithDir;

// After WALKER registers and enters the popular world. Times are the
// client's own clock. The layout is the 1280 × 720 one: the camera keeps the
// player at the centre, a tile is 120 pixels wide. The in-game menu's buttons
// are clicked by name.
constexpr const char* kScript = R"(at 7.0 screenshot {dir}/1-entered.png
at 7.2 key down D
at 8.0 key up D
at 8.5 screenshot {dir}/2-walked.png
at 8.6 click 760 370
at 8.9 click 760 370
at 9.2 click 760 370
at 9.5 click 760 370
at 9.8 click 760 370
at 10.1 click 760 370
at 10.5 screenshot {dir}/3-broken.png
at 10.6 key down D
at 11.1 key up D
at 11.8 screenshot {dir}/4-picked-up.png
at 12.0 click 860 662
at 13.2 click 915 418
at 13.6 screenshot {dir}/5-inventory.png
at 13.8 click 860 662
at 14.0 key down A
at 14.4 key up A
at 15.0 click 830 370
at 15.6 screenshot {dir}/6-planted.png
at 16.0 key press Return
at 16.3 type hello from walker
at 16.6 key press Return
at 17.5 screenshot {dir}/7-chat.png
at 18.0 click-name "Menu Button"
at 18.5 click-name "Leave World"
at 20.0 click 340 226
{clear}
at 20.3 type MEADOW
at 20.5 click 680 226
at 23.0 screenshot {dir}/8-meadow.png
at 23.2 click-name "Menu Button"
at 23.6 click-name "Leave World"
at 25.0 click 340 226
{clear}
at 25.3 type BADNAME!
at 25.5 click 680 226
at 27.5 screenshot {dir}/9-refused.png
at 27.8 click 340 226
{clear}
at 28.1 type HARBOR
at 28.3 click 680 226
at 31.0 screenshot {dir}/10-harbor.png
)";

constexpr int kGrassSeed = 287;

std::string Script(const fs::path& out) {
    std::string script = WithDir(RegisterAndEnter("WALKER") + kScript, out.string());
    // Empties the world name field, whatever it kept: Backspace presses a
    // frame apart, just after the click that focused it.
    for (size_t at; (at = script.find("{clear}")) != std::string::npos;) {
        const size_t line = script.rfind("\nat ", at - 2) + 4;
        const double after = std::stod(script.substr(line, script.find(' ', line) - line));
        std::string presses;
        for (int i = 0; i < 12; ++i)
            presses += "at " + std::to_string(after + 0.01 + 0.015 * i) + " key press Backspace\n";
        script.replace(at, 8, presses);
    }
    return script;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Edit {
    int item = 0;
    int x = 0, y = 0;
    int layer = 0;
};

TEST(FirstSession, WalkBreakPickUpPlantChatAndChangeWorldsSeenByAnotherPlayer) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "first-session";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const uint16_t port = FreePort(), http = FreePort();
    Process server(ServerCommand(port, http, out / "data"), (out / "server.log").string());

    ClientThread io;
    BotClient watcher(io.io);
    ASSERT_NO_FATAL_FAILURE(EnterStart(watcher, port, "watcher", "pw-watcher", false));

    std::ofstream(out / "session.script") << Script(out);
    Process client(ClientCommand(port, out, out / "session.script", "31.5"), (out / "client.out").string());
    std::vector<BotMessage> seen;
    const int exitCode = WatchUntilExit(client, watcher, seen, std::chrono::seconds(150));
    ASSERT_EQ(exitCode, 0) << "see " << (out / "client.log");
    for (auto& m : watcher.Drain())
        seen.push_back(std::move(m));

    int walker = 0;
    float minX = 1e9f, maxX = -1e9f;
    std::vector<Edit> edits;
    std::map<int, int> droppedItem;  // pickup id → item
    std::vector<int> pickedUp;
    bool chatSeen = false;
    for (const BotMessage& m : seen) {
        Packet p = m.Open();
        switch (static_cast<ServerPackets>(m.id)) {
            case ServerPackets::spawnPlayer: {
                const int id = p.ReadInt();
                if (p.ReadString() == "WALKER") walker = id;
                break;
            }
            case ServerPackets::playerPosition:
                if (p.ReadInt() == walker && walker != 0) {
                    const engine::Vector2 at = p.ReadVector2();
                    minX = std::min(minX, at.x);
                    maxX = std::max(maxX, at.x);
                }
                break;
            case ServerPackets::editWorldData: {
                Edit e;
                e.item = p.ReadInt();
                p.ReadInt();
                const engine::Vector2 tile = p.ReadVector2();
                e.x = static_cast<int>(tile.x);
                e.y = static_cast<int>(tile.y);
                e.layer = p.ReadInt();
                edits.push_back(e);
                break;
            }
            case ServerPackets::createDroppedItem: {
                const int pickup = p.ReadInt();
                droppedItem[pickup] = p.ReadInt();
                break;
            }
            case ServerPackets::removeDroppedItem:
                pickedUp.push_back(p.ReadInt());
                break;
            case ServerPackets::sendChatMessage:
                chatSeen = chatSeen || p.ReadString().find("hello from walker") != std::string::npos;
                break;
            case ServerPackets::sendChatBubble:
                if (p.ReadInt() == walker) chatSeen = chatSeen || p.ReadString() == "hello from walker";
                break;
            default:
                break;
        }
    }
    ASSERT_NE(walker, 0) << "the client's player never spawned for the watcher";
    EXPECT_GE(maxX - minX, 2.5f) << "the walk right was not seen";
    // A foreground block broken to nothing, then the same tile planted with
    // the seed that dropped.
    bool broken = false, planted = false;
    int brokenX = 0, brokenY = 0;
    for (const Edit& e : edits) {
        if (e.layer != 0) continue;
        if (!broken && e.item == 0) {
            broken = true;
            brokenX = e.x;
            brokenY = e.y;
        } else if (broken && e.item == kGrassSeed && e.x == brokenX && e.y == brokenY) {
            planted = true;
        }
    }
    EXPECT_TRUE(broken) << "no block was seen breaking";
    EXPECT_TRUE(planted) << "the dropped seed was not seen planted where the block was";
    bool seedPickedUp = false;
    for (int pickup : pickedUp)
        seedPickedUp = seedPickedUp || droppedItem[pickup] == kGrassSeed;
    EXPECT_TRUE(seedPickedUp) << "the seed that dropped was not seen picked up";
    EXPECT_TRUE(chatSeen) << "the chat line did not reach the watcher";

    const std::string log = ReadFile(out / "server.log");
    for (const char* world : {"START", "MEADOW", "HARBOR"})
        EXPECT_NE(log.find(std::string("WALKER joined world ") + world), std::string::npos) << world;
    EXPECT_EQ(log.find("WALKER joined world BADNAME"), std::string::npos);
    for (const char* shot : {"1-entered.png", "3-broken.png", "6-planted.png", "7-chat.png", "8-meadow.png",
                             "9-refused.png", "10-harbor.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::server::test
