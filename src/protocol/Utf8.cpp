#include "protocol/Utf8.h"

#include <cstring>

namespace tessera::Utf8 {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 when it is ill-formed;
// `bad` receives how many bytes form the maximal ill-formed subpart.
size_t SequenceLength(std::span<const uint8_t> b, size_t i, size_t& bad) {
    const uint8_t lead = b[i];
    bad = 1;
    if (lead < 0x80) return 1;
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= b.size()) return 0;
        const uint8_t c = b[i + k];
        const uint8_t min = k == 1 ? lo : 0x80;
        const uint8_t max = k == 1 ? hi : 0xBF;
        if (c < min || c > max) return 0;
        bad = k + 1;
    }
    return need + 1;
}

// Walks the bytes, calling valid(from, to) for each run of well-formed text and
// invalid() for each ill-formed subpart; stops early when a callback says so.
template <typename Valid, typename Invalid>
void Walk(std::span<const uint8_t> bytes, Valid&& valid, Invalid&& invalid) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII, eight bytes at a time.
        size_t run = i;
        while (run + 8 <= bytes.size()) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + run, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            run += 8;
        }
        while (run < bytes.size() && bytes[run] < 0x80)
            ++run;
        if (run > i) {
            valid(i, run);
            i = run;
            continue;
        }
        size_t bad = 1;
        const size_t len = SequenceLength(bytes, i, bad);
        if (len == 0) {
            if (!invalid()) return;
            i += bad;
        } else {
            valid(i, i + len);
            i += len;
        }
    }
}

}  // namespace

bool IsValid(std::span<const uint8_t> bytes) {
    bool ok = true;
    Walk(
        bytes, [](size_t, size_t) {}, [&] { return ok = false; });
    return ok;
}

std::string Decode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    Walk(
        bytes,
        [&](size_t from, size_t to) {
            out.append(reinterpret_cast<const char*>(bytes.data() + from), to - from);
        },
        [&] {
            out.append(kReplacement);
            return true;
        });
    return out;
}

}  // namespace tessera::Utf8
