// Runs the physics test scene in a window with the collider outlines drawn, or
// headless with --headless; takes --window WxH, --frames N, --seconds S and
// --screenshot PNG. Prints where the player ended up.
#include <cstdio>
#include <string>

#include "PhysicsScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/platform/App.h"
#include "support/DemoOptions.h"

int main(int argc, char** argv) {
    engine::AppOptions options = tessera::test::ParseDemoOptions(argc, argv, "Physics scene");
    engine::Engine engine;
    engine::App app(options);
    if (!app.Open(engine)) return 1;
    engine::Physics2D::Install(engine);
    engine::PhysicsDebugDraw::Install(engine);
    engine::PhysicsDebugDraw::SetVisible(true);
    tessera::test::PhysicsScene scene = tessera::test::BuildPhysicsScene();
    int code = app.Run();
    engine::Vector3 p = scene.player->transform()->position();
    std::printf("frames %d, player at (%.3f, %.3f), turns %d, pickups %d, stood on platform %s\n",
                app.framesRun(), p.x, p.y, scene.controller->turns, scene.controller->pickupsTaken,
                scene.controller->stoodOnPlatform ? "yes" : "no");
    app.Close();
    return code;
}
