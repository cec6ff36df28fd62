/*
 * Runs one TCP stream on the network thread and turns its bytes into actions for the main thread.
 * Connect posts the opening of a socket, which leads into a read loop: StartRead fills
 * receiveBuffer, HandleData cuts it into messages and queues them, then the next read starts.
 * SendData copies outgoing packets into a queue that WriteNext empties one at a time. Connect and
 * read completions check the generation number, write completions the socket pointer. The object
 * must be owned by a shared_ptr, because posted work keeps it alive through shared_from_this.
 */
#include "net/ClientTcp.h"

#include <asio/connect.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/NetSim.h"
#include "net/NetStats.h"
#include "net/Recording.h"
#include "net/StreamReassembly.h"
#include "net/ThreadManager.h"

namespace tessera {

ClientTcp::ClientTcp(Client& client, asio::io_context& context) : client_(client), context_(context) {}

// Two quick calls give, say, generations 1 and 2; if the first one's posted work runs only then,
// it finds 2 and returns without opening a socket.
void ClientTcp::Connect() {
    const uint64_t generation = ++generation_;
    hasSocket_ = true;
    localPort_ = 0;
    std::string ip = client_.ip;
    const int port = client_.port;
    asio::post(context_, [self = shared_from_this(), generation, ip = std::move(ip), port] {
        if (generation != self->generation_.load()) return;
        asio::error_code ec;
        if (self->socket) self->socket->close(ec);
        self->writeQueue_.clear();
        self->writing_ = false;
        auto s = std::make_shared<Socket>(self->context_);
        self->socket = s;
        // Sized before the first read, because asio::buffer takes the vector's size as the most
        // one read may deliver.
        self->receiveBuffer.assign(Client::dataBufferSize, 0);

        const asio::ip::address_v4 address = asio::ip::make_address_v4(ip, ec);
        if (ec || port <= 0 || port > 65535) {
            engine::Log::Errorf("Invalid server address {}:{}", ip, port);
            return;
        }
        s->open(asio::ip::tcp::v4(), ec);
        if (ec) return;
        s->set_option(asio::socket_base::send_buffer_size(Client::dataBufferSize), ec);
        s->set_option(asio::socket_base::receive_buffer_size(Client::dataBufferSize), ec);
        // Must come between open and async_connect: bind needs an open socket, and connecting an
        // unbound one settles its port.
        self->BindBesideFreeDatagramPort(*s);
        const asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(port));
        s->async_connect(endpoint, [self, s, generation](const asio::error_code& error) {
            if (generation != self->generation_.load()) return;
            // A failed connect ends here; the connection check tries again.
            if (error || !s->is_open()) return;
            asio::error_code ignored;
            self->localPort_ = s->local_endpoint(ignored).port();
            // Part of a message left over from an earlier stream must not be joined to this one's
            // first bytes.
            self->receivedData = Packet();
            self->StartRead(s, generation);
        });
    });
}

// The datagram socket is bound later to the stream's port number (the server
// matches a client's datagrams by it), so the stream takes a port whose
// datagram twin is free now rather than whatever connect would pick. When no
// such port turns up, connect picks one as before.
void ClientTcp::BindBesideFreeDatagramPort(Socket& s) {
    // Binding the probe to port 0 makes the system pick a free number, say 50000, which the stream
    // then tries. TCP and UDP ports are separate, so the probe may still hold it. If the stream's
    // bind fails, another number is tried; if the probe itself fails, the stream stays unbound.
    for (int attempt = 0; attempt < 20; ++attempt) {
        asio::error_code ec;
        asio::ip::udp::socket probe(context_);
        probe.open(asio::ip::udp::v4(), ec);
        if (!ec) probe.bind(asio::ip::udp::endpoint(asio::ip::udp::v4(), 0), ec);
        if (ec) return;
        const uint16_t free = probe.local_endpoint(ec).port();
        if (ec) return;
        s.bind(asio::ip::tcp::endpoint(asio::ip::tcp::v4(), free), ec);
        if (!ec) return;
    }
}

