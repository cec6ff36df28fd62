#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class Engine;
class RenderDevice;
class InputScript;

struct AppOptions {
    int width = 1280;
    int height = 720;
    // Offscreen software output, no display and no sound.
    bool headless = false;
    // No output at all (tests that need no pixels).
    bool nullOutput = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    // Written from the last frame when the run ends.
    std::string screenshotPath;
    std::string inputScriptPath;
    bool vsync = true;
    bool mute = false;
    // Frame time of headless runs: every frame advances exactly this much, so a scripted run is
    // repeatable. Frames are paced to the wall clock (servers and downloads answer in real time)
    // unless fastForward is set.
    double headlessFrameSeconds = 1.0 / 60.0;
    bool fastForward = false;
    std::string assetsRoot;
    std::string title = "Tessera";
};

// The program around the engine: opens the output (window, offscreen or none), sound and input,
// runs the engine frame by frame (in real time with a window), and closes everything down.
//   engine::App app(options);
//   if (!app.Open(engine)) return 1;   // installs input, render and overlay hooks
//   ... build the scene ...
//   return app.Run();
class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // "1280x720" -> 1280, 720; false for anything else.
    static bool ParseWindowSize(const std::string& text, int& width, int& height);

    // Falls back to the offscreen output (with a log line) when a window cannot be opened.
    bool Open(Engine& engine);
    // Runs until the window closes, the engine quits, or the frame / time limit is reached.
    // Returns the process exit code.
    int Run();
    void Close();

    RenderDevice* device() const { return device_.get(); }
    // The input script being played (set by Open), for the caller to give it what it looks up.
    InputScript* script() const { return script_.get(); }
    const AppOptions& options() const { return options_; }
    int framesRun() const { return framesRun_; }

private:
    AppOptions options_;
    Engine* engine_ = nullptr;
    std::unique_ptr<RenderDevice> device_;
    std::unique_ptr<InputScript> script_;
    int pumpSource_ = 0;
    bool windowOpen_ = false;
    bool quit_ = false;
    bool sdlStarted_ = false;
    int framesRun_ = 0;
};

}  // namespace engine
