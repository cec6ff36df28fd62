#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

// The phases of one frame, in the order Engine::Step runs them. FixedUpdate and
// Physics repeat once per fixed step that the frame's time covers.
enum class Phase {
    Input,
    FixedUpdate,
    Physics,
    PostFixed,
    MainQueue,
    Update,
    Routines,
    PostUpdate,
    LateUpdate,
    Destroy,
    Render,
    Present,
    Count
};

const char* PhaseName(Phase phase);

// Drives one scene. The app calls Step with wall-clock frame times; tests call
// it with a manual clock. Subsystems add hooks that run at the start of a phase
// (before that phase's components), e.g. the physics step or the renderer.
class Engine {
public:
    // Creates the engine and its scene; the scene's time starts at 0.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    Scene& scene() { return *scene_; }

    using Hook = std::function<void()>;
    // Returns an id for RemoveHook. Hooks of a phase run in the order added.
    int AddHook(Phase phase, std::string name, Hook hook);
    void RemoveHook(int id);
    bool HasHook(std::string_view name) const;

    // Runs one frame covering `deltaSeconds` of unscaled time.
    void Step(double deltaSeconds);

    // Notifies OnApplicationQuit once and asks the app loop to stop.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // Seconds each phase took in the last frame (fixed phases summed over steps).
    const std::array<double, static_cast<size_t>(Phase::Count)>& phaseSeconds() const {
        return phaseSeconds_;
    }
    int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }

    // At most this many fixed steps run in one frame; the rest of a long frame is dropped.
    int maxFixedStepsPerFrame = 8;

private:
    void RunHooks(Phase phase);

    struct HookEntry {
        int id;
        Phase phase;
        std::string name;
        Hook hook;
    };
    std::unique_ptr<Scene> scene_;
    std::vector<HookEntry> hooks_;
    int nextHookId_ = 1;
    bool quitRequested_ = false;
    bool quitNotified_ = false;
    std::array<double, static_cast<size_t>(Phase::Count)> phaseSeconds_{};
    int fixedStepsLastFrame_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace engine
