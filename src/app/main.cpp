#include <chrono>
#include <thread>

#include "app/AppOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

int main(int argc, char** argv) {
    tessera::AppOptions options;
    if (auto code = tessera::ParseAppOptions(argc, argv, options)) return *code;

    if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
        engine::Log::Errorf("Could not open log file {}", options.logFile);
    }
    if (!options.configDir.empty()) engine::Prefs::SetDirectory(options.configDir);

    engine::Engine engine;
    engine::Log::Info("Tessera starting");

    // Until the platform layer opens a window, the loop runs the scene headless
    // in real time for the requested frames or seconds.
    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::microseconds(16667);
    auto start = clock::now();
    auto last = start;
    for (long frame = 0;; ++frame) {
        if (options.frames && frame >= *options.frames) break;
        if (options.seconds &&
            std::chrono::duration<double>(clock::now() - start).count() >= *options.seconds)
            break;
        if (!options.frames && !options.seconds && frame >= 60) break;
        auto now = clock::now();
        engine.Step(std::chrono::duration<double>(now - last).count());
        last = now;
        if (engine.quitRequested()) break;
        std::this_thread::sleep_until(now + frameTime);
    }
    engine.Quit();
    engine::Prefs::Save();
    return 0;
}
