// The crafting panel drawn offscreen at two window sizes, beside the open
// inventory panel: it stays inside the window, clear of the inventory panel,
// and its slots show the picked items' icons.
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

class CraftingScreenshot : public WorldScreenshot {};

// Four shots are compared in pairs, each with the one before it: bare to closed gives the
// inventory's box, closed to empty gives the crafting panel's, and empty to filled gives the
// icons'. The order matters, because each step may add only the thing being measured.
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
    // The call names no slot. Two different items are added one after the other, and the second
    // must land in the second slot, which the name check below confirms before the picture is
    // taken.
    crafting->TryAddItemToSlot(dirt);
    crafting->TryAddItemToSlot(stone);
    ASSERT_EQ(crafting->item2Name, GameManager::instance->items[stone].name);
    const Pixels filled = Shot("crafting_filled");
    // The box encloses everything that changed, so both icons fall into one box. A lone square
    // icon would give equal sides and fail the wider-than-tall check; two of the same size side by
    // side are at least twice as wide as tall.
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
