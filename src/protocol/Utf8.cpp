#include "protocol/Utf8.h"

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

}  // namespace

std::string Decode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t bad = 1;
        const size_t len = SequenceLength(bytes, i, bad);
        if (len == 0) {
            out.append(kReplacement);
            i += bad;
        } else {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), len);
            i += len;
        }
    }
    return out;
}

}  // namespace tessera::Utf8
