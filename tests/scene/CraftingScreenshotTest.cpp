// The crafting panel drawn offscreen at two window sizes, beside the open
// inventory panel: it stays inside the window, clear of the inventory panel,
// and its slots show the picked items' icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "inventory/CraftingManager.h"
#include "net/Client.h"
#include "players/InputPanels.h"
#include "players/Players.h"
#include "scene/GameScene.h"
#include "support/PixelBoxes.h"
#include "support/TestScene.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/WorldManager.h"

namespace tessera::test {
namespace {

class CraftingScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {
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

TEST_P(CraftingScreenshot, ThePanelSitsBesideTheInventoryAndShowsThePickedIcons) {
    Players::SpawnPlayer(1, "me", 1, "NL", {20.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    const Pixels bare = Shot("crafting_bare");
    engine::GameObject* toggle = engine::GameObject::Find("Inventory Button");
    ASSERT_NE(toggle, nullptr);
    toggle->GetComponent<engine::Button>()->onClick.Invoke();
    const Pixels before = Shot("crafting_closed");
    const Box inventory = Changed(bare, before);
    ASSERT_LT(inventory.x0, inventory.x1) << "the inventory panel was not drawn";
    CraftingManager* crafting = CraftingManager::instance;
    ASSERT_NE(crafting, nullptr);
    ASSERT_TRUE(InputPanels::Open(CraftingManager::kCraftingBlockID, 1, 1));
    const Pixels empty = Shot("crafting_empty");
    const Box panel = Changed(before, empty);
    ASSERT_LT(panel.x0, panel.x1) << "the panel was not drawn";
    EXPECT_GT(panel.x0, 0);
    EXPECT_GT(panel.y0, 0);
    EXPECT_LT(panel.x1, width);
    EXPECT_LT(panel.y1, height);

    const int dirt = 1, stone = 2;
    crafting->TryAddItemToSlot(dirt);
    crafting->TryAddItemToSlot(stone);
    ASSERT_EQ(crafting->item2Name, GameManager::instance->items[stone].name);
    const Pixels filled = Shot("crafting_filled");
    const Box icons = Changed(empty, filled);
    ASSERT_LT(icons.x0, icons.x1) << "no icon drawn";
    EXPECT_TRUE(Inside(icons, panel));
    // Two icons side by side: wider than tall.
    EXPECT_GT(icons.x1 - icons.x0, icons.y1 - icons.y0);
    EXPECT_FALSE(Overlap(panel, inventory)) << "covers the inventory panel";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, CraftingScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
}  // namespace tessera::test
