/*
 * Exchanges datagrams with the server over one connected UDP socket that is used on the network
 * thread. Connect posts the opening of the socket and then sends an empty packet, which SendData
 * turns into the bare client id. StartReceive keeps one receive pending and passes what arrives to
 * HandleDatagram, which unwraps, records and delivers it. As in the stream transport, a generation
 * number silences completions of older sockets, and the object must be owned by a shared_ptr.
 */
#include "net/ClientUdp.h"

#include <asio/post.hpp>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/NetSim.h"
#include "net/NetStats.h"
#include "net/Recording.h"
#include "net/StreamReassembly.h"
#include "net/ThreadManager.h"

namespace tessera {

ClientUdp::ClientUdp(Client& client, asio::io_context& context, const std::string& ip, int port)
    : client_(client), context_(context) {
    asio::error_code ec;
    const asio::ip::address_v4 address = asio::ip::make_address_v4(ip, ec);
    if (ec || port <= 0 || port > 65535) {
        engine::Log::Errorf("Invalid server address {}:{}", ip, port);
        return;
    }
    // Stays empty after a bad address, and the work posted by Connect then returns before opening
    // a socket.
    endPoint = asio::ip::udp::endpoint(address, static_cast<uint16_t>(port));
}

void ClientUdp::Connect(int _localPort) {
    const uint64_t generation = ++generation_;
    hasSocket_ = true;
    asio::post(context_, [self = shared_from_this(), generation, _localPort] {
        if (generation != self->generation_.load() || !self->endPoint) return;
        asio::error_code ec;
        if (self->socket) self->socket->close(ec);
        auto s = std::make_shared<Socket>(self->context_);
        self->socket = s;
        self->kernelDropsSeen_ = 0;
        self->receiveBuffer.assign(Client::dataBufferSize, 0);
        s->open(asio::ip::udp::v4(), ec);
        if (!ec) s->bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), static_cast<uint16_t>(_localPort)), ec);
        // Connecting fixes the peer: async_send needs no address, and datagrams from other
        // endpoints are not received.
        if (!ec) s->connect(*self->endPoint, ec);
        if (ec) {
            engine::Log::Errorf("Could not open the UDP socket on port {}: {}", _localPort, ec.message());
            self->socket.reset();
            return;
        }
        self->StartReceive(s, generation);
    });
    // Posted after the work above, so the socket is open by the time this send runs; hasSocket_
    // must already be true or SendData would drop it.
    Packet first;
    SendData(first);
}

void ClientUdp::StartReceive(const std::shared_ptr<Socket>& s, uint64_t generation) {
    s->async_receive(asio::buffer(receiveBuffer), [self = shared_from_this(), s, generation](
                                                      const asio::error_code& error, size_t n) {
        if (generation != self->generation_.load()) return;
        if (error) {
            self->Fail();
            return;
        }
        // Copied out first because the receive started next reuses receiveBuffer. If handling then
        // fails, Fail raises the generation and the pending receive does nothing.
        std::vector<uint8_t> datagram(self->receiveBuffer.begin(),
                                      self->receiveBuffer.begin() + static_cast<std::ptrdiff_t>(n));
        self->StartReceive(s, generation);
        self->HandleDatagram(std::move(datagram));
    });
}

void ClientUdp::HandleDatagram(std::vector<uint8_t>&& datagram) {
    NetStats::DatagramArrived();
    if (datagram.size() < 4) {
        NetStats::DatagramMalformed();
        client_.Disconnect();
        return;
    }
    std::vector<uint8_t> body;
    try {
        body = DatagramBody(std::move(datagram));
    } catch (...) {
        NetStats::DatagramMalformed();
        Fail();
        return;
    }
    // Kept apart from the unwrapping above, so a failure here ends the connection without being
    // counted as a malformed datagram.
    try {
        if (NetSim::DropIncomingDatagram()) return;
        // After the simulated loss: a replay shows what this run dispatched.
        Recorder::Record(body, true, true);
        NetSim::Deliver([body = std::move(body)]() mutable { DispatchMessage(std::move(body)); }, false);
    } catch (...) {
        Fail();
    }
}

void ClientUdp::SampleStats() {
    if (!socket || !socket->is_open()) return;
    const std::optional<uint32_t> drops = ReceiveDropCount(socket->native_handle());
    if (!drops) return;
    // The count is the kernel's 32-bit counter: unsigned difference survives its wrap.
    NetStats::AddKernelDrops(static_cast<uint32_t>(*drops - kernelDropsSeen_));
    // Makes the next sample count from here. With 4294967290 seen before and 4 now, the sum above
    // adds 10.
    kernelDropsSeen_ = *drops;
}

// Also forgets the endpoint, which only the constructor sets, so this object cannot open a socket
// again; after Close it can.
void ClientUdp::Fail() {
    client_.Disconnect();
    ++generation_;
    hasSocket_ = false;
    if (socket) {
        asio::error_code ignored;
        socket->close(ignored);
    }
    socket.reset();
    endPoint.reset();
}

void ClientUdp::Close() {
    ++generation_;
    hasSocket_ = false;
    asio::post(context_, [self = shared_from_this()] {
        if (!self->socket) return;
        asio::error_code ignored;
        self->socket->close(ignored);
        self->socket.reset();
    });
}

void ClientUdp::SendData(Packet& _packet) {
    // Changes the caller's packet even when nothing is sent. An empty packet becomes 4 bytes long,
    // which the simulated loss below lets through; one payload byte makes it 5 and droppable.
    _packet.InsertInt(Client::myId.load());
    if (!hasSocket_) return;
    // The first datagram, the bare id that tells the server our address, is never lost on purpose.
    if (_packet.Length() > 4 && NetSim::DropOutgoingDatagram()) return;
    const Packet::Bytes& bytes = _packet.ToArray();
    // Shared with the completion handler, so the bytes live until the send has finished.
    auto copy = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
    asio::post(context_, [self = shared_from_this(), copy] {
        if (!self->socket) return;
        self->socket->async_send(asio::buffer(*copy), [copy](const asio::error_code& error, size_t) {
            if (error) engine::Log::Errorf("Error sending data to server via UDP: {0}", error.message());
        });
    });
}

}  // namespace tessera
