#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Packet.h"

namespace tessera {

class Client;

// The datagram transport: bound to the stream's local port and connected to
// the server. Socket state lives on the network thread.
class ClientUdp : public std::enable_shared_from_this<ClientUdp> {
public:
    ClientUdp(Client& client, asio::io_context& context, const std::string& ip, int port);

    // Main thread: opens the socket on `_localPort`, starts receiving and sends
    // the four-byte first datagram (the client id).
    void Connect(int _localPort);
    // Prefixes the client id and sends the packet as one datagram.
    void SendData(Packet& _packet);
    void Close();
    bool HasSocket() const { return hasSocket_.load(); }

    // Network thread (and tests): one received datagram.
    void HandleDatagram(std::vector<uint8_t>&& datagram);
    // Network thread: adds the datagrams the kernel dropped at the socket since the last sample.
    void SampleStats();

private:
    using Socket = asio::ip::udp::socket;

    void StartReceive(const std::shared_ptr<Socket>& socket, uint64_t generation);
    void Fail();

    Client& client_;
    asio::io_context& context_;
    std::optional<asio::ip::udp::endpoint> endPoint;
    std::shared_ptr<Socket> socket;
    std::vector<uint8_t> receiveBuffer;
    // The kernel's drop count of the current socket when last sampled; a new socket starts at 0.
    uint32_t kernelDropsSeen_ = 0;
    std::atomic<bool> hasSocket_{false};
    // Bumped by every Connect and Close: completions of an older socket see a
    // different value and do nothing, so a stale socket never disconnects a
    // newer attempt.
    std::atomic<uint64_t> generation_{0};
};

}  // namespace tessera
