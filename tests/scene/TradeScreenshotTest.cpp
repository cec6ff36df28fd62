// The trade window drawn offscreen at two window sizes: it stays inside the
// window, names the other player and shows both sides' offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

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

class TradeScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!engine::Font::Default().Available()) GTEST_SKIP() << "no interface font installed";
        std::tie(width, height) = GetParam();
        engine::Resources::SetRoot(TESSERA_TEST_ASSETS_DIR);
        UIHooks::Install(nullptr);
        device = engine::RenderDevice::CreateOffscreen(width, height);
        ASSERT_NE(device, nullptr);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene.engine());
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<engine::Camera>();
        SceneOptions options;
        options.connect = false;
        ui = BuildGameScene(options);
        GameManager* gm = GameManager::instance;
        std::ifstream catalog(std::filesystem::path(TESSERA_TEST_ASSETS_DIR) / "items.json");
        for (std::string line; std::getline(catalog, line);) {
            while (!line.empty() && (line.back() == ',' || line.back() == '\r'))
                line.pop_back();
            if (!line.empty() && line.front() == '{') gm->AppendItem(Item::FromJson(line));
        }
        gm->InitializeTextures(engine::Texture::LoadFile(
            (std::filesystem::path(TESSERA_TEST_ASSETS_DIR) / "atlas.png").string()));
        ASSERT_GT(gm->items.size(), 2u);
        std::string fg;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                fg += y < 8 ? "|2:100" : "|0:0";
        WorldManager::instance->SetWorldData(fg, "", 40, 20);
        WorldManager::instance->worldDataFilled = true;
        ui->MenuScreen->SetActive(false);
        Client::myId = 1;
    }
    void TearDown() override {
        Players::DestroyAll();
        scene.Step(1, 0.0);
        Client::myId = 0;
        engine::RenderSystem::SetOutput(nullptr);
    }

    Pixels Shot(const std::string& name) {
        scene.Step(40);
        Pixels p;
        EXPECT_TRUE(device->ReadPixels(p.rgba, p.width, p.height));
        const std::string path =
            (std::filesystem::path(::testing::TempDir()) /
             (name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png"))
                .string();
        EXPECT_TRUE(engine::WritePng(path, p.width, p.height, p.rgba));
        return p;
    }

    // The box around every pixel that differs clearly between two frames;
    // empty (x0 >= x1) when none does.
    static Box Changed(const Pixels& a, const Pixels& b) {
        Box box{a.width, a.height, 0, 0};
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const uint8_t* pa = a.At(x, y);
                const uint8_t* pb = b.At(x, y);
                if (std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) <= 60)
                    continue;
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                       std::max(box.y1, y + 1)};
            }
        return box;
    }

    // The output pixels of a world point, top-left origin.
    engine::Vector2 ScreenOf(engine::Vector3 world) const {
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, static_cast<float>(height) - s.y};
    }

    TestScene scene;
    std::unique_ptr<engine::RenderDevice> device;
    engine::Camera* camera = nullptr;
    UIController* ui = nullptr;
    int width = 0, height = 0;
};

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
