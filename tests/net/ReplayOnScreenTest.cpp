// A session of the real client against the real server, recorded, then
// replayed with no server at all: a bot walks and chats beside the client,
// which registers, enters a world, punches a block and chats. The replayed
// screens must show what the recorded run showed where the session's messages
// decide the picture: the world's name, the chat log and the item pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "ServerHarness.h"
#include "engine/render/Texture.h"
#include "net/Recording.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "support/ChildProcess.h"
#include "support/PixelBoxes.h"

namespace tessera::server::test {
namespace {

using bot::BotClient;
namespace fs = std::filesystem;

using ::tessera::test::Box;
using ::tessera::test::FreePort;
using ::tessera::test::Pixels;
using ::tessera::test::Process;

// Register (the login screen at 1280 x 720), enter the popular world, punch
// the block beside the door twice, say a line in the chat.
constexpr const char* kRecordScript = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type WALKER
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type walker@example.com
at 2.4 click 640 512
at 4.5 click 426 317
at 6.5 click 760 370
at 6.8 click 760 370
at 7.0 key press Return
at 7.2 type hello from walker
at 7.5 key press Return
)";

constexpr double kSeconds = 10.0;

// The world's name above the play field, the chat log at the bottom left (over
// the tiles) and the quickbar's item pictures, which come from the atlas.
const std::map<std::string, Box> kRegions = {
    {"world name", {440, 0, 840, 55}}, {"chat log", {0, 625, 470, 715}}, {"quickbar", {480, 628, 800, 712}}};

Pixels Load(const fs::path& path) {
    Pixels p;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!engine::Texture::DecodeImage(bytes, p.width, p.height, p.rgba)) p.width = p.height = 0;
    return p;
}

// Share of the box's pixels whose colour differs by more than a rendering
// tolerance between the two pictures.
double Differing(const Pixels& a, const Pixels& b, const Box& box) {
    int differing = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const uint8_t *pa = a.At(x, y), *pb = b.At(x, y);
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(pa[c] - pb[c]));
            differing += d > 24 ? 1 : 0;
        }
    return static_cast<double>(differing) / box.Area();
}

// Text pixels: the labels' white fill and their dark outline.
int TextPixels(const Pixels& p, const Box& box) {
    return ::tessera::test::Count(p, box, [](const uint8_t* c) {
        return (c[0] > 235 && c[1] > 235 && c[2] > 235) || (c[0] < 40 && c[1] < 40 && c[2] < 40);
    });
}

