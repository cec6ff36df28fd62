// The real client in a real session, while a man in the middle slips random
// and truncated messages of every server identifier into the stream and the
// datagrams: the client must neither crash nor stall, and must still be
// drawing frames when its run ends. Screenshots are kept in the build tree.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include "MeddlingProxy.h"
#include "protocol/Packet.h"
#include "protocol/ServerPackets.h"
#include "support/ChildProcess.h"

namespace tessera::test {
namespace {

namespace fs = std::filesystem;

// Register on the login screen (1280 × 720), enter the popular world, then
// keep pressing keys and clicking while the proxy meddles.
constexpr const char* kScript = R"(at 1.0 click 640 626
at 1.5 click 640 307
at 1.6 type MEDDLED
at 1.8 click 640 371
at 1.9 type secret123
at 2.1 click 640 435
at 2.2 type meddled@example.com
at 2.4 click 640 512
at 4.5 click 426 317
at 7.0 screenshot {dir}/entered.png
at 8.0 key down D
at 9.0 key up D
at 9.2 click 700 300
at 10.5 screenshot {dir}/meddled.png
at 11.0 key down Space
at 11.1 key up Space
at 11.5 click 860 662
at 15.5 screenshot {dir}/after.png
)";

// Bodies a careless or hostile server might send: nothing after the
// identifier, a few random bytes, fields of the right kinds with edge
// values (negative counts, NaN, huge string lengths), or a long random run.
class HostileBodies {
public:
    explicit HostileBodies(uint32_t seed) : random(seed) {}

    std::vector<uint8_t> Next() {
        const auto id = static_cast<int32_t>(kServerPacketIds[turn++ % std::size(kServerPacketIds)]);
        seen.insert(id);
        Packet p(id);
        switch (Pick(4)) {
            case 0:
                break;
            case 1:
                for (int i = 0, n = 1 + Pick(40); i < n; ++i)
                    p.Write(static_cast<uint8_t>(Pick(256)));
                break;
            case 2:
                for (int i = 0, n = 1 + Pick(8); i < n; ++i)
                    Field(p);
                break;
            default:
                for (int i = 0, n = 200 + Pick(3000); i < n; ++i)
                    p.Write(static_cast<uint8_t>(Pick(256)));
                break;
        }
        std::vector<uint8_t> body = p.ToArray();
        // A truncated message now and then: cut anywhere after the identifier.
        if (body.size() > 5 && Pick(4) == 0)
            body.resize(4 + static_cast<size_t>(Pick(static_cast<int>(body.size()) - 4)));
        return body;
    }

    std::set<int32_t> seen;

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    void Field(Packet& p) {
        static constexpr int32_t kInts[] = {0,
                                            1,
                                            2,
                                            3,
                                            -1,
                                            7,
                                            100,
                                            4096,
                                            1 << 30,
                                            std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()};
        static constexpr float kFloats[] = {0.0f,
                                            0.5f,
                                            3.0f,
                                            -2.5f,
                                            1e9f,
                                            -1e9f,
                                            std::numeric_limits<float>::quiet_NaN(),
                                            std::numeric_limits<float>::infinity()};
        static const char* kTexts[] = {"",         "hello", "<color=red>x", "<sprite=99999>", ":1:2:3",
                                       "{\"id\":", "{}",    "[1,2]",        "\xff\xfe\xc3"};
        switch (Pick(5)) {
            case 0:
                p.Write(kInts[Pick(static_cast<int>(std::size(kInts)))]);
                break;
            case 1:
                p.Write(kFloats[Pick(static_cast<int>(std::size(kFloats)))]);
                break;
            case 2:
                p.Write(engine::Vector2(kFloats[Pick(static_cast<int>(std::size(kFloats)))],
                                        kFloats[Pick(static_cast<int>(std::size(kFloats)))]));
                break;
            case 3:
                p.Write(std::string(kTexts[Pick(static_cast<int>(std::size(kTexts)))]));
                break;
            default:
                p.Write(Pick(2) == 0);
                break;
        }
    }

    std::mt19937 random;
    size_t turn = 0;
};

TEST(HostileStream, RandomAndTruncatedMessagesOfEveryIdNeitherCrashNorStallTheClient) {
    const fs::path out = fs::path(TESSERA_E2E_OUTPUT_DIR) / "hostile-stream";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const uint16_t port = FreePort(), http = FreePort();
    Process server({TESSERA_SERVER_BINARY, "--port", std::to_string(port), "--http-port",
                    std::to_string(http), "--bind", "127.0.0.1", "--public-host", "127.0.0.1", "--data-dir",
                    (out / "data").string(), "--assets", TESSERA_ASSETS_DIR, "--fast-hash"},
                   (out / "server.log").string());
    MeddlingProxy proxy(port);
    proxy.WatchFor(static_cast<int32_t>(ServerPackets::tempWorldData));

    std::string script = WithDir(kScript, out.string());
    std::ofstream(out / "meddle.script") << script;
    // The server may still be starting; the client keeps retrying its connection.
    Process client({TESSERA_CLIENT_BINARY, "--server", "127.0.0.1", "--port", std::to_string(proxy.port()),
                    "--config-dir", (out / "config").string(), "--assets", TESSERA_ASSETS_DIR, "--headless",
                    "--seconds", "17", "--input-script", (out / "meddle.script").string(), "--log-file",
                    (out / "client.log").string()},
                   (out / "client.out").string());

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int exitCode = -1;
    while (proxy.SeenAt() < 0 && elapsed() < 60.0 && (exitCode = client.Wait(0.05)) < 0) {
    }
    ASSERT_GE(proxy.SeenAt(), 0.0) << "the client never entered a world; see " << (out / "client.log");
    ASSERT_LT(exitCode, 0) << "the client ended before the meddling began";

    // Time for the world to finish loading, then four seconds of meddling: a
    // frame and a datagram every 2 ms, every identifier many times over.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    auto frames = std::make_shared<HostileBodies>(20261225u);
    auto datagrams = std::make_shared<HostileBodies>(7u);
    proxy.Meddle([frames] { return frames->Next(); }, [datagrams] { return datagrams->Next(); }, 0.002);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    proxy.StopMeddling();

    exitCode = client.Wait(60.0);
    EXPECT_EQ(exitCode, 0) << "the client crashed or hung; see " << (out / "client.log");
    EXPECT_GT(proxy.FramesSlippedIn(), 300);
    EXPECT_GT(proxy.DatagramsSlippedIn(), 300);
    EXPECT_EQ(frames->seen.size(), std::size(kServerPacketIds));
    // The last screenshot is taken well after the meddling: frames were
    // still being drawn.
    for (const char* shot : {"entered.png", "meddled.png", "after.png"})
        EXPECT_GT(fs::exists(out / shot) ? fs::file_size(out / shot) : 0u, 10000u) << shot;
}

}  // namespace
}  // namespace tessera::test
