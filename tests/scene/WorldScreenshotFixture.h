// Shared pieces of the offscreen screenshot tests of the built game scene.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "players/Players.h"
#include "scene/GameScene.h"
#include "support/PixelBoxes.h"
#include "support/TestScene.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/WorldManager.h"

namespace tessera::test {

// Reads the frame drawn to `device` and saves it as
// <test temp dir>/<name>_<width>x<height>.png; a failed read or write fails the test.
inline Pixels SaveShot(engine::RenderDevice& device, const std::string& name, int width, int height) {
    Pixels p;
    EXPECT_TRUE(device.ReadPixels(p.rgba, p.width, p.height));
    const std::string path = (std::filesystem::path(::testing::TempDir()) /
                              (name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png"))
                                 .string();
    EXPECT_TRUE(engine::WritePng(path, p.width, p.height, p.rgba));
    return p;
}

// A 40x20 world whose lower eight rows are solid ground, marked as received.
inline void FillGroundWorld() {
    std::string fg;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            fg += y < 8 ? "|2:100" : "|0:0";
    WorldManager::instance->SetWorldData(fg, "", 40, 20);
    WorldManager::instance->worldDataFilled = true;
}

// The game scene built without a network at the parameter's window size, drawn offscreen, with
// the test item catalog and atlas loaded, the menu hidden and the ground world of FillGroundWorld
// entered as player 1.
class WorldScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {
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
        FillGroundWorld();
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
        return SaveShot(*device, name, width, height);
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

}  // namespace tessera::test
