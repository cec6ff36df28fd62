#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Engine;
class RenderDevice;

// Runs the drawing side of the frame: camera followers after Update, world renderers culled to the
// main camera in the Render phase, then sorting, output, screenshots and present in Present.
class RenderSystem {
public:
    // Makes this the engine's rendering system (followers, world, present).
    static void Install(Engine& engine);
    // The output frames go to (not owned); null stops drawing.
    static void SetOutput(RenderDevice* device);
    static RenderDevice* output();

    // Writes the next presented frame to `path` as a PNG.
    static void RequestScreenshot(std::string path);
    // Written screenshot paths since the last call (for logs and tests).
    static std::vector<std::string> TakeWrittenScreenshots();

    // Frame steps, as the hooks call them (tests may call them directly).
    static void StepFollowers(float dt);
    // Culls the world renderers to the main camera and submits the visible ones.
    static void CollectWorld();
    // Sorts and draws everything submitted since the last frame, writes requested screenshots and
    // presents; submissions for the next frame are accepted from then on.
    static void EndFrame();

    // Called in Present after the world and interface, before the frame is shown (debug overlay).
    static void SetOverlayCallback(std::function<void()> callback);

    struct Stats {
        int renderersDrawn = 0;
        int drawCalls = 0;
    };
    static const Stats& lastFrameStats();
    // Seconds the last finished EndFrame took (sorting, drawing, reading back and presenting).
    static double lastPresentSeconds();
};

}  // namespace engine
