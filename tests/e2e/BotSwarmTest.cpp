// The load tool's swarm against the real server program: bots in one world
// walk, jump, chat, punch and place at the given rates, every bot joins, and
// the others' positions reach them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ServerHarness.h"
#include "protocol/ServerPackets.h"
#include "support/ChildProcess.h"

namespace tessera::server::test {
namespace {

namespace fs = std::filesystem;

TEST(BotSwarm, EveryBotJoinsActsAndSeesTheOthersMove) {
    TempDir dir;
    const fs::path root(dir.path);
    const uint16_t port = ::tessera::test::FreePort(), http = ::tessera::test::FreePort();
    ::tessera::test::Process server(
        {TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port", std::to_string(http), "--bind",
         "127.0.0.1", "--data-dir", (root / "data").string(), "--assets", TESSERA_ASSETS_DIR, "--fast-hash"},
        (root / "server.log").string());
    // The bots' own connection retries cover the server's start.
    ClientThread io;
    bot::BotClient probe(io.io);
    ASSERT_TRUE(ConnectWhenListening(probe, port));
    probe.Close();

    ::tessera::test::Process swarm(
        {TESSERA_BOT_BINARY, "--port", std::to_string(port), "--count", "12", "--world", "SWARM", "--seconds",
         "2", "--move-hz", "30", "--jump-hz", "1", "--chat-hz", "1", "--punch-hz", "2", "--place-hz", "1"},
        (root / "bot.out").string());
    ASSERT_EQ(swarm.Wait(90), 0) << "a bot did not join";

    std::ifstream in(root / "bot.out");
    std::stringstream text;
    text << in.rdbuf();
    const std::string out = text.str();
    EXPECT_NE(out.find("12 bots connected, 12 in 1 world"), std::string::npos) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(positions delivered: (\d+) of (\d+) expected)")))
        << out;
    const long delivered = std::stol(m[1]), expected = std::stol(m[2]);
    EXPECT_GT(expected, 0) << out;
    // Loopback with a dozen bots loses next to nothing; half is a fault, not noise.
    EXPECT_GE(delivered * 2, expected) << out;
    // Chat lines and block edits reach the bots too.
    for (ServerPackets id : {ServerPackets::sendChatMessage, ServerPackets::editWorldData}) {
        const std::regex line("received id +" + std::to_string(static_cast<int>(id)) + ": [1-9]");
        EXPECT_TRUE(std::regex_search(out, line)) << static_cast<int>(id) << "\n" << out;
    }
}

}  // namespace
}  // namespace tessera::server::test
