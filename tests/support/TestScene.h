#pragma once

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/WorkerClock.h"

namespace tessera::test {

// A headless scene on a manual clock: each Step runs one full frame of the
// engine with a chosen frame time, and advances the worker clock by the same
// amount so worker threads that sleep on it move in step.
class TestScene {
public:
    TestScene();
    ~TestScene();

    engine::Engine& engine() { return *engine_; }
    engine::Scene& scene() { return engine_->scene(); }

    // Runs `frames` frames of `dt` seconds each.
    void Step(int frames = 1, double dt = 1.0 / 60.0);
    // Runs frames of `dt` until at least `seconds` of scene time have passed.
    void RunFor(double seconds, double dt = 1.0 / 60.0);

    engine::LogCapture log;

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace tessera::test
