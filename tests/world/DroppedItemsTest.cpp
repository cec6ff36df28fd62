/*
 * Feeds create and remove messages straight to the ClientHandle handlers and checks what they
 * leave behind. A create message adds a record to wm->droppedItems and an object under the
 * world-space canvas, built from the template the fixture installs. A remove message drops the
 * record, marks the object for destruction and, unless it is quiet, leaves a popup that is
 * followed frame by frame until it is gone. Leaving the world and the connection cleanup must
 * empty the same map.
 */
#include "WorldFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/ConnectionHooks.h"
#include "world/CollectPopup.h"
#include "world/DroppedItem.h"

namespace tessera::test {
namespace {

// The world with a pickup layer and a template of an icon and a count.
class DroppedItemsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        engine::GameObject* layer = engine::GameObject::Create("Pickups");
        layer->AddComponent<engine::Canvas>()->SetRenderMode(engine::RenderMode::WorldSpace);
        wm->worldSpaceCanvas = layer;
        wm->droppedItemTemplate = [](engine::Transform* parent) {
            engine::RectTransform* root = engine::CreateUIRect("Pickup", parent);
            root->gameObject()->tag = "Dropped";
            engine::CreateUIRect("Icon", root->transform())->gameObject()->AddComponent<engine::Image>();
            engine::CreateUIRect("Count", root->transform())->gameObject()->AddComponent<engine::Text>();
            return root->gameObject();
        };
        BuildWorld(10, 10);
    }

    // The handler reads the fields in this order: id, item, quantity, position. The int32_t casts
    // fix the width on the wire, and ToArray comes after the last write.
    static Packet Create(int id, int itemID, int quantity, engine::Vector2 at) {
        Packet p;
        p.Write(int32_t{id});
        p.Write(int32_t{itemID});
        p.Write(int32_t{quantity});
        p.Write(at);
        p.ToArray();
        return p;
    }
    static Packet Remove(int id, bool quiet) {
        Packet p;
        p.Write(int32_t{id});
        p.Write(quiet);
        p.ToArray();
        return p;
    }
    static std::vector<CollectPopup*> Popups() {
        std::vector<CollectPopup*> out;
        // The object list can hold empty slots and objects already marked for destruction, so both
        // are skipped before the name is read.
        for (const auto& go : engine::Scene::Current()->objects())
            if (go && !go->IsPendingDestroy() && go->name == "CollectPopup")
                out.push_back(go->GetComponent<CollectPopup>());
        return out;
    }
};

TEST_F(DroppedItemsTest, APickupIsDrawnAQuarterTileLowAndNamedByItsId) {
    Packet p = Create(17, ids::stone, 3, {3.0f, 4.0f});
    ClientHandle::CreateDroppedItem(p);
    ASSERT_TRUE(wm->droppedItems.contains(17));
    const DroppedItem& record = wm->droppedItems.at(17);
    engine::GameObject* go = record.pickupObject.Get();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "17");
    EXPECT_TRUE(go->CompareTag("Dropped"));
    EXPECT_EQ(go->transform()->parent(), wm->worldSpaceCanvas->transform());
    const engine::Vector3 at = go->transform()->localPosition();
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    // The object sits at 4.0 - 0.25 = 3.75, while the record below keeps the 4.0 that was sent.
    EXPECT_FLOAT_EQ(at.y, 3.75f);
    EXPECT_EQ(go->GetComponentInChildren<engine::Image>()->sprite, gm->items[ids::stone].texture);
    EXPECT_EQ(go->GetComponentInChildren<engine::Text>()->text(), "3");
    EXPECT_EQ(record.item.id, ids::stone);
    EXPECT_FLOAT_EQ(record.position.y, 4.0f);

    // The same id again changes nothing.
    Packet again = Create(17, ids::dirt, 9, {1.0f, 1.0f});
    ClientHandle::CreateDroppedItem(again);
    EXPECT_EQ(wm->droppedItems.at(17).item.id, ids::stone);
    // The map alone would not reveal a second object made for the repeated id, so the scene is
    // counted too.
    EXPECT_EQ(CountNamed("17"), 1);
}

