// The chat in a world drawn offscreen at two window sizes: a closed chat
// changes only the lower-left corner where its lines are, the open input
// stays clear of the quickbar, and a bubble stands above its speaker's name
// tag, centred on the speaker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "WorldScreenshotFixture.h"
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

class ChatScreenshot : public WorldScreenshot {};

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
