/*
 * Steps an engine frame by frame on a worker clock that is manual from before the engine exists
 * until after it is destroyed.
 */
#include "support/TestScene.h"

namespace tessera::test {

TestScene::TestScene() {
    engine::WorkerClock::SetManual(true);
    engine_ = std::make_unique<engine::Engine>();
}

TestScene::~TestScene() {
    engine_.reset();
    engine::WorkerClock::SetManual(false);
}

void TestScene::Step(int frames, double dt) {
    for (int i = 0; i < frames; ++i) {
        engine::WorkerClock::Advance(dt);
        engine_->Step(dt);
    }
}

void TestScene::RunFor(double seconds, double dt) {
    // The small slack keeps rounding in the summed frame times from costing an extra frame.
    double end = engine::Time::time + seconds - 1e-9;
    while (engine::Time::time < end)
        Step(1, dt);
}

}  // namespace tessera::test
