#pragma once

#include <cstdlib>
#include <string>

#include "engine/platform/App.h"

namespace tessera::test {

// The command line of the stand-alone demo programs: --headless, --frames N,
// --seconds S, --screenshot PNG, --input-script FILE and --window WxH.
inline engine::AppOptions ParseDemoOptions(int argc, char** argv, std::string title) {
    engine::AppOptions options;
    options.title = std::move(title);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
    return options;
}

}  // namespace tessera::test
