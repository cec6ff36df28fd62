// Shows the interface sample panel in a window, or headless with --headless;
// takes --window WxH, --frames N, --seconds S, --screenshot PNG and --input-script FILE.
#include <string>

#include "SamplePanel.h"
#include "engine/core/Engine.h"
#include "engine/platform/App.h"
#include "engine/ui/EventSystem.h"
#include "support/DemoOptions.h"

int main(int argc, char** argv) {
    engine::AppOptions options = tessera::test::ParseDemoOptions(argc, argv, "Interface sample");
    engine::Engine engine;
    engine::App app(options);
    if (!app.Open(engine)) return 1;
    engine::EventSystem::Install(engine);
    tessera::test::BuildSamplePanel();
    int code = app.Run();
    app.Close();
    return code;
}
