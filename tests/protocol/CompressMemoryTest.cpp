// The memory a compressed text costs must follow the bytes its stream really
// inflates to, not the length its sender wrote in front. The largest single
// allocation made while decompressing is recorded by replacing the global
// allocation functions of this test program.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "protocol/Base64.h"
#include "protocol/Compress.h"
#include "protocol/CompressError.h"

namespace {

std::atomic<bool> g_recording{false};
std::atomic<size_t> g_largest{0};

void* Allocate(size_t size) {
    if (g_recording.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

namespace tessera {
namespace {

using Bytes = std::vector<uint8_t>;

struct Outcome {
    size_t largest = 0;  // the largest single allocation made
    bool refused = false;
};

template <typename Fn>
Outcome Measure(Fn&& fn) {
    Outcome outcome;
    g_largest = 0;
    g_recording = true;
    try {
        fn();
    } catch (const CompressError&) {
        outcome.refused = true;
    }
    g_recording = false;
    outcome.largest = g_largest;
    return outcome;
}

Bytes Gzip(const std::string& text) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&s, text.size()));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// A GZip member whose DEFLATE data is `blocks` empty stored blocks: it is
// long, valid and inflates to nothing.
Bytes EmptyBlocksGzip(size_t blocks) {
    Bytes gz = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};
    for (size_t i = 0; i < blocks; ++i)
        gz.insert(gz.end(), {0x00, 0x00, 0x00, 0xFF, 0xFF});
    gz.insert(gz.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});
    gz.insert(gz.end(), 8, 0x00);  // CRC-32 and size of no bytes are both zero
    return gz;
}

std::string Frame(int32_t length, Bytes stream, size_t trailing = 0) {
    Bytes b(4);
    std::memcpy(b.data(), &length, 4);
    b.insert(b.end(), stream.begin(), stream.end());
    b.insert(b.end(), trailing, 0x00);  // bytes behind the stream are never inflated
    return Base64::Encode(b);
}

TEST(DecompressStringMemory, AFalseLengthIsRefusedWithoutAllocatingIt) {
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"three bytes, then padding that lets the prefix claim 100 MB",
         Frame(100'000'000, Gzip("abc"), 100'000)},
        {"empty stored blocks claiming 100 MB", Frame(100'000'000, EmptyBlocksGzip(20'000))},
        {"empty stored blocks claiming the most the ratio allows",
         Frame(static_cast<int32_t>(20'000 * 5 * Compress::kMaxInflateRatio), EmptyBlocksGzip(20'000))},
    };
    for (const auto& c : cases) {
        const Outcome o = Measure([&] { Compress::DecompressString(c.input); });
        EXPECT_TRUE(o.refused) << c.name;
        // Base64 decoding needs about the input's size; nothing may need more.
        EXPECT_LE(o.largest, c.input.size()) << c.name;
    }
}

TEST(DecompressStringMemory, AnHonestTextCostsAboutItsOwnSize) {
    std::string text;
    while (text.size() < 4'000'000)
        text += "|" + std::to_string(text.size() % 977) + ":100";
    const std::string packed = Compress::CompressString(text);
    std::string out;
    const Outcome o = Measure([&] { out = Compress::DecompressString(packed); });
    EXPECT_FALSE(o.refused);
    EXPECT_EQ(out, text);
    EXPECT_LE(o.largest, 2 * text.size());
}

}  // namespace
}  // namespace tessera
