// Frames of the in-world interface, drawn offscreen, while one chat line
// arrives every frame into a log that already received range(0) lines, next
// to the same frames with no chat at all (range(0) = 0). range(1) = 1 appends
// through the controller's log, which keeps only its newest lines; 0 appends
// to the label's text without a limit, the log as it would grow otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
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

namespace tessera {
namespace {

class NoSecrets final : public CredentialStore::Backend {
public:
    bool Available() override { return false; }
    bool Store(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
};

constexpr double kFrame = 1.0 / 60.0;

void BM_WorldFrameWithBusyChat(benchmark::State& state) {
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
    ui->MenuScreen->SetActive(false);

    const long before = state.range(0);
    const bool chatting = before > 0;
    const bool capped = state.range(1) != 0;
    long received = 0;
    auto line = [&] {
        const std::string text = "<color=#7BC8FF>player" + std::to_string(received % 7) +
                                 "</color>: line number " + std::to_string(received);
        if (capped) {
            ui->AppendChatLine(text);
        } else {
            ui->chat->SetText(ui->chat->text() + "\n" + text);
        }
        ++received;
    };
    for (long i = 0; i < before; ++i)
        line();
    for (int i = 0; i < 30; ++i)
        scene->Step(1, kFrame);
    for (auto _ : state) {
        if (chatting) line();
        scene->Step(1, kFrame);
    }
    const std::string& shown = ui->chat->text();
    state.counters["shown_lines"] = static_cast<double>(std::count(shown.begin(), shown.end(), '\n'));

    scene.reset();
    engine::RenderSystem::SetOutput(nullptr);
    CredentialStore::SetBackend(nullptr);
}
BENCHMARK(BM_WorldFrameWithBusyChat)
    ->Args({0, 1})
    ->Args({50, 1})
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessera
BENCHMARK_MAIN();
