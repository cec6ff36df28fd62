#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/Packet.h"

namespace tessera {

// Cuts the bytes of one stream read into message bodies. `receivedData` is the
// accumulator that carries an incomplete frame (or the first 1 to 3 bytes of a
// length prefix) over to the next read; `emit` receives each complete body, in
// stream order. A length of 0 or less discards everything buffered. Only the
// unread bytes are kept between reads, so the accumulator never holds more
// than one incomplete frame.
template <typename Emit>
void HandleData(Packet& receivedData, std::vector<uint8_t>&& data, Emit&& emit) {
    receivedData.SetBytes(std::move(data));
    while (receivedData.UnreadLength() >= 4) {
        const int32_t length = receivedData.ReadInt();
        if (length <= 0) {
            receivedData.Reset(true);
            return;
        }
        if (length > receivedData.UnreadLength()) {
            // A body is never shorter than its 4-byte identifier.
            if (length == 1) {
                receivedData.Reset(true);
                return;
            }
            receivedData.Reset(false);
            break;
        }
        emit(receivedData.ReadBytes(length));
    }
    if (receivedData.UnreadLength() <= 0) {
        receivedData.Reset(true);
    } else if (receivedData.ReadPos() > 0) {
        std::vector<uint8_t> rest = receivedData.ReadBytes(receivedData.UnreadLength());
        receivedData.Reset(true);
        receivedData.SetBytes(std::move(rest));
    }
}

// The body of one server datagram: int L, then L bytes; anything after the body
// is ignored. Throws PacketError when L does not fit.
inline std::vector<uint8_t> DatagramBody(std::vector<uint8_t>&& datagram) {
    Packet packet(std::move(datagram));
    const int32_t length = packet.ReadInt();
    return packet.ReadBytes(length);
}

}  // namespace tessera
