/*
 * Checks how CutFrames turns stream reads of any size into message bodies, and how DatagramBody
 * takes one body out of one datagram. A frame is a four-byte length followed by that many body
 * bytes. Successive CutFrames calls must share one accumulator, since it carries the incomplete
 * tail of one read to the next. The stream tests compare the bodies emitted after each read, then
 * check how much stays buffered and where the length limit lies.
 */
#include "net/StreamReassembly.h"

#include <gtest/gtest.h>

#include "NetTestUtil.h"

namespace tessera {
namespace {

using test::Bytes;
using test::Concat;
using test::Int;

// Feeds each read in turn and returns the bodies emitted after each one.
std::vector<std::vector<Bytes>> Feed(const std::vector<Bytes>& reads) {
    // Lives across all the reads, so a frame begun in one can be completed by a later one.
    Packet accumulator;
    std::vector<std::vector<Bytes>> out;
    for (const Bytes& read : reads) {
        std::vector<Bytes> emitted;
        // CutFrames gets a temporary copy, which leaves the caller's reads untouched.
        CutFrames(accumulator, Bytes(read), [&](Bytes&& body) { emitted.push_back(std::move(body)); });
        out.push_back(std::move(emitted));
    }
    return out;
}

// The length prefix does not count itself: kA is 4 + 4 = 8 bytes and its frame 12, kB is 4 + 5 = 9
// bytes and its frame 13. The slice positions in the tests below rely on these sizes.
const Bytes kA = Concat({Int(11), Int(100)});         // id 11, one int field
const Bytes kB = Concat({Int(12), {1, 2, 3, 4, 5}});  // id 12, five bytes
const Bytes kFrameA = Concat({Int(8), kA});
const Bytes kFrameB = Concat({Int(9), kB});

Bytes Slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(StreamReassembly, CutsReadsIntoBodies) {
    const Bytes both = Concat({kFrameA, kFrameB});
    struct Case {
        const char* name;
        std::vector<Bytes> reads;
        std::vector<std::vector<Bytes>> expected;
    };
    // Each expected entry belongs to the read at the same index, and an empty one means that read
    // emitted nothing. A cut at 15, for example, leaves the 12 bytes of the first frame and 3 of
    // the next frame's prefix.
    const Case cases[] = {
        {"two frames in one read", {both}, {{kA, kB}}},
        {"split in the body", {Slice(kFrameA, 0, 6), Slice(kFrameA, 6, 12)}, {{}, {kA}}},
        {"split in the length prefix", {Slice(kFrameA, 0, 2), Slice(kFrameA, 2, 12)}, {{}, {kA}}},
        {"prefix tail after a whole frame", {Slice(both, 0, 15), Slice(both, 15, both.size())}, {{kA}, {kB}}},
        {"one byte at a time", {}, {}},
        {"zero length drops everything buffered", {Concat({Int(0), kFrameA})}, {{}}},
        {"negative length drops everything buffered", {Concat({Int(-5), kFrameA})}, {{}}},
        {"frames after a dropped read still arrive", {Concat({Int(-1), {9, 9}}), kFrameB}, {{}, {kB}}},
        {"frames before a bad length are kept", {Concat({kFrameA, Int(0), kFrameB})}, {{kA}}},
        {"length one with no body empties the accumulator", {Int(1), kFrameA}, {{}, {kA}}},
        {"partial frame then more frames",
         {Slice(both, 0, 10), Slice(both, 10, both.size())},
         {{}, {kA, kB}}},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> reads = c.reads;
        std::vector<std::vector<Bytes>> expected = c.expected;
        // Empty reads mark the byte-by-byte case, built here: 25 reads of one byte, with the first
        // body due at index 11 and the second at index 24.
        if (reads.empty()) {
            for (uint8_t b : both)
                reads.push_back({b});
            expected.assign(both.size(), {});
            expected[kFrameA.size() - 1] = {kA};
            expected.back() = {kB};
        }
        EXPECT_EQ(Feed(reads), expected) << c.name;
    }
}

TEST(StreamReassembly, AccumulatorKeepsOnlyTheIncompleteTail) {
    Packet accumulator;
    size_t emitted = 0;
    auto count = [&](Bytes&&) { ++emitted; };
    // Each read completes one frame and starts the next: without compaction the
    // accumulator would keep every consumed byte.
    Bytes stream;
    for (int i = 0; i < 200; ++i)
        stream.insert(stream.end(), kFrameB.begin(), kFrameB.end());
    // 200 frames of 13 bytes make 2600 bytes, so the last of the 372 reads holds only 3. At most
    // 12 bytes may stay behind, because a thirteenth would complete a frame.
    for (size_t pos = 0; pos < stream.size(); pos += 7) {
        CutFrames(accumulator, Slice(stream, pos, std::min(stream.size(), pos + 7)), count);
        EXPECT_LT(accumulator.Length(), static_cast<int32_t>(kFrameB.size()));
    }
    EXPECT_EQ(emitted, 200u);
    EXPECT_EQ(accumulator.Length(), 0);
}

TEST(StreamReassembly, RefusesFramesBeyondTheLimitInEitherPath) {
    // The prefix alone is enough to be refused; no body byte has to arrive.
    const Bytes huge = Int(kMaxFrameLength + 1);
    {
        Packet accumulator;
        EXPECT_THROW(CutFrames(accumulator, Concat({kFrameA, huge}), [](Bytes&&) {}), std::length_error);
    }
    {
        // The prefix split across two reads goes through the accumulator.
        Packet accumulator;
        CutFrames(accumulator, Slice(huge, 0, 2), [](Bytes&&) {});
        EXPECT_THROW(CutFrames(accumulator, Slice(huge, 2, 4), [](Bytes&&) {}), std::length_error);
    }
    Packet accumulator;
    size_t emitted = 0;
    CutFrames(accumulator, Int(kMaxFrameLength), [&](Bytes&&) { ++emitted; });  // at the limit: waits
    EXPECT_EQ(emitted, 0u);
    EXPECT_EQ(accumulator.Length(), 4);
}

TEST(DatagramBody, TakesTheBodyAndIgnoresTrailingBytes) {
    EXPECT_EQ(DatagramBody(Concat({Int(8), kA})), kA);
    EXPECT_EQ(DatagramBody(Concat({Int(8), kA, {7, 7, 7}})), kA);
}

// In turn: one byte more than the body has, a negative length, a zero length, and a datagram too
// short to hold the prefix.
TEST(DatagramBody, RefusesLengthsThatDoNotFit) {
    for (const Bytes& bad : {Concat({Int(9), kA}), Concat({Int(-1), kA}), Int(0), Bytes{1, 0, 0}}) {
        EXPECT_THROW(DatagramBody(Bytes(bad)), PacketError);
    }
}

}  // namespace
}  // namespace tessera
