/*
 * Sets up a small world for one test and swaps the screens, sounds and effects for recorders, so a
 * test can look at what the game code asked for. A test either fills the world straight through
 * the world manager or writes a packet with the static helpers and hands it to a client handler.
 * It then reads cells, scene objects and the recorded logs. The screens, the effect player and the
 * local player are process-wide, so tear-down clears them before the next test starts.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"
#include "protocol/Compress.h"
#include "protocol/ServerPackets.h"
#include "support/RecordingEffects.h"
#include "support/RecordingSounds.h"
#include "support/TestScene.h"
#include "world/WorldFlow.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera::test {

// Remembers what the world asked of the screens.
struct ScreenLog {
    // Keeps the whole history in order, while the other fields hold just the latest value or a
    // count, so a test can check the sequence of loading steps.
    std::vector<std::string> statuses;
    bool loadingShown = false;
    bool claimShown = false;
    std::string claimLabel;
    std::string worldLabel;
    std::string tip;
    // The menu flags and enterInteractable start as true, so a test that expects false proves that
    // the call was really made.
    bool mainMenuShown = true;
    bool worldMenuShown = true;
    bool inGameMenuShown = true;
    bool enterInteractable = true;
    int chatCleared = 0;
    std::vector<std::string> tips;
};

class RecordingScreens : public WorldScreens {
public:
    // Holds a reference, so the log must live as long as the installed screens. The fixture owns
    // the log and uninstalls the screens in TearDown, before its members go.
    explicit RecordingScreens(ScreenLog& log) : log_(log) {}
    void ShowLoadingScreen(bool shown) override { log_.loadingShown = shown; }
    void SetLoadingStatus(const std::string& text) override { log_.statuses.push_back(text); }
    void SetLoadingTip(const std::string& tip) override { log_.tip = tip; }
    void SetWorldNameLabel(const std::string& name) override { log_.worldLabel = name; }
    void SetClaimButton(bool shown, const std::string& label) override {
        log_.claimShown = shown;
        log_.claimLabel = label;
    }
    void SetEnterWorldInteractable(bool interactable) override { log_.enterInteractable = interactable; }
    void ShowMainMenu(bool shown) override { log_.mainMenuShown = shown; }
    void ShowWorldMenu(bool shown) override { log_.worldMenuShown = shown; }
    void ShowInGameMenu(bool shown) override { log_.inGameMenuShown = shown; }
    void ClearChatText() override { ++log_.chatCleared; }
    std::vector<std::string> Tips() const override { return log_.tips; }

private:
    ScreenLog& log_;
};

// The item ids the tests give roles to.
namespace ids {
// SetUp gives only air, water and soft catalog values of their own. The rest stay solid with
// health 100, so a difference between dirt and door in a test does not come from those two values.
constexpr int air = 0, silent = 4, dirt = 5, stone = 6, fist = 7, wrench = 8, water = 23, platform = 202,
              soft = 300, npc = 541, lureBox = 220, crafting = 357, door = 428, vending = 556, seed = 551;
}  // namespace ids

// A scene with a game manager whose catalog has 800 items (item i draws atlas
// cell i, health 100, solid) and a world manager. Air is empty and not solid,
// water is liquid, item 300 has catalog health 0.
class WorldFixture : public ::testing::Test {
protected:
    static constexpr int kItems = 800;

    void SetUp() override {
        WorldScreens::Install(std::make_unique<RecordingScreens>(screens));
        auto* camGo = engine::GameObject::Create("Main Camera");
        camGo->tag = "MainCamera";
        camera = camGo->AddComponent<engine::Camera>();
        auto* gmGo = engine::GameObject::Create("GameManager");
        gm = gmGo->AddComponent<GameManager>();
        for (int i = 0; i < kItems; ++i) {
            Item item;
            item.name = "Item" + std::to_string(i);
            item.textureID = i;
            item.health = 100;
            item.isSolid = true;
            gm->AppendItem(item);
        }
        gm->items[ids::air].isSolid = false;
        gm->items[ids::air].health = 0;
        gm->items[ids::water].isSolid = false;
        gm->items[ids::water].waterPhysics = true;
        gm->items[ids::soft].health = 0;
        // 32 columns by 26 rows leaves 32 cells spare beyond the 800 items, so every textureID has
        // a cell.
        gm->InitializeTextures(engine::Texture::Create(32 * 32, 32 * 26));  // 832 cells
        for (int i = 0; i < 4; ++i) {
            gm->breakingAnimationSprites.push_back(
                engine::Sprite::Create(engine::Texture::Create(32, 32), {0, 0, 32, 32}, {0.5f, 0.5f}, 32));
        }
        wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
        sounds.clear();
        effects.clear();
        audio = std::make_unique<RecordingSounds>(sounds);
        EffectPlayer::Install(std::make_unique<RecordingEffects>(effects));
    }

    void TearDown() override {
        // LocalPlayer is set by only some of the derived fixtures; clearing it here covers them
        // all.
        EffectPlayer::Install(nullptr);
        LocalPlayer::Clear();
        WorldScreens::Install(nullptr);
    }

    // An empty world of this size (air everywhere, background too).
    void BuildWorld(int width, int height, const std::string& fg = "", const std::string& bg = "") {
        // Goes past the packet handler, so no signs, labels or loading texts are involved. The
        // strings use the same form as a message, for example "|5:100|6:50" for item 5 and then
        // item 6.
        wm->SetWorldData(fg, bg, width, height);
    }

    // Layer 0 is the foreground and 1 the background. The pointer is dereferenced unchecked, so
    // the cell must lie inside a world that has been built.
    WorldManager::Block& Fg(int x, int y) { return *wm->GetBlock(0, x, y); }
    WorldManager::Block& Bg(int x, int y) { return *wm->GetBlock(1, x, y); }

    static int CountNamed(const std::string& name) {
        int n = 0;
        // Objects waiting to be destroyed stay in the scene's list for a while; skipping them
        // gives the right count without stepping first.
        for (const auto& go : engine::Scene::Current()->objects()) {
            if (go && !go->IsPendingDestroy() && go->name == name) ++n;
        }
        return n;
    }

    std::shared_ptr<engine::Sprite> SpriteOf(const WorldManager::Block& cell) const {
        // Comparing this pointer with an entry of gm->blockSprites checks that it is the same
        // sprite object, not one that looks alike.
        return cell.renderer->sprite();
    }

    // The defaults describe an all-air world of six cells, so a test sets only the fields it is
    // about.
    struct WorldMessage {
        std::string name = "TESTWORLD";
        int width = 3;
        int height = 2;
        std::string foreground;
        std::string background;
        std::string colour = "#80C0FF";
        std::string signs;
        int value = 0;
        std::string owner;
        std::vector<std::pair<engine::Vector2, int>> vending, display, collector;
        // Written instead of the lists' sizes where set (vending, display, collector).
        std::array<std::optional<int32_t>, 3> iconCounts;
        std::string theme = "forest";
    };

    static Packet Encode(const WorldMessage& m) {
        Packet p;
        p.Write(m.name);
        p.Write(static_cast<int32_t>(m.width));
        p.Write(static_cast<int32_t>(m.height));
        // Both compressed sizes go out before either block of bytes. They count compressed bytes,
        // not characters of the tile text.
        const std::string fg = Compress::CompressString(m.foreground);
        const std::string bg = Compress::CompressString(m.background);
        p.Write(static_cast<int32_t>(fg.size()));
        p.Write(static_cast<int32_t>(bg.size()));
        p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fg.data()), fg.size()));
        p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bg.data()), bg.size()));
        p.Write(m.colour);
        p.Write(m.signs);
        p.Write(static_cast<int32_t>(m.value));
        p.Write(m.owner);
        const std::vector<std::pair<engine::Vector2, int>>* lists[] = {&m.vending, &m.display, &m.collector};
        for (size_t k = 0; k < 3; ++k) {
            const auto* list = lists[k];
            // Only the count is replaced; the list's own entries still follow it. A test that
            // sends -7 must therefore empty that list too, or its entries would be read as the
            // next fields.
            p.Write(m.iconCounts[k].value_or(static_cast<int32_t>(list->size())));
            for (const auto& [pos, id] : *list) {
                p.Write(pos);
                p.Write(static_cast<int32_t>(id));
            }
        }
        p.Write(m.theme);
        p.ToArray();
        return p;
    }

    // The server's reply 1: the player has left the world.
    static void Reply(int code) {
        // The code is the packet's whole content, so tests also send 2, 3 and 9 through here.
        Packet r;
        r.Write(static_cast<int32_t>(code));
        r.ToArray();
        ClientHandle::Reply(r);
    }

    // Position is in cells and layer is numbered as in Fg and Bg: {3, 4} with layer 0 edits Fg(3,
    // 4).
    static Packet Edit(int id, int health, engine::Vector2 position, int layer) {
        Packet p;
        p.Write(static_cast<int32_t>(id));
        p.Write(static_cast<int32_t>(health));
        p.Write(position);
        p.Write(static_cast<int32_t>(layer));
        p.Write(int32_t{0});
        p.ToArray();
        return p;
    }

    // Declared first and so destroyed last: the recorders and logs below go before the scene does.
    TestScene scene;
    ScreenLog screens;
    engine::Camera* camera = nullptr;
    GameManager* gm = nullptr;
    WorldManager* wm = nullptr;
    std::vector<std::string> sounds;
    std::unique_ptr<RecordingSounds> audio;
    std::vector<std::pair<int, engine::Vector2>> effects;
};

}  // namespace tessera::test
