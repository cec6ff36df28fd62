// Frames of the in-world interface, drawn offscreen, while one chat line
// arrives every frame into a log that already received range(0) lines, next
// to the same frames with no chat at all (range(0) = 0). range(1) = 1 appends
// through the controller's log, which keeps only its newest lines; 0 appends
// to the label's text without a limit, the log as it would grow otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "OffscreenGameScene.h"

namespace tessera {
namespace {

void BM_WorldFrameWithBusyChat(benchmark::State& state) {
    bench::OffscreenGameScene game;
    UIController* ui = game.ui;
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
        game.Step();
    for (auto _ : state) {
        if (chatting) line();
        game.Step();
    }
    const std::string& shown = ui->chat->text();
    state.counters["shown_lines"] = static_cast<double>(std::count(shown.begin(), shown.end(), '\n'));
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
