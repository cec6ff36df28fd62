// The trade window drawn offscreen at two window sizes: it stays inside the
// window, names the other player and shows both sides' offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "WorldScreenshotFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "inventory/TradeManager.h"
#include "net/Client.h"
#include "players/Players.h"
#include "protocol/Packet.h"
#include "scene/GameScene.h"
#include "support/PixelBoxes.h"
#include "support/TestScene.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/WorldManager.h"

namespace tessera::test {
namespace {

class TradeScreenshot : public WorldScreenshot {};

TEST_P(TradeScreenshot, TheWindowFitsNamesBothSidesAndShowsBothOffers) {
    Players::SpawnPlayer(1, "me", 1, "NL", {20.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    Players::SpawnPlayer(2, "bobby", 1, "NL", {22.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 0);
    const Pixels bare = Shot("trade_bare");
    auto ints = [](std::initializer_list<int32_t> values) {
        Packet p;
        for (int32_t v : values)
            p.Write(v);
        p.ToArray();
        return p;
    };
    Packet open = ints({2});
    ClientHandle::CreateTrade(open);
    const Pixels empty = Shot("trade_empty");
    const Box window = Changed(bare, empty);
    ASSERT_LT(window.x0, window.x1) << "the window was not drawn";
    EXPECT_GT(window.x0, 0);
    EXPECT_GT(window.y0, 0);
    EXPECT_LT(window.x1, width);
    EXPECT_LT(window.y1, height);
    TradeManager* trade = TradeManager::instance;
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->peerTitle->text(), "bobby");

    const int dirt = 1, stone = 2;
    for (auto [item, quantity, row, side] : {std::tuple{dirt, 250, 0, 1}, std::tuple{stone, 7, 3, 2}}) {
        Packet change = ints({item, quantity, row, side});
        ClientHandle::AddItemToTrade(change);
    }
    const Pixels filled = Shot("trade_filled");
    const Box offers = Changed(empty, filled);
    ASSERT_LT(offers.x0, offers.x1) << "no offer drawn";
    EXPECT_TRUE(Inside(offers, window));
    // Own row 0 at the upper left of the left side, the peer's row 3 at the
    // lower right of the right side: the changes span most of the window.
    EXPECT_GT(offers.x1 - offers.x0, (window.x1 - window.x0) / 2);
    EXPECT_GT(offers.y1 - offers.y0, (window.y1 - window.y0) / 4);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TradeScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
}  // namespace tessera::test
