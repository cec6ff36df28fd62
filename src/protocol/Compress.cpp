/*
 * Converts text to and from Base64 of a length-prefixed GZip stream, and byte arrays to and from
 * bare DEFLATE. Both compressing calls share DeflateAll, which finishes in a single zlib call
 * because the output size can be bounded beforehand. Both decompressing calls loop over inflate
 * into a growing buffer, and the text path also checks the claimed length before and after
 * inflating. Each call creates its own ZStream, so calls share no state.
 */
#include "protocol/Compress.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "protocol/Base64.h"
#include "protocol/CompressError.h"
#include "protocol/Utf8.h"

namespace tessera {

namespace {

// Adding 16 tells zlib to use a GZip header and trailer; a negative value means neither, so raw
// streams carry no checksum. Each compressing call must use the same window setting as its
// counterpart.
constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr int kRawWindow = -MAX_WBITS;
constexpr size_t kChunk = 64 * 1024;

// Owns one zlib stream so that every path, the throwing ones included, ends it.
class ZStream {
public:
    enum class Mode { Deflate, Inflate };

    // The zeroed struct gives zlib null allocator fields, which select its default allocators, and
    // the empty input that inflateInit2 expects. If this throws, the destructor does not run.
    // Inflate mode ignores the level.
    ZStream(Mode mode, int level, int windowBits) : mode_(mode) {
        std::memset(&s_, 0, sizeof s_);
        const int rc = mode == Mode::Deflate
                           ? deflateInit2(&s_, level, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY)
                           : inflateInit2(&s_, windowBits);
        if (rc != Z_OK) throw CompressError("Could not start zlib stream.");
    }
    ~ZStream() {
        if (mode_ == Mode::Deflate) {
            deflateEnd(&s_);
        } else {
            inflateEnd(&s_);
        }
    }
    // The destructor frees zlib's internal state, so a copy would free it twice.
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;

