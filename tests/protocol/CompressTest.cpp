/*
 * Pins down the Base64 codec, the compressed text format (Base64 over a four-byte byte count and a
 * GZip stream) and the raw DEFLATE format for byte arrays. One side of a format check often comes
 * from zlib itself, so an error made alike in compressing and decompressing still shows up.
 * Streams from zlib are wrapped with a freely chosen count, which lets a test claim too much, too
 * little or nonsense and watch how decompression reacts. The tests share no state and can run in
 * any order.
 */
#include "protocol/Compress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "protocol/Base64.h"
#include "protocol/CompressError.h"

namespace tessera {
namespace {

using Bytes = std::vector<uint8_t>;

// Inflates a GZip stream with zlib directly, independent of Compress.
Bytes GunzipReference(const Bytes& gz) {
    z_stream s{};
    // Adding 16 to the window bits makes zlib expect a GZip header and trailer, so a bare DEFLATE
    // or zlib stream fails here.
    EXPECT_EQ(inflateInit2(&s, 16 + MAX_WBITS), Z_OK);
    // The output is capped at 1 MiB. A stream that inflates to more would not reach Z_STREAM_END
    // and would fail the check below.
    Bytes out(1 << 20);
    s.next_in = const_cast<Bytef*>(gz.data());
    s.avail_in = static_cast<uInt>(gz.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    inflateEnd(&s);
    return out;
}

// Makes a GZip stream with zlib alone. The buffer has deflateBound bytes, which is enough for one
// Z_FINISH call to complete the stream; the result is then cut to the bytes really written.
Bytes GzipReference(const std::string& text) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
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

// Puts the length in front of the stream exactly as given, without comparing the two, so tests can
// make them disagree. The memcpy uses the host's byte order, which gives the little-endian prefix
// on a little-endian machine.
std::string Frame(int32_t length, const Bytes& stream) {
    Bytes b(4);
    std::memcpy(b.data(), &length, 4);
    b.insert(b.end(), stream.begin(), stream.end());
    return Base64::Encode(b);
}

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
    struct Case {
        std::string plain;
        std::string encoded;
    };
    // The plain lengths cover each remainder modulo three: one byte left over gives two padding
    // signs, two give one, none gives none. FF FE splits into the six-bit groups 63, 63 and 56,
    // hence "//4=".
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xFF\xFE", "//4="},
    };
    for (const auto& c : cases) {
        const Bytes plain(c.plain.begin(), c.plain.end());
        EXPECT_EQ(Base64::Encode(plain), c.encoded);
        EXPECT_EQ(Base64::Decode(c.encoded), plain) << c.encoded;
    }
}

TEST(Base64, RejectsMalformedText) {
    // Covers missing, partial and excess padding, a foreign character, text after padding, blanks
    // and line breaks. "Zm9v!A==" and "Zm 9" have a length divisible by four, so a length check
    // alone would let them pass.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zm9v!A==", "Zg==Zg==", "Zm 9", "====", "Zg\n=="}) {
        EXPECT_THROW(Base64::Decode(bad), CompressError) << bad;
    }
}

TEST(CompressString, EmptyTextIsZeroLengthThenAnEmptyGzipStream) {
    const std::string packed = Compress::CompressString("");
    const Bytes raw = Base64::Decode(packed);
    // Must be an ASSERT: the lines below index and slice the bytes and would run past the end of a
    // shorter result.
    ASSERT_GE(raw.size(), 4u + 18u);  // a GZip member is at least header + trailer
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(raw[4], 0x1F);
    EXPECT_EQ(raw[5], 0x8B);
    EXPECT_TRUE(GunzipReference(Bytes(raw.begin() + 4, raw.end())).empty());
    EXPECT_EQ(Compress::DecompressString(packed), "");
}

TEST(CompressString, PrefixCountsUtf8BytesAndStreamIsPlainGzip) {
    // Nine characters in 16 bytes: 2 for "Gr", 2 + 2 for the next two letters, 3 for the euro
    // sign, 4 for the emoji and 3 for "e" and the spaces. The literal is split because "\x9Fe"
    // would be read as one hex escape.
    const std::string text =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    const Bytes raw = Base64::Decode(Compress::CompressString(text));
    int32_t length;
    std::memcpy(&length, raw.data(), 4);
    EXPECT_EQ(length, static_cast<int32_t>(text.size()));
    const Bytes inflated = GunzipReference(Bytes(raw.begin() + 4, raw.end()));
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), text);
}

TEST(CompressString, RoundTrips) {
    // 7919 and 1000 share no factor, so every 1000 rounds run through 0 to 999 once in scattered
    // order. The text comes to 34,450 bytes, a little more than DEFLATE's 32 KiB window.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += std::to_string(i * 7919 % 1000) + ",\xC3\xA9;";
    for (const std::string& text : {std::string("a"), std::string("hello world"), big}) {
        EXPECT_EQ(Compress::DecompressString(Compress::CompressString(text)), text);
    }
}

TEST(DecompressString, ReadsStreamsFromAnotherProducer) {
    const std::string text = "[{\"x\":1},{\"x\":2}]";
    EXPECT_EQ(Compress::DecompressString(Frame(static_cast<int32_t>(text.size()), GzipReference(text))),
              text);
}

