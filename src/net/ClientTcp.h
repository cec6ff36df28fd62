#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/MainThreadAction.h"
#include "protocol/Packet.h"

namespace tessera {

class Client;

// The stream transport. Its socket, accumulator and write queue live on the
// network thread; the main thread only posts work to it.
class ClientTcp : public std::enable_shared_from_this<ClientTcp> {
public:
    ClientTcp(Client& client, asio::io_context& context);

    // Opens a new socket (closing any earlier one, so at most one stream feeds
    // the accumulator) and starts connecting to the client's ip and port.
    void Connect();
    // Queues the packet's bytes for writing; a failure is logged only.
    void SendData(Packet& _packet);
    // Any thread: closes the socket on the network thread.
    void Close();
    // The stream's local port once connected, else 0.
    uint16_t LocalPort() const { return localPort_.load(); }

    // Network thread (and tests): cuts one read into messages and queues the
    // dispatch of each.
    void HandleData(std::span<const uint8_t> data);
    // Network thread: publishes the stream's round trip (unknown while no stream is established).
    void SampleStats();

private:
    using Socket = asio::ip::tcp::socket;

    void BindBesideFreeDatagramPort(Socket& socket);
    void StartRead(const std::shared_ptr<Socket>& socket, uint64_t generation);
    void WriteNext(const std::shared_ptr<Socket>& socket);
    // Disconnects the client and drops this transport's state.
    void Fail();

    Client& client_;
    asio::io_context& context_;
    std::shared_ptr<Socket> socket;
    Packet receivedData;
    std::vector<uint8_t> receiveBuffer;
    // The dispatch actions of one read, queued together.
    std::vector<MainThreadAction> dispatch_;
    std::deque<std::vector<uint8_t>> writeQueue_;
    bool writing_ = false;
    std::atomic<uint16_t> localPort_{0};
    std::atomic<bool> hasSocket_{false};
    // Bumped by every Connect and Close: completions of an older socket see a
    // different value and do nothing, so a stale socket never disconnects a
    // newer attempt.
    std::atomic<uint64_t> generation_{0};
};

}  // namespace tessera
