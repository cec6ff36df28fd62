#include <random>

#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldFixture.h"

namespace tessera::test {
namespace {

// Messages from a peer in any shape never bring the client down: every handler
// either applies what it can or throws for the dispatcher to log.
class WorldRandomInputTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        gm->gameObject()->AddComponent<PutGridManager>();
        engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
    }
    template <typename Handler>
    static void Feed(Handler handler, std::vector<uint8_t> bytes) {
        Packet p(std::move(bytes));
        try {
            handler(p);
        } catch (const std::exception&) {
            // The dispatcher logs it and drops the message.
        }
    }
};

TEST_F(WorldRandomInputTest, RandomBytesToEveryWorldHandler) {
    std::mt19937 rng(20261223);
    using H = void (*)(Packet&);
    const H handlers[] = {ClientHandle::GetWorldData,   ClientHandle::EditWorldData,
                          ClientHandle::SignData,       ClientHandle::VendingMachineIcon,
                          ClientHandle::WeatherMachine, ClientHandle::Reply,
                          ClientHandle::SetPosition,    ClientHandle::GetItemData};
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes(rng() % 64);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng());
        Feed(handlers[round % std::size(handlers)], std::move(bytes));
        if (round % 50 == 0) scene.Step();
    }
    scene.Step();
    // The client still builds a world afterwards.
    if (wm->worldDataFilled) Reply(1);
    WorldMessage m;
    m.foreground = "|5:100";
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    EXPECT_EQ(Fg(0, 0).id, ids::dirt);
}

TEST_F(WorldRandomInputTest, DamagedWorldMessagesLeaveAConsistentWorld) {
    std::mt19937 rng(7);
    WorldMessage m;
    m.width = 8;
    m.height = 4;
    m.foreground = "|5:100|6:50|23:100|428:100|357:100|0:0|5:3|5:100";
    m.signs = "|1:1:^a|2:2:^b";
    m.vending = {{engine::Vector2(0, 0), 5}};
    const auto good = Encode(m).ToArray();
    for (int round = 0; round < 150; ++round) {
        auto bytes = good;
        for (int flips = 0; flips < 3; ++flips)
            bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        if (round % 3 == 0) bytes.resize(rng() % bytes.size());
        Feed(ClientHandle::GetWorldData, std::move(bytes));
        scene.Step();
        // Whatever was built is a whole grid with an object for each cell.
        for (const auto& layer : wm->worldLayers) {
            if (!layer) continue;
            ASSERT_EQ(layer->cells.size(),
                      static_cast<size_t>(layer->width) * static_cast<size_t>(layer->height));
            for (const auto& cell : layer->cells)
                ASSERT_TRUE(cell.tileObject);
        }
        EXPECT_EQ(gm->dropShadows.size(), static_cast<size_t>(CountNamed("Shadow")));
    }
}

}  // namespace
}  // namespace tessera::test