    z_stream* operator->() { return &s_; }
    z_stream* get() { return &s_; }

private:
    Mode mode_;
    z_stream s_;
};

// Stores only the pointer, so the data must outlive the inflate or deflate calls. The const_cast
// is needed for zlib's non-const field; zlib does not write through it.
void SetInput(ZStream& z, std::span<const uint8_t> data) {
    // zlib counts input in uInt; callers never hand it 4 GiB at once.
    if (data.size() > std::numeric_limits<uInt>::max()) throw CompressError("Input is too large.");
    z->next_in = const_cast<Bytef*>(data.data());
    z->avail_in = static_cast<uInt>(data.size());
}

// Leaves reserveFront zero bytes ahead of the stream for the caller to fill, which saves moving
// the stream afterwards. deflateBound needs an initialised stream, because the bound depends on
// its settings.
std::vector<uint8_t> DeflateAll(std::span<const uint8_t> data, int level, int windowBits,
                                size_t reserveFront) {
    ZStream z(ZStream::Mode::Deflate, level, windowBits);
    SetInput(z, data);
    std::vector<uint8_t> out(reserveFront + deflateBound(z.get(), static_cast<uLong>(data.size())));
    z->next_out = out.data() + reserveFront;
    z->avail_out = static_cast<uInt>(out.size() - reserveFront);
    const int rc = deflate(z.get(), Z_FINISH);
    // Z_OK would mean that output is still pending, so only Z_STREAM_END marks a complete stream.
    if (rc != Z_STREAM_END) throw CompressError("Could not compress data.");
    // total_out leaves out the reserved bytes: 4 reserved and 30 written give a size of 34.
    out.resize(reserveFront + z->total_out);
    return out;
}

// zlib sets msg for malformed data but leaves it null when the input merely runs out.
[[noreturn]] void ThrowInflateError(ZStream& z) {
    throw CompressError(std::string("Invalid compressed data: ") +
                        (z->msg != nullptr ? z->msg : "stream is truncated"));
}

}  // namespace

std::string Compress::CompressString(std::string_view text) {
    // The prefix is an int32, so a text over 2147483647 bytes could not state its length.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw CompressError("Text is too long to compress.");
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::vector<uint8_t> framed = DeflateAll({bytes, text.size()}, Z_DEFAULT_COMPRESSION, kGzipWindow, 4);
    const auto length = static_cast<int32_t>(text.size());
    std::memcpy(framed.data(), &length, sizeof length);
    return Base64::Encode(framed);
}

std::string Compress::DecompressString(std::string_view compressedText) {
    const std::vector<uint8_t> decoded = Base64::Decode(compressedText);
    // Also keeps the subtraction below from wrapping. With exactly 4 bytes the stream is empty, so
    // only a prefix of 0 passes the ratio check, and the result is an empty text.
    if (decoded.size() < 4) throw CompressError("Compressed text is shorter than its length prefix.");
    int32_t length;
    std::memcpy(&length, decoded.data(), sizeof length);
    if (length < 0) throw CompressError("Compressed text has a negative length.");
    const uint64_t streamSize = decoded.size() - 4;
    // Multiplied in 64 bits and checked before any output is allocated: a 100-byte stream may
    // claim at most 103200 bytes.
    if (static_cast<uint64_t>(length) > streamSize * kMaxInflateRatio) {
        throw CompressError("Compressed text claims " + std::to_string(length) + " bytes, more than its " +
                            std::to_string(streamSize) + "-byte stream can inflate to.");
    }

    // The prefix is the sender's word, so it only caps the output: the buffer
    // grows with what the stream really yields, and a short stream is padded
    // only by a little, so neither a false length nor empty blocks behind it
    // make the client allocate what the sender never sent.
    const size_t limit = static_cast<size_t>(length);
    std::string out;
    out.resize(std::min(limit, kChunk));
    ZStream z(ZStream::Mode::Inflate, 0, kGzipWindow);
    SetInput(z, {decoded.data() + 4, decoded.size() - 4});
    size_t produced = 0;
    for (;;) {
        // For a limit of 200000 the buffer grows from 65536 to 131072 to 200000. At the limit the
        // loop stops even if the stream goes on, so surplus output is dropped without an error.
        if (produced == out.size()) {
            if (produced == limit) break;
            // Doubling keeps the copies linear in the output.
            out.resize(std::min(limit, std::max(out.size() * 2, kChunk)));
        }
        // Set anew each round, because resize may have moved the storage.
        z->next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z->avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, kChunk));
        const uInt offered = z->avail_out;
        const int rc = inflate(z.get(), Z_NO_FLUSH);
        produced += offered - z->avail_out;
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR with output space left means the input ran out mid-stream.
        if (rc != Z_OK) ThrowInflateError(z);
    }
    // Cannot wrap, since out never grows past limit. With 5000 bytes produced, a claim of 70000 is
    // padded (65000 short), while 80000 is refused (75000 short).
    if (limit - produced > kMaxShortfall) {
        throw CompressError("Compressed text claims " + std::to_string(length) + " bytes; its stream holds " +
                            std::to_string(produced) + ".");
    }
    // A stream shorter than its prefix leaves NULs in the tail.
    out.resize(limit, '\0');
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(out.data()), out.size());
    if (Utf8::IsValid(bytes)) return out;
    return Utf8::Decode(bytes);
}

// Writes no length, so the reader must run to the end of the stream. Empty input still yields a
// valid stream.
std::vector<uint8_t> Compress::CompressBytes(std::span<const uint8_t> data) {
    return DeflateAll(data, Z_BEST_COMPRESSION, kRawWindow, 0);
}

// With no length to go by, the buffer grows one chunk per round until zlib reports the end. Empty
// or cut-off input throws, because inflate then returns Z_BUF_ERROR.
std::vector<uint8_t> Compress::DecompressBytes(std::span<const uint8_t> data) {
    ZStream z(ZStream::Mode::Inflate, 0, kRawWindow);
    SetInput(z, data);
    std::vector<uint8_t> out;
    for (;;) {
        const size_t used = out.size();
        out.resize(used + kChunk);
        z->next_out = out.data() + used;
        z->avail_out = static_cast<uInt>(kChunk);
        const int rc = inflate(z.get(), Z_NO_FLUSH);
        // Trims the unused part of the chunk so that the next round continues right behind the
        // last byte written.
        out.resize(used + (kChunk - z->avail_out));
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) ThrowInflateError(z);
    }
    return out;
}

}  // namespace tessera
