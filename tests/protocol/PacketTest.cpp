/*
 * Fixes the byte layout that packets write and the way they read it back, fail and reset. Written
 * values go into a buffer, while reads come from a snapshot of it, taken when a packet is built
 * from bytes, given more bytes or turned into an array. Most write tests therefore compare the
 * array, and read tests start from a packet built from bytes. Failed reads are checked for their
 * exact text and for where they leave the read position, because callers can go on using the
 * packet.
 */
#include "protocol/Packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

namespace tessera {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the arguments in order into one packet and returns its bytes. The static type of each
// argument picks the Write overload, so callers spell out types such as int16_t{-2} to get the
// intended width.
Bytes Written(auto&&... values) {
    Packet p;
    (p.Write(values), ...);
    return p.ToArray();
}

// Returns the message of a PacketError, or a marker no expected text equals when nothing is
// thrown. Any other exception type passes through and fails the test.
std::string ErrorText(auto&& fn) {
    try {
        fn();
    } catch (const PacketError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(PacketWire, IdConstructorWritesIdOnly) {
    EXPECT_EQ(Packet(7).ToArray(), (Bytes{7, 0, 0, 0}));
}

TEST(PacketWire, FixedWidthEncodingsAreLittleEndian) {
    struct Case {
        const char* name;
        Bytes actual;
        Bytes expected;
    };
    // Examples: -2 as a short is FFFE and goes out as FE FF; 1.0f is 3F800000 and goes out as 00
    // 00 80 3F. A byte array gets no length in front, and fields follow each other without
    // alignment, so int, bool and short take 4 + 1 + 2 = 7 bytes.
    const Case cases[] = {
        {"byte", Written(uint8_t{0xAB}), {0xAB}},
        {"short", Written(int16_t{-2}), {0xFE, 0xFF}},
        {"int", Written(int32_t{0x01020304}), {4, 3, 2, 1}},
        {"negative int", Written(int32_t{-1}), {0xFF, 0xFF, 0xFF, 0xFF}},
        {"long", Written(int64_t{0x0102030405060708}), {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float", Written(1.0f), {0x00, 0x00, 0x80, 0x3F}},
        {"true", Written(true), {1}},
        {"false", Written(false), {0}},
        {"Vector2", Written(engine::Vector2(1.0f, -2.0f)), {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
        {"Vector3",
         Written(engine::Vector3(0.0f, 1.0f, 2.0f)),
         {0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}},
        {"Quaternion",
         Written(engine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f)),
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}},
        {"byte array", Written(Bytes{9, 8, 7}), {9, 8, 7}},
        {"fields concatenate", Written(int32_t{1}, true, int16_t{2}), {1, 0, 0, 0, 1, 2, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(PacketWire, StringsAreByteCountThenUtf8) {
    EXPECT_EQ(Written("abc"), (Bytes{3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(Written(""), (Bytes{0, 0, 0, 0}));
    // U+00E9 takes two bytes in UTF-8: the prefix counts bytes, not characters.
    EXPECT_EQ(Written("\xC3\xA9"), (Bytes{2, 0, 0, 0, 0xC3, 0xA9}));
    EXPECT_EQ(Written(std::string("x")), (Bytes{1, 0, 0, 0, 'x'}));
}

TEST(PacketWire, AbsentStringIsRefusedAndNothingIsWritten) {
    Packet p;
    const char* absent = nullptr;
    EXPECT_THROW(p.Write(absent), std::invalid_argument);
    // A length of 0 shows that the null check comes before the length prefix is written; a
    // half-written string would shift every field behind it.
    EXPECT_EQ(p.Length(), 0);
}

TEST(PacketWire, WriteLengthAndInsertIntPrefixTheBuffer) {
    Packet p;
    p.Write(5);
    // The prefix counts the bytes held at the time of the call and not itself, hence 4. The int
    // inserted next goes in front of it and leaves that count unchanged, though the packet now has
    // 12 bytes.
    p.WriteLength();
    EXPECT_EQ(p.ToArray(), (Bytes{4, 0, 0, 0, 5, 0, 0, 0}));
    p.InsertInt(9);
    EXPECT_EQ(p.ToArray(), (Bytes{9, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}));
    EXPECT_EQ(p.Length(), 12);
}

TEST(PacketRead, RoundTripsEveryType) {
    Packet out;
    out.Write(uint8_t{200});
    out.Write(int16_t{-12345});
    out.Write(std::numeric_limits<int32_t>::min());
    out.Write(std::numeric_limits<int64_t>::max());
    out.Write(-3.5f);
    out.Write(true);
    out.Write("h\xC3\xA9llo");
    out.Write(engine::Vector2(1.5f, 2.5f));
    out.Write(engine::Vector3(3.0f, 4.0f, 5.0f));
    out.Write(engine::Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
    out.Write(Bytes{1, 2});

    // Nothing in the bytes names a type, so the reads must follow the order of the writes exactly.
    Packet in(out.ToArray());
    EXPECT_EQ(in.ReadByte(), 200);
    EXPECT_EQ(in.ReadShort(), -12345);
    EXPECT_EQ(in.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in.ReadLong(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(in.ReadFloat(), -3.5f);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_EQ(in.ReadString(), "h\xC3\xA9llo");
    EXPECT_EQ(in.ReadVector2(), engine::Vector2(1.5f, 2.5f));
    EXPECT_EQ(in.ReadVector3(), engine::Vector3(3.0f, 4.0f, 5.0f));
    const engine::Quaternion q = in.ReadQuaternion();
    EXPECT_EQ(q.x, 0.1f);
    EXPECT_EQ(q.w, 0.4f);
    // The caller has to know the count, because a byte array is written without its length.
    EXPECT_EQ(in.ReadBytes(2), (Bytes{1, 2}));
    EXPECT_EQ(in.UnreadLength(), 0);
}

TEST(PacketRead, AnyNonZeroByteIsTrue) {
    Packet p(Bytes{2, 0});
    EXPECT_TRUE(p.ReadBool());
    EXPECT_FALSE(p.ReadBool());
}

TEST(PacketRead, PeekDoesNotAdvance) {
    Packet p(Bytes{5, 0, 0, 0, 6});
    EXPECT_EQ(p.ReadInt(false), 5);
    EXPECT_EQ(p.ReadPos(), 0);
    EXPECT_EQ(p.ReadInt(), 5);
    EXPECT_EQ(p.ReadByte(false), 6);
    // One byte is still unread, since the peek before it did not move the position.
    EXPECT_EQ(p.UnreadLength(), 1);
}

TEST(PacketRead, ReadingPastTheEndFailsWithTheTypeText) {
    Packet p(Bytes{5, 0, 0, 0});
    EXPECT_EQ(p.ReadInt(), 5);
    EXPECT_EQ(p.UnreadLength(), 0);
    EXPECT_EQ(ErrorText([&] { p.ReadInt(); }), "Could not read value of type 'int'!");
    EXPECT_EQ(p.ReadPos(), 4);

    // Each reader meets a packet that is one byte too short for it.
    struct Case {
        Bytes data;
        const char* expected;
        std::function<void(Packet&)> read;
    };
    // The vector and quaternion cases lack the last byte of their last component, so the earlier
    // floats can be read and the error names 'float', not the compound type.
    const Case cases[] = {
        {{}, "Could not read value of type 'byte'!", [](Packet& q) { q.ReadByte(); }},
        {{1, 2, 3}, "Could not read value of type 'byte[]'!", [](Packet& q) { q.ReadBytes(4); }},
        {{1}, "Could not read value of type 'short'!", [](Packet& q) { q.ReadShort(); }},
        {{1, 2, 3}, "Could not read value of type 'int'!", [](Packet& q) { q.ReadInt(); }},
        {{1, 2, 3, 4, 5, 6, 7}, "Could not read value of type 'long'!", [](Packet& q) { q.ReadLong(); }},
        {{1, 2, 3}, "Could not read value of type 'float'!", [](Packet& q) { q.ReadFloat(); }},
        {{}, "Could not read value of type 'bool'!", [](Packet& q) { q.ReadBool(); }},
        {Bytes(7), "Could not read value of type 'float'!", [](Packet& q) { q.ReadVector2(); }},
        {Bytes(11), "Could not read value of type 'float'!", [](Packet& q) { q.ReadVector3(); }},
        {Bytes(15), "Could not read value of type 'float'!", [](Packet& q) { q.ReadQuaternion(); }},
    };
    for (const auto& c : cases) {
        Packet target(c.data);
        EXPECT_EQ(ErrorText([&] { c.read(target); }), c.expected) << c.data.size() << " bytes";
        // Position 0 also holds for the compound types: with 7 bytes a Vector2 has one complete
        // float, yet the failure must not leave it consumed.
        EXPECT_EQ(target.ReadPos(), 0) << c.expected;
    }
}

TEST(PacketRead, ReadBytesOfZeroFailsWhenNothingIsLeft) {
    Packet p(Bytes{1});
    EXPECT_EQ(p.ReadByte(), 1);
    EXPECT_EQ(ErrorText([&] { p.ReadBytes(0); }), "Could not read value of type 'byte[]'!");
    // With a byte left, a count of 0 succeeds and consumes nothing; the same call on the used-up
    // packet above throws. A negative count fails even though data remains.
    Packet q(Bytes{1});
    EXPECT_EQ(q.ReadBytes(0), Bytes{});
    EXPECT_EQ(ErrorText([&] { q.ReadBytes(-1); }), "Could not read value of type 'byte[]'!");
}

TEST(PacketRead, EmptyStringConsumesOnlyItsLength) {
    // The packet ends right behind the length. Reading the text through ReadBytes(0) would throw
    // here, so an empty string needs its own path.
    Packet p(Bytes{0, 0, 0, 0});
    EXPECT_EQ(p.ReadString(), "");
    EXPECT_EQ(p.ReadPos(), 4);
}

TEST(PacketRead, StringPeekStillConsumesTheLength) {
    Packet p(Written("ab"));
    EXPECT_EQ(p.ReadString(false), "ab");
    // Only the text is left unread. A second ReadString would take "ab" for the start of a length,
    // so a caller who wants to read the string again must first go back four bytes.
    EXPECT_EQ(p.ReadPos(), 4);
}

TEST(PacketRead, StringFailuresCarryTheCauseAfterTheStringText) {
    const std::string prefix = "Could not read value of type 'string'!";
    {
        // Two bytes can't hold the length, so the message of the failed int read follows the
        // string text and the position stays at 0.
        Packet p(Bytes{1, 0});
        EXPECT_EQ(ErrorText([&] { p.ReadString(); }), prefix + "Could not read value of type 'int'!");
        EXPECT_EQ(p.ReadPos(), 0);
    }
    {
        // The length reads as -1. The wording of the cause is left open; the test asks only that
        // something follows the prefix.
        Packet p(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a'});
        const std::string text = ErrorText([&] { p.ReadString(); });
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        EXPECT_GT(text.size(), prefix.size());
    }
    {
        // The length promises five bytes but two are there. Unlike a failed vector read, this one
        // does not go back to where it began.
        Packet p(Bytes{5, 0, 0, 0, 'a', 'b'});
        const std::string text = ErrorText([&] { p.ReadString(); });
        EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
        EXPECT_GT(text.size(), prefix.size());
        EXPECT_EQ(p.ReadPos(), 4) << "the length was consumed before the text failed";
    }
}

TEST(PacketRead, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        Bytes text;
        std::string expected;
    };
    const std::string r = "\xEF\xBF\xBD";
    // A truncated but well-begun sequence becomes one replacement character, while bytes that
    // can't begin or continue a valid sequence are replaced one by one. So E2 82 gives one and ED
    // A0 80 gives three.
    const Case cases[] = {
        {{'a', 0xFF, 'b'}, "a" + r + "b"},
        {{0xC3}, r},                                     // truncated two-byte sequence
        {{0xE2, 0x82}, r},                               // truncated three-byte sequence is one subpart
        {{0xE2, 0x82, 0xAC}, "\xE2\x82\xAC"},            // valid euro sign
        {{0xED, 0xA0, 0x80}, r + r + r},                 // encoded surrogate
        {{0xC0, 0xAF}, r + r},                           // overlong
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},  // valid four-byte
        {{0xF4, 0x90, 0x80, 0x80}, r + r + r + r},       // beyond U+10FFFF
    };
    for (const auto& c : cases) {
        Packet out;
        // A byte array is written without a length, so the count written by hand gives the layout
        // of a string while allowing invalid UTF-8.
        out.Write(static_cast<int32_t>(c.text.size()));
        out.Write(c.text);
        Packet in(out.ToArray());
        EXPECT_EQ(in.ReadString(), c.expected);
        // The length counts bytes as sent, not as decoded: 'a' FF 'b' is three bytes on the wire
        // and five in the result.
        EXPECT_EQ(in.UnreadLength(), 0);
    }
}

TEST(PacketBuffer, ResetFalseUnreadsTheLastInt) {
    Packet p(Bytes{3, 0, 0, 0, 9});
    EXPECT_EQ(p.ReadInt(), 3);
    // With false the data stays and the position returns to the front of the int just read; with
    // true the buffer and the position are both cleared.
    p.Reset(false);
    EXPECT_EQ(p.ReadInt(), 3);
    p.Reset(true);
    EXPECT_EQ(p.Length(), 0);
    EXPECT_EQ(p.ReadPos(), 0);
    EXPECT_THROW(p.ReadByte(), PacketError);
}

TEST(PacketBuffer, SetBytesAppendsBehindUnreadBytes) {
    Packet p(Bytes{1, 0});
    // The int arrives in two halves, 1, 0 and then 0, 0. Bytes added this way can be read at once,
    // unlike those added with Write.
    p.SetBytes(Bytes{0, 0});
    EXPECT_EQ(p.ReadInt(), 1);

    Packet q(Bytes{7, 0, 0, 0, 2});
    EXPECT_EQ(q.ReadInt(), 7);
    // The leftover 2 and the three new bytes form the next int. The position stays at 4, so bytes
    // already read are kept in front and not dropped.
    q.SetBytes(Bytes{0, 0, 0});
    EXPECT_EQ(q.ReadPos(), 4);
    EXPECT_EQ(q.ReadInt(), 2);
}

TEST(PacketBuffer, WritesAfterTheSnapshotStayInvisibleToReaders) {
    Packet p(Bytes{1, 0, 0, 0});
    p.Write(2);
    EXPECT_EQ(p.ReadInt(), 1);
    // The bound check passes (buffer holds 8 bytes) but the snapshot ends here.
    EXPECT_THROW(p.ReadInt(), PacketError);
    // Called for its effect, not its result: it renews the snapshot. The failed read left the
    // position at 4, so the next read finds the 2.
    p.ToArray();
    EXPECT_EQ(p.ReadInt(), 2);
}

TEST(PacketBuffer, WrittenPacketHasNothingToReadBeforeASnapshot) {
    // The constructor writes 3 into the buffer without taking a snapshot, so the four bytes exist
    // but can't be read yet.
    Packet p(3);
    EXPECT_THROW(p.ReadInt(), PacketError);
    p.ToArray();
    EXPECT_EQ(p.ReadInt(), 3);
}

TEST(PacketBuffer, DisposeTwiceIsHarmless) {
    Packet p(Bytes{1, 2, 3, 4});
    p.ReadInt();
    p.Dispose();
    EXPECT_TRUE(p.IsDisposed());
    EXPECT_EQ(p.Length(), 0);
    EXPECT_EQ(p.ReadPos(), 0);
    p.Dispose();
    EXPECT_TRUE(p.IsDisposed());
    // Reading a disposed packet reports the usual read error, as on an empty packet.
    EXPECT_THROW(p.ReadByte(), PacketError);
}

}  // namespace
}  // namespace tessera
