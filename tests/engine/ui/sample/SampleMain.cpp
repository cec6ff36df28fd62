// Shows the interface sample panel in a window, or headless with --headless;
// takes --window WxH, --frames N, --seconds S, --screenshot PNG and --input-script FILE.
#include <cstdlib>
#include <string>

#include "SamplePanel.h"
#include "engine/core/Engine.h"
#include "engine/platform/App.h"
#include "engine/ui/EventSystem.h"

int main(int argc, char** argv) {
    engine::AppOptions options;
    options.title = "Interface sample";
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
        else if (a == "--input-script")
            options.inputScriptPath = next();
        else if (a == "--window")
            engine::App::ParseWindowSize(next(), options.width, options.height);
    }
    engine::Engine engine;
    engine::App app(options);
    if (!app.Open(engine)) return 1;
    engine::EventSystem::Install(engine);
    tessera::test::BuildSamplePanel();
    int code = app.Run();
    app.Close();
    return code;
}
