// Frames of the menu scene, drawn offscreen, while a server raises failed-login
// warnings at a steady rate, next to the same frames with none arriving.
#include <benchmark/benchmark.h>

#include "OffscreenGameScene.h"
#include "ui/TemplateViews.h"

namespace tessera {
namespace {

// range(0): warnings per second (0 is the baseline).
void BM_MenuFrameUnderNotifications(benchmark::State& state) {
    bench::OffscreenGameScene game;
    UIController* ui = game.ui;

    const double perFrame = static_cast<double>(state.range(0)) * bench::kFrame;
    double owed = 0.0;
    auto frame = [&] {
        for (owed += perFrame; owed >= 1.0; owed -= 1.0)
            ui->CreateNotificationFunction("<color=red>Warning", "Password doesn't match", 3.0f);
        game.Step();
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
}
BENCHMARK(BM_MenuFrameUnderNotifications)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessera
BENCHMARK_MAIN();
