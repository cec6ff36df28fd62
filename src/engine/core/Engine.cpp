/*
 * Runs the frame: Step advances the clocks, then takes the phases in a fixed order, timing each
 * one and calling its system, hooks and scene work. Fixed steps come first and may run several
 * times or not at all, so that the fixed clock follows the scaled frame time. Hooks live in one
 * list shared by all phases, and removal during a run only marks an entry until no hook is
 * running. The latest engine built is the current one, and it hands that place back when
 * destroyed.
 */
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
    // Must stay in the order of the Phase enum, since the value is used as the index; Phase::Count
    // falls outside and gives "?".
    static const char* names[] = {"Input",      "FixedUpdate", "Physics",  "PostFixed",
                                  "MainQueue",  "Update",      "Routines", "PostUpdate",
                                  "LateUpdate", "Destroy",     "Render",   "Present"};
    auto i = static_cast<size_t>(phase);
    return i < std::size(names) ? names[i] : "?";
}

Engine::Engine() : previous_(g_engine) {
    Time::Reset();
    scene_ = std::make_unique<Scene>();
    // Set after the scene is built, so Current() still returns the earlier engine while the Scene
    // constructor runs.
    g_engine = this;
}

Engine::~Engine() {
    // Quit notices go out while the scene still exists, and the scene is torn down while this
    // engine can still be the current one.
    Quit();
    scene_.reset();
    if (g_engine == this) g_engine = previous_;
}

Engine* Engine::Current() {
    return g_engine;
}

int Engine::AddHook(Phase phase, std::string name, Hook hook) {
    int id = nextHookId_++;
    hooks_.push_back(std::make_unique<HookEntry>(HookEntry{id, phase, std::move(name), std::move(hook)}));
    return id;
}

void Engine::RemoveHook(int id) {
    for (auto& h : hooks_) {
        if (h->id == id) {
            // Only marked here, because erasing the entry of a hook that is running would destroy
            // the function being executed.
            h->id = 0;
            hooksRemoved_ = true;
        }
    }
    if (runningHooks_ == 0 && hooksRemoved_) {
        std::erase_if(hooks_, [](const std::unique_ptr<HookEntry>& h) { return h->id == 0; });
        hooksRemoved_ = false;
    }
}

bool Engine::HasHook(std::string_view name) const {
    return std::any_of(hooks_.begin(), hooks_.end(),
                       [&](const std::unique_ptr<HookEntry>& h) { return h->id != 0 && h->name == name; });
}

void Engine::RunHooks(Phase phase) {
    // By index: hooks may add hooks; removed ones are skipped and erased afterwards.
    ++runningHooks_;
    // The size is read again on each pass, so a hook added for this phase by a running hook still
    // runs in the same pass.
    for (size_t i = 0; i < hooks_.size(); ++i) {
        HookEntry& h = *hooks_[i];
        if (h.phase == phase && h.id != 0) h.hook();
    }
    // The count covers nested runs; only the outermost one erases, when no loop is indexing the
    // list.
    if (--runningHooks_ == 0 && hooksRemoved_) {
        std::erase_if(hooks_, [](const std::unique_ptr<HookEntry>& h) { return h->id == 0; });
        hooksRemoved_ = false;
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
    // Only scaled time is clipped, so after a long stall the game clock advances by at most
    // maximumDeltaTime times timeScale while the unscaled clocks take the full delta.
    double clipped = std::min(deltaSeconds, static_cast<double>(Time::maximumDeltaTime));
    double scaled = clipped * Time::timeScale;
    Time::deltaTime = static_cast<float>(scaled);
    Time::time += scaled;

    auto timed = [&](Phase phase, auto&& body) {
        auto start = Clock::now();
        body();
        // Adds rather than assigns, because the fixed phases run several times in a frame.
        phaseSeconds_[static_cast<size_t>(phase)] += SecondsSince(start);
    };

    // Runs outside the timed phases, so its cost does not show in phaseSeconds.
    scene.RunStarts();
    timed(Phase::Input, [&] {
        if (input_) input_->BeginFrame();
        RunHooks(Phase::Input);
    });

    // Fixed steps catch the fixed clock up with the frame's time.
    fixedStepsLastFrame_ = 0;
    const double step = Time::fixedDeltaTime;
    const float frameDelta = Time::deltaTime;
    // With a step of 0.02 and the fixed clock 0.05 behind, two steps run and 0.01 carries over to
    // later frames. The small tolerance keeps rounding from delaying a step that is due.
    while (step > 0.0 && Time::fixedTime + step <= Time::time + 1e-9) {
        if (fixedStepsLastFrame_ >= maxFixedStepsPerFrame) {
            Time::fixedTime = Time::time;  // drop the backlog rather than spiral
            break;
        }
        Time::fixedTime += step;
        Time::inFixedTimeStep = true;
        // Code run in a fixed step reads the step length from deltaTime; the frame's value is put
        // back after each step.
        Time::deltaTime = Time::fixedDeltaTime;
        timed(Phase::FixedUpdate, [&] {
            RunHooks(Phase::FixedUpdate);
            scene.RunFixedUpdate();
        });
        timed(Phase::Physics, [&] {
            if (physics_) physics_->Step(Time::fixedDeltaTime);
            RunHooks(Phase::Physics);
        });
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
        ++fixedStepsLastFrame_;
    }

    timed(Phase::PostFixed, [&] {
        // The time left over as a share of a step: 0.01 left of a 0.02 step gives 0.5.
        if (physics_ && Time::fixedDeltaTime > 0.0f)
            physics_->Interpolate(static_cast<float>((Time::time - Time::fixedTime) / Time::fixedDeltaTime));
        RunHooks(Phase::PostFixed);
    });
    timed(Phase::MainQueue, [&] {
        if (mainQueue_) mainQueue_->RunPending();
        RunHooks(Phase::MainQueue);
    });
    timed(Phase::Update, [&] {
        RunHooks(Phase::Update);
        if (interface_) interface_->ProcessEvents();
        scene.RunUpdate();
    });
    timed(Phase::Routines, [&] {
        RunHooks(Phase::Routines);
        // Invokes that are due run before the routines resume.
        scene.routines().TickInvokes();
        scene.routines().Tick();
    });
    timed(Phase::PostUpdate, [&] { RunHooks(Phase::PostUpdate); });
    timed(Phase::LateUpdate, [&] {
        if (rendering_) rendering_->StepFollowers(Time::deltaTime);
        RunHooks(Phase::LateUpdate);
        scene.RunLateUpdate();
    });
    timed(Phase::Destroy, [&] {
        RunHooks(Phase::Destroy);
        // Destroys are flushed after the last component phase and before Render collects the
        // world.
        scene.FlushDestroys();
    });
    timed(Phase::Render, [&] {
        if (rendering_) rendering_->CollectWorld();
        RunHooks(Phase::Render);
        if (interface_) interface_->Draw();
    });
    timed(Phase::Present, [&] {
        if (rendering_) rendering_->Present();
        RunHooks(Phase::Present);
    });
}

void Engine::Quit() {
    quitRequested_ = true;
    if (quitNotified_ || !scene_) return;
    // Set before notifying, so a Quit called from OnApplicationQuit does not notify again. The
    // destructor's own call is likewise silent after an earlier Quit.
    quitNotified_ = true;
    scene_->NotifyApplicationQuit();
}

}  // namespace engine
