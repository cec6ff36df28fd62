// The chat in a world drawn offscreen at two window sizes: a closed chat
// changes only the lower-left corner where its lines are, the open input
// stays clear of the quickbar, and a bubble stands above its speaker's name
// tag, centred on the speaker.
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
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "scene/GameScene.h"
#include "support/PixelBoxes.h"
#include "support/TestScene.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/WorldManager.h"

namespace tessera::test {
namespace {

class ChatScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {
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

TEST_P(ChatScreenshot, AClosedChatCoversOnlyTheCornerOfItsLines) {
    Players::SpawnPlayer(1, "me", 1, "NL", {20.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    const Pixels before = Shot("chat_empty");
    for (const char* line : {"<color=#7BC8FF>alice</color>: hi", "<color=#7BC8FF>bob</color>: hello there",
                             "<color=#FFD293>carol has left, 2 players are here.</color>"})
        ui->AppendChatLine(line);
    const Pixels after = Shot("chat_lines");
    const Box changed = Changed(before, after);
    ASSERT_LT(changed.x0, changed.x1) << "the lines were not drawn";
    // Three lines at the lower left: at most a third of the width and a
    // sixth of the height.
    EXPECT_LT(changed.x1, width * 36 / 100);
    EXPECT_GT(changed.y0, height * 5 / 6);
    EXPECT_GT(changed.Area(), 0);
}

TEST_P(ChatScreenshot, TheOpenInputStaysClearOfTheQuickbarAndTheBubbleStandsOverTheSpeaker) {
    PlayerManager* me =
        Players::SpawnPlayer(1, "me", 1, "NL", {20.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    PlayerManager* other =
        Players::SpawnPlayer(2, "talker", 1, "NL", {22.0f, 8.0f}, {1, 1}, {0.6f, 0.95f}, {}, "", 1);
    ASSERT_TRUE(me && other);
    const Pixels before = Shot("bubble_none");
    ui->CreateBubbleVoid(2, "is anyone building the bridge today?", 30.0f);
    const Pixels after = Shot("bubble_shown");
    const Box bubble = Changed(before, after);
    ASSERT_LT(bubble.x0, bubble.x1) << "no bubble drawn";
    const engine::Vector2 speaker = ScreenOf(other->transform()->position());
    const engine::Vector2 tag = ScreenOf(other->nicknameObject->transform()->position());
    EXPECT_LT(bubble.y1, tag.y) << "the bubble's bottom is above the name tag's middle";
    EXPECT_NEAR((bubble.x0 + bubble.x1) / 2.0f, speaker.x, width / 100.0f);
    // Above the head, and no wider than a third of the window nor taller
    // than a quarter.
    EXPECT_LT(bubble.x1 - bubble.x0, width / 3);
    EXPECT_LT(bubble.y1 - bubble.y0, height / 4);

    ui->ToggleChat();
    Shot("chat_open");
    auto* field = engine::RectTransform::Of(ui->input.Get());
    auto* quickbar = engine::GameObject::Find("Quickbar");
    ASSERT_TRUE(field && quickbar);
    engine::Vector2 row[4], bar[4];
    field->GetWorldCorners(row);
    engine::RectTransform::Of(quickbar)->GetWorldCorners(bar);
    EXPECT_LT(std::max(row[0].x, row[2].x), std::min(bar[0].x, bar[2].x))
        << "the input row ends left of the quickbar";
    ui->ToggleChat();
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ChatScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
}  // namespace tessera::test
