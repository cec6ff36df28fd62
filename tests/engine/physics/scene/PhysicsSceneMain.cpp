// Runs the physics test scene in a window with the collider outlines drawn, or
// headless with --headless; takes --window WxH, --frames N, --seconds S and
// --screenshot PNG. Prints where the player ended up.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PhysicsScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/platform/App.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    options.title = "Physics scene";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--headless")
            options.headless = true;
        else if (a == "--frames")
            options.frames = std::atoi(next().c_str());
        else if (a == "--seconds")
            options.seconds = std::atof(next().c_str());
        else if (a == "--screenshot")
            options.screenshotPath = next();
        else if (a == "--window")
            engine::App::ParseWindowSize(next(), options.width, options.height);
    }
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
