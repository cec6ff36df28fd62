/*
 * Builds the real game scene for the inventory and crafting tests and gives them short ways to act
 * on it. SetUp fills the catalog and slices the atlas before the scene is built, then steps it
 * once and, for connected tests, waits for the link. A test sends server messages through
 * SendInventory and SendCount, presses buttons with Click, and reads the outcome from the UI
 * objects themselves. Network state and installed hooks outlive a single test, so they are reset
 * at both ends.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "inventory/InventoryManager.h"
#include "inventory/ItemActions.h"
#include "inventory/ItemPickers.h"
#include "net/ClientSend.h"
#include "net/NetTestUtil.h"
#include "protocol/ClientPackets.h"
#include "protocol/Compress.h"
#include "protocol/ServerPackets.h"
#include "scene/GameScene.h"
#include "support/ScriptedPeer.h"
#include "support/TestScene.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera::test {

// Item ids the tests give roles to: blocks are type 1, the rest as named.
namespace item {
// These ids are also positions in the catalog built by SetUp, so they must stay below 300.
constexpr int fist = 7, wrench = 8, dirt = 5, stone = 6, glass = 12, wings = 40, prop = 41, lure = 211;
}  // namespace item

// The game's scene (its real HUD and handlers) with a catalog of 300 items,
// each drawing atlas cell i. Messages go straight to their handlers; with
// Connects() the client talks to a scripted server that records requests.
class InventoryFixture : public ::testing::Test {
protected:
    // SetUp asks this several times, so an override has to give the same answer throughout.
    virtual bool Connects() const { return false; }

    void SetUp() override {
        NetState::Reset();
        // A fixed screen size keeps layout results, such as how many slots fit in a row,
        // independent of the machine.
        engine::Canvas::SetFallbackScreenSize(1920, 1080);
        UIHooks::Install(nullptr);
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        for (int i = 0; i < 300; ++i) {
            Item it;
            it.name = "Item" + std::to_string(i);
            it.textureID = i;
            it.typeID = 1;
            it.rarity = 1;
            it.isDropable = true;
            it.isTrashable = true;
            gm->AppendItem(it);
        }
        gm->items[item::fist].typeID = 9;
        gm->items[item::wrench].typeID = 9;
        gm->items[item::wings].typeID = 7;
        gm->items[item::prop].typeID = 2;
        gm->items[item::lure].typeID = 2;
        // 20 x 20 cells of 32 pixels make 400 sprites, enough for textureIDs 0 to 299.
        gm->InitializeTextures(engine::Texture::Create(32 * 20, 32 * 20));
        SceneOptions options;
        options.connect = Connects();
        if (Connects()) options.net = NetSettings{"127.0.0.1", peer.port()};
        ui = BuildGameScene(options);
        inv = InventoryManager::instance;
        wm = WorldManager::instance;
        ASSERT_NE(inv, nullptr);
        ASSERT_NE(wm, nullptr);
        scene.Step();
        if (Connects()) {
            // Both ends have to be ready: the server must have accepted the connection, and the
            // client learns of it while the scene is being pumped.
            ASSERT_TRUE(peer.WaitForConnections(1));
            ASSERT_TRUE(PumpUntil(scene, [] { return Client::isConnected.load(); }));
        }
    }

    void TearDown() override {
        // A test may have installed a trade that refers to its own local variables, which are gone
        // by now, so it is removed before the next test can reach it.
        InventoryTrade::Install(nullptr);
        WorldScreens::Install(nullptr);
        UIHooks::Install(nullptr);
        NetState::Reset();
    }

    // The inventory message: the JSON of (id, quantity) entries, compressed.
    static Packet InventoryMessage(const std::vector<std::pair<int, int>>& entries) {
        std::string json = "{\"maxSlots\": 200, \"items\": [";
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i > 0) json += ", ";
            json += "{\"id\": " + std::to_string(entries[i].first) +
                    ", \"quantity\": " + std::to_string(entries[i].second) + "}";
        }
        json += "]}";
        Packet p;
        p.Write(Compress::CompressString(json));
        // The message carries a second compressed JSON object after the inventory, left empty
        // here.
        p.Write(Compress::CompressString("{}"));
        p.ToArray();
        return p;
    }
    void SendInventory(const std::vector<std::pair<int, int>>& entries) {
        Packet p = InventoryMessage(entries);
        ClientHandle::GetInventoryData(p);
    }
    // The quantity is the new total, not a difference: sending 3 for an item held 9 times leaves
    // 3.
    void SendCount(int id, int quantity) {
        Packet p;
        p.Write(int32_t{id});
        p.Write(int32_t{quantity});
        p.ToArray();
        ClientHandle::EditInventoryData(p);
    }

    // The item ids of the shown slots, in list order.
    std::vector<int> SlotIds() const {
        std::vector<int> out;
        for (const auto& s : inv->slots)
            out.push_back(inv->ItemOf(s).id);
        return out;
    }
    // Null when the item has no slot, which Click then reports as a failure.
    engine::GameObject* SlotObject(int id) {
        InventoryManager::Slot* s = inv->FindSlot(id);
        return s ? s->slotObject.Get() : nullptr;
    }
    // Invokes the button's handler directly, with no pointer or hit test, so it works on a slot
    // that is hidden or scrolled away.
    static void Click(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        go->GetComponent<engine::Button>()->onClick.Invoke();
    }
    // Inventory and quickbar slots share one child layout: the icon is the first child of child 0,
    // the count is child 1. Reordering a slot's children breaks these helpers.
    static std::string CountOf(engine::GameObject* slotObject) {
        return slotObject->transform()->GetChild(1)->gameObject()->GetComponent<engine::Text>()->text();
    }
    static engine::Image* IconOf(engine::GameObject* slotObject) {
        return slotObject->transform()->GetChild(0)->GetChild(0)->gameObject()->GetComponent<engine::Image>();
    }
    // The highlighted quickbar slot as the scene shows it (-1: none, -2: several).
    int Highlighted() const {
        int found = -1;
        for (int q = 0; q < 4; ++q) {
            auto* bar = inv->quickbarSlotObjects[q]
                            ->transform()
                            ->GetChild(2)
                            ->gameObject()
                            ->GetComponent<engine::Image>();
            // A first lit bar stores its index and a further one turns the result into -2, where
            // it stays. With bars 0 and 2 lit, found goes from -1 to 0 to -2.
            if (bar->color.a == 1.0f) found = found == -1 ? q : -2;
        }
        return found;
    }
    std::array<int, 4> Quickbar() const { return inv->quickbarItemIDs; }
    // Waits until a marker sent after everything else has reached the scripted server.
    void Flush() {
        // Counted before the marker is sent, so the search starts behind the older frames and
        // cannot match the marker of an earlier Flush.
        const size_t n = peer.Frames().size();
        ClientSend::ButtonClick(-99);
        ASSERT_TRUE(peer.WaitForFrameFrom(n, [](const ScriptedPeer::Bytes& f) {
            return FrameStartsWith(f, static_cast<int32_t>(ClientPackets::buttonClick), -99);
        }));
    }

    // Declared before scene so that it is destroyed after it: the scene goes down while the server
    // it talks to still exists.
    ScriptedPeer peer;
    TestScene scene;
    GameManager* gm = nullptr;
    UIController* ui = nullptr;
    InventoryManager* inv = nullptr;
    WorldManager* wm = nullptr;
};

}  // namespace tessera::test
