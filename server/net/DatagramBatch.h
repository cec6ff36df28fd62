#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <asio/ip/udp.hpp>

namespace tessera::server {

// One datagram to send: a payload (usually shared by many recipients) and
// where it goes.
struct OutgoingDatagram {
    const uint8_t* data = nullptr;
    size_t size = 0;
    const asio::ip::udp::endpoint* to = nullptr;
};

enum class SendMode {
    // sendmmsg, and consecutive datagrams of one size to one address leave as
    // one segmented send (UDP_SEGMENT): the kernel passes them down once and
    // splits them into the same separate datagrams at the receiving socket.
    Segmented,
    Batched,   // sendmmsg, one message per datagram
    OneByOne,  // sendto per datagram; the only mode off Linux
};

// Sends every datagram from the socket `fd` without blocking and returns how
// many left. A datagram refused for its destination is skipped; a full send
// buffer drops the rest, since a relayed position is stale a moment later
// anyway. Modes a system lacks fall back to the next simpler one.
size_t SendDatagrams(int fd, std::span<const OutgoingDatagram> datagrams,
                     SendMode mode = SendMode::Segmented);

}  // namespace tessera::server