void ClientTcp::StartRead(const std::shared_ptr<Socket>& s, uint64_t generation) {
    s->async_read_some(asio::buffer(receiveBuffer),
                       [self = shared_from_this(), s, generation](const asio::error_code& error, size_t n) {
                           if (generation != self->generation_.load()) return;
                           try {
                               if (error == asio::error::eof || (!error && n == 0)) {
                                   self->client_.Disconnect();
                                   return;
                               }
                               // Thrown so that a read error and an exception out of HandleData
                               // both end in Fail.
                               if (error) throw asio::system_error(error);
                               self->HandleData(std::span<const uint8_t>(self->receiveBuffer.data(), n));
                               // Started only after HandleData is done with receiveBuffer, as the
                               // next read overwrites it.
                               self->StartRead(s, generation);
                           } catch (...) {
                               self->Fail();
                           }
                       });
}

void ClientTcp::HandleData(std::span<const uint8_t> data) {
    // Drops actions left behind when an earlier call threw midway; those were not queued.
    dispatch_.clear();
    CutFrames(receivedData, data, [this](std::vector<uint8_t>&& body) {
        Recorder::Record(body, true, false);
        dispatch_.emplace_back(
            [body = PooledBody(std::move(body))]() mutable { DispatchMessage(body.Take()); });
    });
    if (NetSim::active()) {
        for (MainThreadAction& action : dispatch_)
            NetSim::Deliver(std::move(action), true);
    } else {
        ThreadManager::ExecuteOnMainThread(std::span<MainThreadAction>(dispatch_));
    }
    dispatch_.clear();
}

void ClientTcp::SampleStats() {
    NetStats::PublishRoundTrip(socket && socket->is_open() ? StreamRoundTripMicros(socket->native_handle())
                                                           : std::nullopt);
}

// Called from the read handler, so already on the network thread: it can touch the socket
// directly, where Close has to post.
void ClientTcp::Fail() {
    client_.Disconnect();
    ++generation_;
    hasSocket_ = false;
    if (socket) {
        asio::error_code ignored;
        socket->close(ignored);
    }
    socket.reset();
    receivedData = Packet();
    receiveBuffer = {};
    writeQueue_.clear();
    writing_ = false;
}

void ClientTcp::Close() {
    ++generation_;
    hasSocket_ = false;
    asio::post(context_, [self = shared_from_this()] {
        if (!self->socket) return;
        asio::error_code ignored;
        self->socket->close(ignored);
        self->socket.reset();
        self->writeQueue_.clear();
        self->writing_ = false;
    });
}

void ClientTcp::SendData(Packet& _packet) {
    if (!hasSocket_) return;
    const Packet::Bytes& bytes = _packet.ToArray();
    // The write happens after this call returns, so the queue needs its own copy of the bytes.
    std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + _packet.Length());
    asio::post(context_, [self = shared_from_this(), copy = std::move(copy)]() mutable {
        if (!self->socket) return;
        self->writeQueue_.push_back(std::move(copy));
        if (!self->writing_) self->WriteNext(self->socket);
    });
}

void ClientTcp::WriteNext(const std::shared_ptr<Socket>& s) {
    if (writeQueue_.empty()) {
        writing_ = false;
        return;
    }
    writing_ = true;
    asio::async_write(*s, asio::buffer(writeQueue_.front()),
                      [self = shared_from_this(), s](const asio::error_code& error, size_t) {
                          // The queue belongs to the current socket; a replaced one leaves it alone.
                          if (s != self->socket) return;
                          if (error)
                              engine::Log::Errorf("Error sending data to server via TCP: {0}",
                                                  error.message());
                          // The write uses the front entry in place, so it is removed only on
                          // completion. A failed packet is removed too, and the next gets its
                          // turn.
                          self->writeQueue_.pop_front();
                          self->WriteNext(s);
                      });
}

}  // namespace tessera
