#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "scene/GameScene.h"
#include "support/TestScene.h"
#include "ui/CredentialStore.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera::bench {

constexpr double kFrame = 1.0 / 60.0;

// The game's whole scene with no network and no credential store, drawn
// offscreen at 1280 x 720 at every step; its menu screen is showing. The
// scene goes before the render output and the store it was built over.
class OffscreenGameScene {
public:
    OffscreenGameScene() {
        engine::Log::SetStderr(false);
        engine::Canvas::SetFallbackScreenSize(1280, 720);
        CredentialStore::SetBackend(std::make_unique<NoSecrets>());
        UIHooks::Install(nullptr);
        scene = std::make_unique<test::TestScene>();
        device = engine::RenderDevice::CreateOffscreen(1280, 720);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene->engine());
        engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        SceneOptions options;
        options.connect = false;
        ui = BuildGameScene(options);
    }
    ~OffscreenGameScene() {
        scene.reset();
        engine::RenderSystem::SetOutput(nullptr);
        CredentialStore::SetBackend(nullptr);
    }
    OffscreenGameScene(const OffscreenGameScene&) = delete;
    OffscreenGameScene& operator=(const OffscreenGameScene&) = delete;

    // One frame of kFrame seconds.
    void Step() { scene->Step(1, kFrame); }

    std::unique_ptr<test::TestScene> scene;
    std::unique_ptr<engine::RenderDevice> device;
    UIController* ui = nullptr;

private:
    class NoSecrets final : public CredentialStore::Backend {
    public:
        bool Available() override { return false; }
        bool Store(const std::string&, const std::string&) override { return false; }
        std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
    };
};

}  // namespace tessera::bench