int RunClient(const fs::path& out, const std::string& name, std::vector<std::string> extra, double seconds) {
    std::vector<std::string> args = {TESSERA_CLIENT_BINARY,
                                     "--assets",
                                     TESSERA_ASSETS_DIR,
                                     "--config-dir",
                                     (out / (name + "-config")).string(),
                                     "--headless",
                                     "--window",
                                     "1280x720",
                                     "--seconds",
                                     std::to_string(seconds),
                                     "--screenshot",
                                     (out / (name + ".png")).string(),
                                     "--log-file",
                                     (out / (name + ".log")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Process client(args, (out / (name + ".out")).string());
    return client.Wait(60.0);
}

TEST(ReplayOnScreen, ARecordedSessionReplaysToTheSameScreensWithoutAServer) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "replay";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const fs::path recording = out / "session.rec";

    {
        const uint16_t port = FreePort(), http = FreePort();
        Process server({TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                        std::to_string(http), "--bind", "127.0.0.1", "--public-host", "127.0.0.1",
                        "--data-dir", (out / "data").string(), "--assets", TESSERA_ASSETS_DIR, "--fast-hash"},
                       (out / "server.log").string());
        ClientThread io;
        BotClient walker(io.io);
        bool connected = false;
        for (int i = 0; i < 100 && !connected; ++i) {
            try {
                walker.Connect("127.0.0.1", port, 1.0);
                connected = true;
            } catch (const std::exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        ASSERT_TRUE(connected);
        walker.OpenUdp();
        ASSERT_EQ(walker.Auth("pacer", "password-pacer", false), 0);
        walker.RequestWorld("START");
        ASSERT_TRUE(walker.WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0).has_value());
        engine::Vector2 door;
        while (auto spawn = walker.WaitFor(static_cast<int>(ServerPackets::spawnPlayer))) {
            Packet p = spawn->Open();
            if (p.ReadInt() != walker.myId) continue;
            p.ReadString();
            p.ReadInt();
            p.ReadString();
            door = p.ReadVector2();
            break;
        }

        std::ofstream(out / "record.script") << kRecordScript;
        const std::vector<std::string> args = {TESSERA_CLIENT_BINARY,
                                               "--server",
                                               "127.0.0.1",
                                               "--port",
                                               std::to_string(port),
                                               "--assets",
                                               TESSERA_ASSETS_DIR,
                                               "--config-dir",
                                               (out / "recorded-config").string(),
                                               "--headless",
                                               "--window",
                                               "1280x720",
                                               "--seconds",
                                               std::to_string(kSeconds),
                                               "--input-script",
                                               (out / "record.script").string(),
                                               "--screenshot",
                                               (out / "recorded.png").string(),
                                               "--log-file",
                                               (out / "recorded.log").string(),
                                               "--record",
                                               recording.string()};
        Process client(args, (out / "recorded.out").string());

        // The bot paces while the client plays, and says one line once the
        // client's player has arrived.
        int exitCode = -1;
        bool said = false;
        const auto start = std::chrono::steady_clock::now();
        for (int tick = 0; exitCode < 0; ++tick) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(40)) break;
            Packet move(ClientPackets::playerMovement);
            move.Write(engine::Vector3(door.x - 2.0f + 1.5f * std::sin(tick * 0.05f), door.y, 0.0f));
            walker.SendUdp(move);
            for (auto& m : walker.Drain()) {
                if (said || m.id != static_cast<int>(ServerPackets::spawnPlayer)) continue;
                Packet p = m.Open();
                p.ReadInt();
                if (p.ReadString() != "WALKER") continue;
                Packet chat(ClientPackets::sendChatMessage);
                chat.Write(std::string("welcome walker"));
                walker.Send(chat);
                said = true;
            }
            exitCode = client.Wait(0.05);
        }
        ASSERT_EQ(exitCode, 0);
        EXPECT_TRUE(said) << "the client's player never arrived";
    }

    // What the recording holds: the welcome, the world, the other player's
    // walk over datagrams, the chat, the edits and, marked, the client's sends.
    std::string error;
    const auto messages = Recording::Load(recording.string(), &error);
    ASSERT_TRUE(messages.has_value()) << error;
    std::map<std::pair<bool, int>, int> count;
    int datagramsIn = 0;
    for (const RecordedMessage& m : *messages) {
        if (!m.url.empty()) continue;
        Packet p(m.body);
        ++count[{m.incoming, p.ReadInt()}];
        datagramsIn += m.incoming && m.datagram ? 1 : 0;
    }
    for (ServerPackets id :
         {ServerPackets::welcome, ServerPackets::authUser, ServerPackets::tempWorldData,
          ServerPackets::spawnPlayer, ServerPackets::sendChatMessage, ServerPackets::editWorldData})
        EXPECT_GT((count[{true, static_cast<int>(id)}]), 0) << "received " << static_cast<int>(id);
    for (ClientPackets id : {ClientPackets::authUser, ClientPackets::welcomeReceived,
                             ClientPackets::editWorldData, ClientPackets::sendChatMessage})
        EXPECT_GT((count[{false, static_cast<int>(id)}]), 0) << "sent " << static_cast<int>(id);
    EXPECT_GT(datagramsIn, 10) << "the bot's walk";
    EXPECT_TRUE(std::any_of(messages->begin(), messages->end(), [](const RecordedMessage& m) {
        return m.url.ends_with("/atlas.png") && !m.body.empty();
    })) << "the item atlas";
    EXPECT_TRUE(std::is_sorted(messages->begin(), messages->end(),
                               [](const auto& a, const auto& b) { return a.seconds < b.seconds; }));

    // No server is listening any more: both replays run from the file alone,
    // at the recorded pace and as fast as the frames allow.
    ASSERT_EQ(RunClient(out, "replayed", {"--replay", recording.string()}, kSeconds), 0);
    ASSERT_EQ(RunClient(out, "replayed-fast", {"--replay", recording.string(), "--replay-speed", "max"}, 5.0),
              0);

    const Pixels recorded = Load(out / "recorded.png");
    ASSERT_EQ(recorded.width, 1280);
    for (const char* name : {"replayed", "replayed-fast"}) {
        const Pixels replayed = Load(out / (std::string(name) + ".png"));
        ASSERT_EQ(replayed.width, recorded.width) << name;
        ASSERT_EQ(replayed.height, recorded.height) << name;
        for (const auto& [region, box] : kRegions) {
            if (region != "quickbar") {
                EXPECT_GT(TextPixels(recorded, box), 200)
                    << region << ": nothing written in the recorded run";
            }
            EXPECT_LT(Differing(recorded, replayed, box), 0.02) << name << ", " << region;
        }
        std::ifstream log(out / (std::string(name) + ".log"));
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        // At the recorded pace the last datagrams, which came while the
        // recorded run was ending, are still ahead when this run ends.
        if (std::string_view(name) == "replayed-fast") {
            EXPECT_NE(text.find("Replay finished"), std::string::npos) << name;
        }
        EXPECT_NE(text.find("debug: Replay: not sent"), std::string::npos) << name;
        EXPECT_EQ(text.find("Cannot connect to the server"), std::string::npos) << name;
        EXPECT_EQ(text.find("disconnected from"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace tessera::server::test
