#include "PlayersFixture.h"
#include "engine/core/Scene.h"
#include "players/FallDebugger.h"

namespace tessera::test {
namespace {

class FallDiagnostics : public PlayersFixture {};

TEST_F(FallDiagnostics, SaysOnceWhyItIsIdleAndReportsADropThroughTheFloor) {
    // On an object that is not the local player it only says why, once per reason.
    engine::GameObject* stray = engine::GameObject::Create("Stray");
    stray->AddComponent<FallDebugger>();
    scene.Step(5, 0.02);
    EXPECT_EQ(scene.log.Count(
                  "[FallDebug] not active: rigidbody=missing movement=missing collider=missing on 'Stray'"),
              1u);
    engine::Destroy(stray);

    BuildWorld(20, 20);
    for (int x = 0; x < 20; ++x)
        wm->EditBlockData(item::block, 100, 0, {static_cast<float>(x), 3.0f}, true, 0);
    Spawn s;
    s.id = kLocal;
    s.position = {8.0f, 4.02f};  // the box's bottom on the floor's top
    SpawnMessage(s);
    scene.RunFor(1.0, 0.02);
    EXPECT_EQ(scene.log.Count("[FallDebug] RUNNING on local player 'Player' (collider: BoxCollider2D)"), 1u);
    EXPECT_FALSE(scene.log.Contains("[FallDebug] DROP"));

    // The floor under the feet vanishes without an edit message's effects:
    // the player drops from standing.
    for (int x = 6; x <= 10; ++x) {
        WorldManager::Block* cell = wm->GetBlock(0, x, 3);
        if (cell && cell->tileObject) engine::Destroy(cell->tileObject.Get());
    }
    scene.RunFor(1.0, 0.02);
    ASSERT_EQ(scene.log.Count("[FallDebug] DROP started from standing (no jump)"), 1u);
    std::string report;
    for (const auto& line : scene.log.Lines())
        if (line.find("[FallDebug] DROP") != std::string::npos) report = line;
    EXPECT_NE(report.find("\nwas standing on tile (8,3) id=5 top=3.500"), std::string::npos) << report;
    EXPECT_NE(report.find("\nthat tile now: no tile object"), std::string::npos) << report;
    EXPECT_NE(report.find("\nplayer collider: BoxCollider2D"), std::string::npos) << report;
    EXPECT_NE(report.find("detection=Continuous"), std::string::npos) << report;
}

TEST(FallDiagnosticsText, BlockIdsOutsideTheWorldAreMinusOne) {
    EXPECT_EQ(FallDebugger::BlockIdAt(-1, 0), -1);
    EXPECT_EQ(FallDebugger::DescribeTile(nullptr), "no tile object");
}

}  // namespace
}  // namespace tessera::test
