// Stream reassembly against memcpy of the same bytes, and text decompression
// against plain zlib inflate of the same stream. Each pair runs in the same
// process; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/ClientTcp.h"
#include "net/NetworkThread.h"
#include "net/ThreadManager.h"
#include "protocol/Base64.h"
#include "protocol/Compress.h"

namespace {

using namespace tessera;
using Bytes = std::vector<uint8_t>;

constexpr size_t kReadSize = 65536;
constexpr size_t kReads = 64;

// kReads reads of 64 KiB, cut from a stream of frames of `frameSize` bytes
// (length prefix included), so frames straddle read boundaries.
std::vector<Bytes> MakeReads(size_t frameSize) {
    Bytes stream;
    stream.reserve(kReadSize * kReads + frameSize);
    uint8_t fill = 0;
    while (stream.size() < kReadSize * kReads) {
        const auto length = static_cast<int32_t>(frameSize - 4);
        const auto* p = reinterpret_cast<const uint8_t*>(&length);
        stream.insert(stream.end(), p, p + 4);
        const int32_t id = 13;
        const auto* q = reinterpret_cast<const uint8_t*>(&id);
        stream.insert(stream.end(), q, q + 4);
        for (size_t i = 8; i < frameSize; ++i)
            stream.push_back(fill++);
    }
    std::vector<Bytes> reads;
    for (size_t r = 0; r < kReads; ++r) {
        reads.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(r * kReadSize),
                           stream.begin() + static_cast<std::ptrdiff_t>((r + 1) * kReadSize));
    }
    return reads;
}

struct Transport {
    Transport() { engine::Log::SetStderr(false); }
    NetworkThread network;
    Client client;
};

Transport& TheTransport() {
    static Transport* t = new Transport();
    return *t;
}

// What the stream transport does per read: cut the read buffer into bodies and
// queue one dispatch action per body. Dropping the queued batch (what the main
// thread frees after running it) is included; running the handlers is not.
void BM_Reassembly(benchmark::State& state) {
    const auto reads = MakeReads(static_cast<size_t>(state.range(0)));
    auto tcp = std::make_shared<ClientTcp>(TheTransport().client, TheTransport().network.context());
    size_t messages = 0;
    for (auto _ : state) {
        for (const Bytes& receiveBuffer : reads) {
            tcp->HandleData(receiveBuffer);
        }
        messages += ThreadManager::PendingCount();
        ThreadManager::ClearPending();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReads * kReadSize));
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Reassembly)->Arg(1024)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state) {
    const auto reads = MakeReads(1024);
    Bytes destination(kReadSize);
    for (auto _ : state) {
        for (const Bytes& read : reads) {
            std::memcpy(destination.data(), read.data(), read.size());
            benchmark::DoNotOptimize(destination.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kReads * kReadSize));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// A world-sized tile list, the kind of text the world data carries.
std::string WorldText() {
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < 1'000'000) {
        const int id = std::uniform_int_distribution<int>(0, 40)(rng) < 30
                           ? 0
                           : std::uniform_int_distribution<int>(1, 700)(rng);
        text += "|" + std::to_string(id) + ":" + std::to_string(id == 0 ? 0 : 100);
    }
    return text;
}

const std::string& CompressedWorld() {
    static const std::string packed = Compress::CompressString(WorldText());
    return packed;
}

void BM_DecompressString(benchmark::State& state) {
    const std::string& packed = CompressedWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(Compress::DecompressString(packed));
}
BENCHMARK(BM_DecompressString)->Unit(benchmark::kMicrosecond);

// The same GZip stream, inflated by zlib alone into a ready buffer.
void BM_PlainInflate(benchmark::State& state) {
    const Bytes decoded = Base64::Decode(CompressedWorld());
    int32_t length;
    std::memcpy(&length, decoded.data(), 4);
    Bytes out(static_cast<size_t>(length));
    for (auto _ : state) {
        z_stream s{};
        inflateInit2(&s, 16 + MAX_WBITS);
        s.next_in = const_cast<Bytef*>(decoded.data() + 4);
        s.avail_in = static_cast<uInt>(decoded.size() - 4);
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        inflate(&s, Z_FINISH);
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    if (t.contains("BM_Reassembly/1024") && t.contains("BM_Memcpy")) {
        const double ratio = t["BM_Memcpy"] / t["BM_Reassembly/1024"];
        std::cout << "reassembly of 1 KiB frames runs at " << ratio << " of memcpy's rate (target >= 0.5)\n";
    }
    if (t.contains("BM_DecompressString") && t.contains("BM_PlainInflate")) {
        const double ratio = t["BM_DecompressString"] / t["BM_PlainInflate"];
        std::cout << "DecompressString takes " << ratio << "x the time of plain inflate (target <= 1.3)\n";
    }
    benchmark::Shutdown();
    return 0;
}
