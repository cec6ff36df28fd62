// A stand-alone program showing the demo scene through engine::App (window, or --headless).
#include <string>

#include "DemoScene.h"
#include "engine/core/Engine.h"
#include "engine/platform/App.h"
#include "support/DemoOptions.h"

int main(int argc, char** argv) {
    engine::AppOptions options = tessera::test::ParseDemoOptions(argc, argv, "Tessera");
    engine::Engine engine;
    engine::App app(options);
    if (!app.Open(engine)) return 1;
    tessera::test::BuildDemoScene();
    int code = app.Run();
    app.Close();
    return code;
}
