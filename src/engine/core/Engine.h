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

// The systems a frame drives. Each subsystem implements its interface and installs itself
// on the engine; Step calls them by name, in the frame order, before the phase's hooks.
// An engine without one (a test that needs no drawing) skips that call.
class InputSystem {
public:
    virtual ~InputSystem() = default;
    // Turns the events that arrived since the last frame into this frame's input state.
    virtual void BeginFrame() = 0;
};

class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    // One fixed step of `seconds`, after the components' FixedUpdate.
    virtual void Step(float seconds) = 0;
    // After the frame's fixed steps: `alpha` is how far the frame's time lies past the last
    // fixed step, in steps (0 to 1), for interpolated bodies.
    virtual void Interpolate(float alpha) = 0;
};

class MainThreadQueue {
public:
    virtual ~MainThreadQueue() = default;
    // Runs the work other threads handed to the main thread.
    virtual void RunPending() = 0;
};

class InterfaceSystem {
public:
    virtual ~InterfaceSystem() = default;
    // Pointer, keyboard and selection events, before the components' Update.
    virtual void ProcessEvents() = 0;
    // Lays out what changed and submits the canvases, after the world.
    virtual void Draw() = 0;
};

class RenderingSystem {
public:
    virtual ~RenderingSystem() = default;
    // Camera followers, at the start of LateUpdate.
    virtual void StepFollowers(float deltaSeconds) = 0;
    // Submits the world renderers the main camera sees.
    virtual void CollectWorld() = 0;
    // Sorts and draws what was submitted and shows the frame.
    virtual void Present() = 0;
};

// Drives one scene. The app calls Step with wall-clock frame times; tests call
// it with a manual clock. Each phase calls its system (see the interfaces above)
// first, then the hooks of tools and tests, then the components; the interface's
// drawing comes last in Render, after the world and the hooks.
class Engine {
public:
    // Creates the engine and its scene; the scene's time starts at 0.
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    Scene& scene() { return *scene_; }

    // The frame's systems. The singletons are not owned and must outlive their installation
    // (a subsystem uninstalls by passing null); physics is owned, one world per engine.
    void SetInput(InputSystem* system) { input_ = system; }
    void SetMainThreadQueue(MainThreadQueue* queue) { mainQueue_ = queue; }
    void SetInterface(InterfaceSystem* system) { interface_ = system; }
    void SetRendering(RenderingSystem* system) { rendering_ = system; }
    void SetPhysics(std::shared_ptr<PhysicsSystem> system) { physics_ = std::move(system); }
    InputSystem* input() const { return input_; }
    MainThreadQueue* mainThreadQueue() const { return mainQueue_; }
    InterfaceSystem* interfaceSystem() const { return interface_; }
    RenderingSystem* rendering() const { return rendering_; }
    PhysicsSystem* physics() const { return physics_.get(); }

    // Extra work for tools and tests, run after the phase's system call and before its
    // components. Returns an id for RemoveHook. Hooks of a phase run in the order added.
    using Hook = std::function<void()>;
    int AddHook(Phase phase, std::string name, Hook hook);
    // Safe from inside a hook; the entry goes once no hook is running.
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
        int id;  // 0 once removed
        Phase phase;
        std::string name;
        Hook hook;
    };
    std::unique_ptr<Scene> scene_;
    InputSystem* input_ = nullptr;
    MainThreadQueue* mainQueue_ = nullptr;
    InterfaceSystem* interface_ = nullptr;
    RenderingSystem* rendering_ = nullptr;
    std::shared_ptr<PhysicsSystem> physics_;
    // Entries stay where they are while hooks run (a hook may add or remove hooks).
    std::vector<std::unique_ptr<HookEntry>> hooks_;
    int runningHooks_ = 0;
    bool hooksRemoved_ = false;
    int nextHookId_ = 1;
    bool quitRequested_ = false;
    bool quitNotified_ = false;
    std::array<double, static_cast<size_t>(Phase::Count)> phaseSeconds_{};
    int fixedStepsLastFrame_ = 0;
    Engine* previous_ = nullptr;
};

}  // namespace engine
