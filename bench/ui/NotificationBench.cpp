// Frames of the menu scene, drawn offscreen, while a server raises failed-login
// warnings at a steady rate, next to the same frames with none arriving.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "scene/GameScene.h"
#include "support/TestScene.h"
#include "ui/CredentialStore.h"
#include "ui/TemplateViews.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera {
namespace {

class NoSecrets final : public CredentialStore::Backend {
public:
    bool Available() override { return false; }
    bool Store(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
};

constexpr double kFrame = 1.0 / 60.0;

// range(0): warnings per second (0 is the baseline).
void BM_MenuFrameUnderNotifications(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Canvas::SetFallbackScreenSize(1280, 720);
    CredentialStore::SetBackend(std::make_unique<NoSecrets>());
    UIHooks::Install(nullptr);
    auto scene = std::make_unique<test::TestScene>();
    auto device = engine::RenderDevice::CreateOffscreen(1280, 720);
    engine::RenderSystem::SetOutput(device.get());
    engine::RenderSystem::Install(scene->engine());
    engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    SceneOptions options;
    options.connect = false;
    UIController* ui = BuildGameScene(options);

    const double perFrame = static_cast<double>(state.range(0)) * kFrame;
    double owed = 0.0;
    auto frame = [&] {
        for (owed += perFrame; owed >= 1.0; owed -= 1.0)
            ui->CreateNotificationFunction("<color=red>Warning", "Password doesn't match", 3.0f);
        scene->Step(1, kFrame);
    };
    // Long enough for the first warnings to expire, so the count is steady.
    for (int i = 0; i < 300; ++i)
        frame();
    for (auto _ : state)
        frame();
    int shown = 0;
    for (int i = 0; i < ui->transform()->childCount(); ++i)
        shown += ui->transform()->GetChild(i)->gameObject()->GetComponent<NotificationView>() != nullptr;
    state.counters["notifications"] = shown;

    scene.reset();
    engine::RenderSystem::SetOutput(nullptr);
    CredentialStore::SetBackend(nullptr);
}
BENCHMARK(BM_MenuFrameUnderNotifications)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessera
BENCHMARK_MAIN();
