// Dressed and plain players in a world drawn offscreen at two window sizes:
// costumes sit on the body, name tags are drawn above the heads, and the
// local player is drawn over a remote one standing in the same place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "WorldScreenshotFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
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

// The shared world screenshot scene with the full catalog; players need more
// frames to settle their animation than the panels do.
class PlayersScreenshot : public WorldScreenshot {
protected:
    void SetUp() override {
        WorldScreenshot::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gm = GameManager::instance;
        ASSERT_GT(gm->items.size(), 600u);
    }

    Pixels Shot(const std::string& name) {
        scene.Step(60);
        return SaveShot(*device, name, width, height);
    }

    // The output pixels of a world box around (x, y).
    Box WorldBox(float x, float y, float halfW, float halfH) const {
        const engine::Vector3 lo = camera->WorldToScreenPoint({x - halfW, y - halfH, 0});
        const engine::Vector3 hi = camera->WorldToScreenPoint({x + halfW, y + halfH, 0});
        return {static_cast<int>(lo.x), height - static_cast<int>(hi.y), static_cast<int>(hi.x),
                height - static_cast<int>(lo.y)};
    }

    static int Differing(const Pixels& p, const Box& a, const Box& b) {
        int n = 0;
        for (int dy = 0; dy < a.y1 - a.y0; ++dy)
            for (int dx = 0; dx < a.x1 - a.x0; ++dx) {
                const int ax = a.x0 + dx, ay = a.y0 + dy, bx = b.x0 + dx, by = b.y0 + dy;
                if (ax < 0 || ay < 0 || bx < 0 || by < 0 || ax >= p.width || bx >= p.width ||
                    ay >= p.height || by >= p.height)
                    continue;
                const uint8_t* pa = p.At(ax, ay);
                const uint8_t* pb = p.At(bx, by);
                n += std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 60 ? 1 : 0;
            }
        return n;
    }

    GameManager* gm = nullptr;
};

TEST_P(PlayersScreenshot, CostumesSitOnTheBodyAndNameTagsAboveTheHeads) {
    const float ground = 8.0f - 0.5f + 0.52f;
    // Hair, shirt, jeans, shoes and glasses on the local player; the other one plain.
    PlayerManager* me = Players::SpawnPlayer(1, "DRESSED", 1, "NL", {20.0f, ground}, {1, 1}, {0.6f, 0.95f},
                                             {400, 426, 445, 458, 473}, "", 1);
    PlayerManager* plain =
        Players::SpawnPlayer(2, "plain", 2, "NL", {18.0f, ground}, {-1, 1}, {0.6f, 0.95f}, {}, "", 1);
    ASSERT_TRUE(me && plain);
    Pixels shot = Shot("players");
    // The same spots of the two bodies differ where the costume covers the
    // body (the plain one faces left, so compare the upper and lower halves).
    const Box dressed = WorldBox(20.0f, ground, 0.3f, 0.55f);
    const Box bare = WorldBox(18.0f, ground, 0.3f, 0.55f);
    EXPECT_GT(Differing(shot, dressed, bare), dressed.Area() / 10);
    // Name tags above the heads, as wide as their names need and legible.
    for (PlayerManager* p : {me, plain}) {
        engine::GameObject* tag = p->nicknameObject.Get();
        ASSERT_NE(tag, nullptr);
        EXPECT_GT(tag->transform()->position().y, p->transform()->position().y + 0.6f);
        const auto* text = tag->GetComponentInChildren<engine::Text>(true);
        EXPECT_NE(text->text().find(p->username), std::string::npos);
    }
    const Box tagBox = WorldBox(20.0f, me->nicknameObject->transform()->position().y, 0.6f, 0.15f);
    const int white =
        Count(shot, tagBox, [](const uint8_t* c) { return c[0] > 230 && c[1] > 230 && c[2] > 230; });
    EXPECT_GT(white, 40) << "no name tag lettering drawn";
    EXPECT_GT(me->sortingOrder(), plain->sortingOrder() + 20 * 10);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PlayersScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
}  // namespace tessera::test

#include "SceneFixture.h"
#include "players/GameInput.h"

namespace tessera::test {
namespace {

TEST_P(PlayersScreenshot, ThePlayerMenuShowsThePressedPlayerAndItsCloseButtonHidesIt) {
    PlayerManager* bob = Players::SpawnPlayer(2, "bob", 2, "NL", {18.0f, 8.1f}, {1, 1}, {0.6f, 0.95f}, {},
                                              "builds bridges", 12);
    ASSERT_NE(bob, nullptr);
    ASSERT_NE(GameInput::instance, nullptr);
    GameInput::instance->OpenPlayerMenu(*bob);
    scene.Step(30);
    engine::GameObject* menu = ui->playerMenu.Get();
    ASSERT_TRUE(menu && menu->activeSelf());
    auto text = [&](const char* name) {
        return menu->transform()
            ->Find(name)
            ->gameObject()
            ->GetComponentInChildren<engine::Text>(true)
            ->text();
    };
    EXPECT_EQ(text("Rank"), "Supporter <sprite=2>");
    EXPECT_EQ(text("Name"), "bob <sprite=2>");
    EXPECT_EQ(text("Bio"), "builds bridges");
    EXPECT_EQ(text("Level"), "Level 12 <sprite=0>");
    Shot("player_menu");
    SceneDriver::Press(menu->transform()->Find("Close")->gameObject());
    scene.Step(30);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());
}

}  // namespace
}  // namespace tessera::test

#include "engine/ui/InputField.h"
#include "players/InputPanels.h"

namespace tessera::test {
namespace {

TEST_P(PlayersScreenshot, TheSignEditorFillsTheItemActionMenuAndItsCancelGivesTheDialogBack) {
    engine::GameObject* menu = ui->itemActionMenu.Get();
    ASSERT_NE(menu, nullptr);
    auto part = [&](std::initializer_list<const char*> path) {
        engine::Transform* t = menu->transform();
        for (const char* name : path)
            t = t ? t->Find(name) : nullptr;
        return t ? t->gameObject() : nullptr;
    };
    auto text = [&](std::initializer_list<const char*> path) {
        engine::GameObject* go = part(path);
        return go ? go->GetComponentInChildren<engine::Text>(true)->text() : std::string("<missing>");
    };
    engine::GameObject* amount = part({"Amount Row", "Amount"});
    ASSERT_NE(amount, nullptr);
    auto* field = amount->GetComponent<engine::InputField>();
    ASSERT_TRUE(InputPanels::OpenSignEditor({12.7f, 9.4f}, "welcome to the world of blocks"));
    scene.Step(30);
    ASSERT_TRUE(menu->activeSelf());
    EXPECT_TRUE(ui->darkScreen->activeSelf());
    EXPECT_EQ(text({"Title"}), "Sign");
    EXPECT_EQ(text({"Amount Row", "Preview"}), "Edit the sign!");
    EXPECT_EQ(text({"Buttons", "Confirm"}), "Edit");
    EXPECT_EQ(field->text(), "welcome to the world of blocks");
    Shot("sign_editor");
    SceneDriver::Press(part({"Buttons", "Cancel"}));
    scene.Step(30);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(ui->darkScreen->activeSelf());
    EXPECT_EQ(field->contentType, engine::InputField::ContentType::IntegerNumber);
}

}  // namespace
}  // namespace tessera::test
