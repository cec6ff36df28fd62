#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "net/BodyPool.h"
#include "protocol/Packet.h"

namespace tessera {

// No message of the game comes near this; waiting for a longer frame would let
// a peer make the client buffer up to 2 GiB.
inline constexpr int32_t kMaxFrameLength = 64 * 1024 * 1024;

// Throws std::length_error, which disconnects, for a length above the limit.
inline void CheckFrameLength(int32_t length) {
    if (length > kMaxFrameLength) {
        throw std::length_error("Frame length " + std::to_string(length) + " exceeds the limit of " +
                                std::to_string(kMaxFrameLength) + " bytes");
    }
}

// Cuts the bytes of one stream read into message bodies, as if the read were
// appended to `receivedData` and frames were taken off the front until fewer
// than 4 bytes or an incomplete frame remain:
// - a length of 0 or less discards everything buffered, the rest of the read too;
// - an incomplete frame of length 1 is discarded with everything buffered; any
//   other incomplete frame, or 1 to 3 bytes of a length prefix, stays in
//   `receivedData` for the next read;
// - a length above kMaxFrameLength throws (see CheckFrameLength).
// `emit` receives each complete body in stream order. Only a frame that
// straddles reads passes through `receivedData`; the others are copied once,
// straight out of the read, into a buffer from BodyPool.
template <typename Emit>
void CutFrames(Packet& receivedData, std::span<const uint8_t> data, Emit&& emit) {
    size_t pos = 0;
    if (receivedData.UnreadLength() > 0) {
        const int32_t have = receivedData.UnreadLength();
        if (have < 4) {
            const size_t take = std::min(static_cast<size_t>(4 - have), data.size());
            receivedData.SetBytes(data.first(take));
            pos = take;
            if (receivedData.UnreadLength() < 4) return;
        }
        const int32_t length = receivedData.ReadInt();
        if (length <= 0) {
            receivedData.Reset(true);
            return;
        }
        CheckFrameLength(length);
        const size_t missing = static_cast<size_t>(length) - static_cast<size_t>(receivedData.UnreadLength());
        const size_t take = std::min(missing, data.size() - pos);
        receivedData.SetBytes(data.subspan(pos, take));
        pos += take;
        if (receivedData.UnreadLength() < length) {
            if (length == 1) {
                receivedData.Reset(true);
            } else {
                receivedData.Reset(false);
            }
            return;
        }
        emit(receivedData.ReadBytes(length));
        receivedData.Reset(true);
    }
    while (data.size() - pos >= 4) {
        int32_t length;
        std::memcpy(&length, data.data() + pos, 4);
        if (length <= 0) {
            receivedData.Reset(true);
            return;
        }
        CheckFrameLength(length);
        if (static_cast<size_t>(length) > data.size() - pos - 4) {
            if (length == 1) {
                receivedData.Reset(true);
                return;
            }
            break;
        }
        const uint8_t* body = data.data() + pos + 4;
        emit(BodyPool::Copy({body, static_cast<size_t>(length)}));
        pos += 4 + static_cast<size_t>(length);
    }
    receivedData.Reset(true);
    if (pos < data.size()) receivedData.SetBytes(data.subspan(pos));
}

// The body of one server datagram: int L, then L bytes; anything after the body
// is ignored. Throws PacketError when L does not fit.
inline std::vector<uint8_t> DatagramBody(std::vector<uint8_t>&& datagram) {
    Packet packet(std::move(datagram));
    const int32_t length = packet.ReadInt();
    return packet.ReadBytes(length);
}

}  // namespace tessera
