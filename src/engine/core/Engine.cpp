#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

Engine* g_engine = nullptr;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

const char* PhaseName(Phase phase) {
    static const char* names[] = {"Input",      "FixedUpdate", "Physics",  "PostFixed",
                                  "MainQueue",  "Update",      "Routines", "PostUpdate",
                                  "LateUpdate", "Destroy",     "Render",   "Present"};
    auto i = static_cast<size_t>(phase);
    return i < std::size(names) ? names[i] : "?";
}

Engine::Engine() : previous_(g_engine) {
    Time::Reset();
    scene_ = std::make_unique<Scene>();
    g_engine = this;
}

Engine::~Engine() {
    Quit();
    scene_.reset();
    if (g_engine == this) g_engine = previous_;
}

Engine* Engine::Current() {
    return g_engine;
}

int Engine::AddHook(Phase phase, std::string name, Hook hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(name), std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const HookEntry& h) { return h.id == id; }),
                 hooks_.end());
}

bool Engine::HasHook(std::string_view name) const {
    return std::any_of(hooks_.begin(), hooks_.end(), [&](const HookEntry& h) { return h.name == name; });
}

void Engine::RunHooks(Phase phase) {
    // Hooks may add hooks; index iteration tolerates growth.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase) continue;
        Hook hook = hooks_[i].hook;
        hook();
    }
}

void Engine::Step(double deltaSeconds) {
    if (deltaSeconds < 0.0) deltaSeconds = 0.0;
    phaseSeconds_.fill(0.0);
    Scene& scene = *scene_;

    ++Time::frameCount;
    Time::unscaledDeltaTime = static_cast<float>(deltaSeconds);
    Time::unscaledTime += deltaSeconds;
    Time::realtimeSinceStartup += deltaSeconds;
    double clipped = std::min(deltaSeconds, static_cast<double>(Time::maximumDeltaTime));
    double scaled = clipped * Time::timeScale;
    Time::deltaTime = static_cast<float>(scaled);
    Time::time += scaled;

    auto timed = [&](Phase phase, auto&& body) {
        auto start = Clock::now();
        body();
        phaseSeconds_[static_cast<size_t>(phase)] += SecondsSince(start);
    };

    scene.RunStarts();
    timed(Phase::Input, [&] { RunHooks(Phase::Input); });

    // Fixed steps catch the fixed clock up with the frame's time.
    fixedStepsLastFrame_ = 0;
    const double step = Time::fixedDeltaTime;
    const float frameDelta = Time::deltaTime;
    while (step > 0.0 && Time::fixedTime + step <= Time::time + 1e-9) {
        if (fixedStepsLastFrame_ >= maxFixedStepsPerFrame) {
            Time::fixedTime = Time::time;  // drop the backlog rather than spiral
            break;
        }
        Time::fixedTime += step;
        Time::inFixedTimeStep = true;
        Time::deltaTime = Time::fixedDeltaTime;
        timed(Phase::FixedUpdate, [&] {
            RunHooks(Phase::FixedUpdate);
            scene.RunFixedUpdate();
        });
        timed(Phase::Physics, [&] { RunHooks(Phase::Physics); });
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
        ++fixedStepsLastFrame_;
    }

    timed(Phase::PostFixed, [&] { RunHooks(Phase::PostFixed); });
    timed(Phase::MainQueue, [&] { RunHooks(Phase::MainQueue); });
    timed(Phase::Update, [&] {
        RunHooks(Phase::Update);
        scene.RunUpdate();
    });
    timed(Phase::Routines, [&] {
        RunHooks(Phase::Routines);
        scene.routines().TickInvokes();
        scene.routines().Tick();
    });
    timed(Phase::PostUpdate, [&] { RunHooks(Phase::PostUpdate); });
    timed(Phase::LateUpdate, [&] {
        RunHooks(Phase::LateUpdate);
        scene.RunLateUpdate();
    });
    timed(Phase::Destroy, [&] {
        RunHooks(Phase::Destroy);
        scene.FlushDestroys();
    });
    timed(Phase::Render, [&] { RunHooks(Phase::Render); });
    timed(Phase::Present, [&] { RunHooks(Phase::Present); });
}

void Engine::Quit() {
    quitRequested_ = true;
    if (quitNotified_ || !scene_) return;
    quitNotified_ = true;
    scene_->NotifyApplicationQuit();
}

}  // namespace engine
