/*
 * Drives the drawing steps of a frame around the shared render queue. CollectWorld fills the queue
 * with what the main camera sees and remembers the clear colour; EndFrame lets the overlay add its
 * part, flushes the queue to the device, saves requested screenshots, presents and reopens the
 * queue. Settings and results that outlive a call sit in one static state, and the engine reaches
 * these steps through a small static hook object.
 */
#include "engine/render/RenderSystem.h"

#include <chrono>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/CullingGrid.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
struct State {
    std::vector<std::string> pendingShots;
    std::vector<std::string> writtenShots;
    std::function<void()> overlay;
    RenderSystem::Stats stats;
    Color clear = Color::black();
    std::vector<uint8_t> pixels;
    double presentSeconds = 0;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void RenderSystem::SetOutput(RenderDevice* device) {
    RenderQueue::Instance().SetOutput(device);
    // Opens the queue at once, since otherwise only the end of EndFrame does so, too late for the
    // first frame's submissions.
    RenderQueue::Instance().Begin();
}

namespace {
// The followers run at the start of LateUpdate: after Update and PostUpdate, before every
// LateUpdate reader.
class FrameRendering final : public RenderingSystem {
public:
    void StepFollowers(float dt) override { RenderSystem::StepFollowers(dt); }
    void CollectWorld() override { RenderSystem::CollectWorld(); }
    void Present() override { RenderSystem::EndFrame(); }
};
FrameRendering frameRendering;
}  // namespace

void RenderSystem::Install(Engine& engine) {
    // The engine gets a pointer to a static object, so nothing has to be freed.
    engine.SetRendering(&frameRendering);
}

RenderDevice* RenderSystem::output() {
    return RenderQueue::Instance().device();
}

void RenderSystem::RequestScreenshot(std::string path) {
    state().pendingShots.push_back(std::move(path));
}

std::vector<std::string> RenderSystem::TakeWrittenScreenshots() {
    return std::exchange(state().writtenShots, {});
}

void RenderSystem::SetOverlayCallback(std::function<void()> callback) {
    state().overlay = std::move(callback);
}

const RenderSystem::Stats& RenderSystem::lastFrameStats() {
    return state().stats;
}

void RenderSystem::StepFollowers(float dt) {
    // By index: a follower created during a step joins the set's end; none is destroyed before
    // the frame's destroy phase.
    const auto& followers = CameraFollow::all();
    for (size_t i = 0; i < followers.size(); ++i) {
        CameraFollow* follower = followers[i].Get();
        if (follower != nullptr && follower->isActiveAndEnabled()) follower->Step(dt);
    }
}

void RenderSystem::CollectWorld() {
    RenderQueue& queue = RenderQueue::Instance();
    State& s = state();
    // Cleared before the early returns, so a frame without a camera reports zero renderers instead
    // of the previous count.
    s.stats = {};
    if (!queue.accepting()) return;
    Camera* camera = Camera::main();
    // Kept for EndFrame, which clears the output later; without a camera the frame is still
    // cleared, to black.
    s.clear = camera ? camera->backgroundColor : Color::black();
    if (!camera) return;
    RenderView view = camera->view();
    CullingGrid::Instance().Query(view.worldRect, [&](Renderer* renderer) {
        renderer->Draw(view);
        ++s.stats.renderersDrawn;
    });
}

double RenderSystem::lastPresentSeconds() {
    return state().presentSeconds;
}

void RenderSystem::EndFrame() {
    auto started = std::chrono::steady_clock::now();
    RenderQueue& queue = RenderQueue::Instance();
    RenderDevice* device = queue.device();
    State& s = state();
    // Without a device, pending screenshots stay queued and the last present time keeps its old
    // value.
    if (!device) return;
    // The overlay must run before Flush, which closes the queue to submissions.
    if (s.overlay && queue.accepting()) s.overlay();
    device->BeginFrame(s.clear);
    queue.Flush();
    s.stats.drawCalls = device->drawCalls();
    if (!s.pendingShots.empty()) {
        int w = 0, h = 0;
        // Read once for all pending paths, after Flush so the frame is complete and before Present
        // hands it over.
        bool read = device->ReadPixels(s.pixels, w, h);
        for (const std::string& path : s.pendingShots) {
            if (read && WritePng(path, w, h, s.pixels)) {
                s.writtenShots.push_back(path);
                Log::Infof("Screenshot written: {}", path);
            } else {
                Log::Warningf("Could not write the screenshot {}", path);
            }
        }
        // Failed paths are dropped too, so each request gets one attempt and a warning rather than
        // a retry every frame.
        s.pendingShots.clear();
    }
    device->Present();
    queue.Begin();
    s.presentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

}  // namespace engine