TEST_F(DroppedItemsTest, ACollectedPickupRisesAsAPopupAndFades) {
    Packet p = Create(17, ids::stone, 3, {3.0f, 4.0f});
    ClientHandle::CreateDroppedItem(p);
    // Fetched before the removal, because the record that leads to the object is erased with it.
    // The object is only marked for destruction until a frame runs, so it can still be queried
    // below.
    engine::GameObject* pickup = wm->droppedItems.at(17).pickupObject.Get();
    Packet r = Remove(17, false);
    ClientHandle::RemoveDroppedItem(r);
    EXPECT_FALSE(wm->droppedItems.contains(17));
    EXPECT_TRUE(pickup->IsPendingDestroy());
    std::vector<CollectPopup*> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    // The popup destroys itself inside the loop; the Ref then tests false, where a raw pointer
    // would dangle.
    engine::Ref<CollectPopup> popup = popups[0];
    EXPECT_EQ(popup->text->text(), "+3 Item6");
    EXPECT_FLOAT_EQ(popup->transform()->position().x, 3.0f);
    // The popup starts half a tile above the sent position: 4.0 + 0.5.
    EXPECT_FLOAT_EQ(popup->transform()->position().y, 4.5f);

    // Fixed frames of 0.05 s: opaque through 0.9 s, then fading, gone after 1.5 s.
    float lastY = 4.5f;
    double elapsed = 0.0;
    // The 3 s limit ends the loop even if the popup never goes away.
    while (popup && !popup->IsPendingDestroy() && elapsed < 3.0) {
        scene.Step(1, 0.05);
        elapsed += 0.05;
        if (!popup || popup->IsPendingDestroy()) break;
        const float y = popup->transform()->position().y;
        EXPECT_GE(y, lastY - 1e-5f);
        lastY = y;
        const float alpha = popup->text->color.a;
        // The margin absorbs rounding in the summed 0.05 steps. The frame at 0.9 s, where the fade
        // begins, falls under neither check.
        if (elapsed < 0.9 - 1e-6) {
            EXPECT_FLOAT_EQ(alpha, 1.0f) << "at " << elapsed;
        }
        if (elapsed > 0.95) {
            EXPECT_LT(alpha, 1.0f) << "at " << elapsed;
        }
    }
    // The whole rise is 0.8, from 4.5 to 5.3, read on the last frame the popup was alive.
    EXPECT_NEAR(lastY, 5.3f, 1e-4f);
    // The tolerance accepts an end at 1.5, 1.55 or 1.6 s, one frame either way.
    EXPECT_NEAR(elapsed, 1.55, 0.06);
    scene.Step();
    EXPECT_TRUE(Popups().empty());
}

TEST_F(DroppedItemsTest, AQuietRemovalShowsNoPopupAndAnUnknownIdChangesNothing) {
    Packet p = Create(5, ids::dirt, 1, {2.0f, 2.0f});
    ClientHandle::CreateDroppedItem(p);
    // Not quiet on purpose: the flag would allow a popup, so its absence shows that the unknown id
    // stopped it.
    Packet unknown = Remove(6, false);
    ClientHandle::RemoveDroppedItem(unknown);
    EXPECT_TRUE(wm->droppedItems.contains(5));
    EXPECT_TRUE(Popups().empty());
    Packet quiet = Remove(5, true);
    ClientHandle::RemoveDroppedItem(quiet);
    EXPECT_FALSE(wm->droppedItems.contains(5));
    EXPECT_TRUE(Popups().empty());
}

TEST_F(DroppedItemsTest, LeavingTheWorldOrLosingTheConnectionClearsThePickups) {
    for (int id = 1; id <= 3; ++id) {
        Packet p = Create(id, ids::dirt, 1, {static_cast<float>(id), 2.0f});
        ClientHandle::CreateDroppedItem(p);
    }
    Reply(1);
    EXPECT_TRUE(wm->droppedItems.empty());
    // The map is empty at once, but destroyed objects leave the scene only when a frame runs.
    scene.Step();
    EXPECT_EQ(CountNamed("1") + CountNamed("2") + CountNamed("3"), 0);
    Packet p = Create(4, ids::dirt, 1, {1.0f, 2.0f});
    ClientHandle::CreateDroppedItem(p);
    // Runs the cleanup step directly, on a fresh pickup, without dropping a connection.
    ConnectionHooks::RunCleanup(ConnectionHooks::CleanupStep::ClearDroppedItems);
    EXPECT_TRUE(wm->droppedItems.empty());
}

}  // namespace
}  // namespace tessera::test
