/*
 * Starts SDL, a render device, sound and input around an engine, steps that engine frame by frame
 * and takes it all down again. Open picks the device and hooks input and rendering into the
 * engine; Run returns 1 if there is no engine or device. Window events and the input script end
 * the loop through the shared quit_ flag, which is looked at between frames. Close goes by the
 * device pointer and the flags Open has set, so it can also follow an Open that stopped half way.
 */
#include "engine/platform/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/SdlEventPump.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Resources.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

namespace engine {

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() {
    Close();
}

// The fourth conversion catches trailing text: "1280x720" converts three items and passes,
// "1280x720p" converts four and fails. Width and height are written only on success, so a caller's
// defaults survive bad text.
bool App::ParseWindowSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

bool App::Open(Engine& engine) {
    engine_ = &engine;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(0) != 0) {
        Log::Errorf("Could not start SDL: {}", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;

    if (options_.nullOutput) {
        device_ = RenderDevice::CreateNull(options_.width, options_.height);
    } else if (!options_.headless) {
        device_ = RenderDevice::CreateWindow(options_.title, options_.width, options_.height, options_.vsync);
        if (device_) {
            windowOpen_ = true;
            SDL_StartTextInput();
        } else {
            Log::Warning("No window could be opened; running headless");
            // Also makes Audio::Open below silent, as in a run started headless.
            options_.headless = true;
        }
    }
    if (!device_) device_ = RenderDevice::CreateOffscreen(options_.width, options_.height);
    if (!device_) return false;

    Audio::Open(options_.headless || options_.nullOutput || options_.mute);
    if (!options_.assetsRoot.empty()) Resources::SetRoot(options_.assetsRoot);

    RenderSystem::SetOutput(device_.get());
    Input::SetScreenHeight(device_->height());
    Camera::SetFallbackScreenSize(device_->width(), device_->height());
    Input::Install(engine);
    RenderSystem::Install(engine);
    DebugOverlay::Install(engine);
    // Read from the frame's input, so an input script can open the overlay too.
    engine.AddHook(Phase::Update, "overlay.toggle", [] {
        if (Input::GetKeyDown(KeyCode::F3)) DebugOverlay::Toggle();
    });

    if (windowOpen_) {
        // The callback uses device_, so Close removes it before the device goes. Sizes are read
        // from the device on each call, so input follows a window whose size changes.
        pumpSource_ = Input::AddEventSource([this] {
            RenderDevice* d = device_.get();
            auto result = SdlEventPump::Pump(d->pixelScaleX(), d->pixelScaleY(), d->width(), d->height());
            Input::SetScreenHeight(d->height());
            if (result.focusLost) Input::Reset();
            if (result.quit) quit_ = true;
        });
    }
    if (!options_.inputScriptPath.empty()) {
        script_ = std::make_unique<InputScript>();
        if (!script_->LoadFile(options_.inputScriptPath)) return false;
        script_->onScreenshot = [](const std::string& path) { RenderSystem::RequestScreenshot(path); };
        script_->onQuit = [this] { quit_ = true; };
        script_->Attach();
    }
    return true;
}

int App::Run() {
    if (!engine_ || !device_) return 1;
    using Clock = std::chrono::steady_clock;
    const bool realTime = windowOpen_;
    auto start = Clock::now();
    auto last = start;
    double simulated = 0;
    bool finalShotTaken = false;
    while (!quit_ && !engine_->quitRequested()) {
        double dt = options_.headlessFrameSeconds;
        if (realTime) {
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // Hardly any time has passed since last was set, so the first frame gets a nominal
            // step instead of one near zero.
            if (framesRun_ == 0) dt = 1.0 / 60.0;
        }
        // Decided before the step, so that the screenshot request is in place for the frame it
        // should capture. With frames = 3 this is true once two frames have run; a limit of 0
        // still runs one frame.
        bool lastFrame = options_.frames && framesRun_ + 1 >= *options_.frames;
        // With seconds = 0.5 and steps of 0.25 the second frame is the last, as 0.25 + 0.25
        // reaches the limit.
        if (options_.seconds && simulated + dt >= *options_.seconds) lastFrame = true;
        if (lastFrame && !options_.screenshotPath.empty()) {
            RenderSystem::RequestScreenshot(options_.screenshotPath);
            finalShotTaken = true;
        }
        engine_->Step(dt);
        simulated += dt;
        ++framesRun_;
        if (lastFrame) break;
        // Vsync may change while running (the settings page), so the loop asks the output each frame:
        // without it the loop yields instead of spinning a core.
        if (realTime && !device_->vsync()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The deadline counts from the start of the run, not from the previous frame, so a slow
        // frame is made up by shorter sleeps after it.
        if (!realTime && !options_.fastForward) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(simulated)));
        }
    }
    if (!options_.screenshotPath.empty() && !finalShotTaken) {
        // Ended by a close or quit: one more frame, captured, so the picture shows the end state.
        RenderSystem::RequestScreenshot(options_.screenshotPath);
        engine_->Step(realTime ? 1.0 / 60.0 : options_.headlessFrameSeconds);
        ++framesRun_;
    }
    if (!engine_->quitRequested()) engine_->Quit();
    bool shotFailed = false;
    // The exit code is 2 when the requested picture isn't among those reported as written.
    if (!options_.screenshotPath.empty()) {
        auto written = RenderSystem::TakeWrittenScreenshots();
        shotFailed = std::find(written.begin(), written.end(), options_.screenshotPath) == written.end();
    }
    return shotFailed ? 2 : 0;
}

void App::Close() {
    // The destructor closes too; only the first close after an open sums up the run.
    const bool wasOpen = device_ != nullptr;
    if (pumpSource_) Input::RemoveEventSource(pumpSource_);
    pumpSource_ = 0;
    script_.reset();
    WebRequest::ShutdownAll();
    if (wasOpen) Resources::LogMissSummary();
    Audio::Close();
    if (device_) {
        // The render system was given a bare pointer to the device, so it is cleared before the
        // device is destroyed.
        RenderSystem::SetOutput(nullptr);
        device_.reset();
    }
    if (windowOpen_) SDL_StopTextInput();
    windowOpen_ = false;
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
}

}  // namespace engine