TEST(DecompressString, ShortStreamLeavesNulsAtTheEnd) {
    const std::string out = Compress::DecompressString(Frame(5, GzipReference("abc")));
    // The explicit count of 5 keeps the two NULs; without it the string would end after "abc".
    EXPECT_EQ(out, std::string("abc\0\0", 5));
}

TEST(DecompressString, PadsAShortStreamOnlyUpToTheShortfallLimit) {
    // Bytes behind the GZip member are not inflated; they only let the prefix
    // claim more than three bytes could inflate to.
    Bytes stream = GzipReference("abc");
    stream.resize(stream.size() + 1000, 0x00);
    // Three real bytes plus the permitted shortfall is the largest length accepted here; one more
    // must throw, as the last line checks.
    const auto padded = static_cast<int32_t>(3 + Compress::kMaxShortfall);
    const std::string out = Compress::DecompressString(Frame(padded, stream));
    ASSERT_EQ(out.size(), static_cast<size_t>(padded));
    EXPECT_EQ(out.substr(0, 3), "abc");
    EXPECT_EQ(out.find_first_not_of('\0', 3), std::string::npos);
    EXPECT_THROW(Compress::DecompressString(Frame(padded + 1, stream)), CompressError);
}

TEST(DecompressString, InvalidUtf8BecomesReplacementCharacters) {
    // The prefix counts the four bytes before replacement, while the result has six because FF
    // turns into three bytes. Applying the length after the replacement would cut the text short.
    EXPECT_EQ(Compress::DecompressString(Frame(4, GzipReference("a\xFF"
                                                                "bc"))),
              "a\xEF\xBF\xBD"
              "bc");
}

TEST(DecompressString, StopsAtThePrefixLength) {
    EXPECT_EQ(Compress::DecompressString(Frame(2, GzipReference("abcdef"))), "ab");
}

TEST(DecompressString, RefusesBadInput) {
    const Bytes gz = GzipReference("some text here");
    Bytes corrupt = gz;
    corrupt[0] = 0x00;  // GZip magic gone
    // Twelve bytes are the ten-byte GZip header and the first two bytes of DEFLATE data, so the
    // header is valid and the failure comes from the missing rest.
    const Bytes truncated(gz.begin(), gz.begin() + 12);
    struct Case {
        const char* name;
        std::string input;
    };
    // The text has 14 bytes, so the cases with length 14 are wrong in their stream alone. The last
    // case claims one byte more than the stream's size times the ratio, the smallest length beyond
    // that limit.
    const Case cases[] = {
        {"not Base64", "not base64!"},
        {"fewer than four bytes", Base64::Encode(Bytes{1, 0})},
        {"negative length", Frame(-1, gz)},
        {"not GZip", Frame(14, corrupt)},
        {"truncated GZip", Frame(14, truncated)},
        {"length no stream could inflate to", Frame(0x7FFFFFFF, gz)},
        {"length just beyond the ratio",
         Frame(static_cast<int32_t>(gz.size() * Compress::kMaxInflateRatio + 1), gz)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Compress::DecompressString(c.input), CompressError) << c.name;
}

TEST(CompressBytes, IsRawDeflateThatRoundTrips) {
    Bytes data(100000);
    // The product repeats every 256 bytes and the shifted term changes every 128, for example
    // data[128] is 128 ^ 1 = 129. The data is regular enough to shrink, yet not one constant run.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>((i * 31) ^ (i >> 7));
    const Bytes packed = Compress::CompressBytes(data);
    EXPECT_LT(packed.size(), data.size());
    EXPECT_NE(packed[0], 0x1F) << "no GZip header";

    z_stream s{};
    // Negative window bits select raw DEFLATE with no header or checksum. A GZip or zlib wrapper
    // around the data would make the inflate call fail.
    ASSERT_EQ(inflateInit2(&s, -MAX_WBITS), Z_OK);
    Bytes out(data.size());
    s.next_in = const_cast<Bytef*>(packed.data());
    s.avail_in = static_cast<uInt>(packed.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    // The output buffer has exactly the size of the input data, so a stream holding more could not
    // reach Z_STREAM_END.
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    inflateEnd(&s);
    EXPECT_EQ(out, data);

    EXPECT_EQ(Compress::DecompressBytes(packed), data);
    // Empty input is valid too: what it compresses to must decompress to no bytes, not throw.
    EXPECT_EQ(Compress::DecompressBytes(Compress::CompressBytes(Bytes{})), Bytes{});
}

TEST(DecompressBytes, RefusesInvalidDeflate) {
    const Bytes packed = Compress::CompressBytes(Bytes(1000, 'a'));
    // The low three bits of FF mark a final block of the reserved type 3, which no decoder may
    // accept.
    EXPECT_THROW(Compress::DecompressBytes(Bytes{0xFF, 0xFF, 0xFF}), CompressError);
    // Half a stream has no end marker. It must be refused, not returned as the part that could be
    // inflated.
    EXPECT_THROW(Compress::DecompressBytes(Bytes(packed.begin(), packed.begin() + packed.size() / 2)),
                 CompressError);
}

}  // namespace
}  // namespace tessera
