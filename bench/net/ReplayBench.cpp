// Replay of a recorded 60-second session as fast as possible: loading the
// file and dispatching every message through the table, one Pump per frame,
// against the 60 seconds the recording lasted. The handlers only read their
// identifier, so the figure is the replay's own cost; `frames` is how many
// frames a client needs to play the whole recording. Then the cost recording
// adds to one received message, against the copy of its body.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/HandlerTable.h"
#include "net/Recording.h"
#include "protocol/Packet.h"

namespace {

using namespace tessera;

constexpr double kSessionSeconds = 60.0;

std::vector<uint8_t> Message(ServerPackets id, size_t extra) {
    Packet p(id);
    for (size_t i = 0; i < extra; ++i)
        p.Write(static_cast<uint8_t>(i * 31));
    return p.ToArray();
}

// A busy world: a 150 KB world message and the atlas at the start, then ten
// other players' positions at 20 Hz over datagrams, an edit every half second,
// a chat line every two seconds, and the client's own movement sends.
std::string MakeRecording() {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tessera-bench-replay-" + std::to_string(getpid())))
            .string();
    std::ofstream out(path, std::ios::binary);
    out << Recording::kHeader << '\n';
    out << Recording::FormatLine({0.10, true, false, Message(ServerPackets::welcome, 40)});
    out << Recording::FormatLine({0.20, true, false, {}, "http://127.0.0.1:26951/atlas.png"});
    out << Recording::FormatLine({0.30, true, false, Message(ServerPackets::tempWorldData, 150000)});
    for (int tick = 0; tick < static_cast<int>(kSessionSeconds * 20); ++tick) {
        const double t = 0.5 + tick / 20.0;
        for (int player = 0; player < 10; ++player)
            out << Recording::FormatLine(
                {t + player * 0.001, true, true, Message(ServerPackets::playerPosition, 12)});
        out << Recording::FormatLine({t + 0.012, false, true, Message(ServerPackets::playerPosition, 12)});
        if (tick % 10 == 0)
            out << Recording::FormatLine({t + 0.013, true, false, Message(ServerPackets::editWorldData, 20)});
        if (tick % 40 == 0)
            out << Recording::FormatLine(
                {t + 0.014, true, false, Message(ServerPackets::sendChatMessage, 60)});
    }
    return path;
}

void BM_ReplaySixtySecondSession(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const std::string path = MakeRecording();
    int64_t dispatched = 0;
    std::vector<HandlerRow> rows;
    for (ServerPackets id :
         {ServerPackets::welcome, ServerPackets::tempWorldData, ServerPackets::playerPosition,
          ServerPackets::editWorldData, ServerPackets::sendChatMessage})
        rows.push_back({id, "Counted", HandlerNeeds::Any, [&dispatched](Packet&) { ++dispatched; }});
    Client::packetHandlers = std::make_shared<const HandlerTable>(std::move(rows));
    int64_t frames = 0;
    for (auto _ : state) {
        Replay::Start(path, true);
        frames = 0;
        while (Replay::Remaining() > 0) {
            Replay::Pump();
            ++frames;
        }
        Replay::Stop();
    }
    Client::packetHandlers.reset();
    std::filesystem::remove(path);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["messages"] = static_cast<double>(dispatched) / static_cast<double>(state.iterations());
    state.counters["recording_us"] = kSessionSeconds * 1e6;
}
BENCHMARK(BM_ReplaySixtySecondSession)->Unit(benchmark::kMillisecond)->UseRealTime();

// What recording adds to each received message on the network thread,
// against the copy the receive path makes of every body anyway.
void BM_RecordPositionMessage(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tessera-bench-record-" + std::to_string(getpid())))
            .string();
    const std::vector<uint8_t> body = Message(ServerPackets::playerPosition, 12);
    Recorder::Start(path);
    for (auto _ : state)
        Recorder::Record(body, true, true);
    Recorder::Stop();
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordPositionMessage);

void BM_CopyPositionMessage(benchmark::State& state) {
    const std::vector<uint8_t> body = Message(ServerPackets::playerPosition, 12);
    for (auto _ : state) {
        std::vector<uint8_t> copy(body.begin(), body.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPositionMessage);

}  // namespace

BENCHMARK_MAIN();
