/*
 * Runs a TCP acceptor and a UDP socket on one asio context, whose single thread executes every
 * completion handler. Accept, Read and Receive each start the next asynchronous operation from
 * their own handler, append what arrived to vectors guarded by one mutex, and signal a condition
 * variable. The Wait methods sleep on that variable and re-test their condition under the mutex,
 * while the snapshot getters copy under it. Sending and closing go the other way: Run posts the
 * socket call to the peer's thread and blocks the caller until it has finished, so sockets are
 * never used by two threads at once.
 */
#include "support/ScriptedPeer.h"

#include <asio.hpp>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace tessera::test {

namespace {

// An upper limit only: a wait returns as soon as its condition holds, so a passing test does not
// spend this time.
constexpr auto kGuard = std::chrono::seconds(20);

}  // namespace

// The context is declared first because the acceptor and the UDP socket are built on it and must
// be destroyed before it.
struct ScriptedPeer::Impl {
    asio::io_context context;
    asio::ip::tcp::acceptor acceptor{context};
    asio::ip::udp::socket udp{context};
    std::thread thread;

    // Guards the vectors below and lastSenderPort, which both threads use. lastSender and
    // udpBuffer stay outside it, since only handlers and functions passed to Run touch them.
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<std::shared_ptr<asio::ip::tcp::socket>> connections;
    // Parallel to connections: both grow under the same lock, so one index names the same client
    // in each.
    std::vector<bool> closedByClient;
    std::vector<Bytes> frames;
    std::vector<Bytes> datagrams;
    asio::ip::udp::endpoint lastSender;
    uint16_t lastSenderPort = 0;

    std::array<uint8_t, 65536> udpBuffer{};

    void Accept() {
        acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec) return;
            // Shared ownership keeps the socket alive for a pending read and for a sender that got
            // it from Latest.
            auto s = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
            // Without this the system may hold back a small piece and join it to the next one,
            // which would defeat the splits given to Send.
            s->set_option(asio::ip::tcp::no_delay(true));
            size_t index;
            {
                std::lock_guard guard(lock);
                index = connections.size();
                connections.push_back(s);
                closedByClient.push_back(false);
            }
            changed.notify_all();
            // The pending bytes and the read buffer belong to this connection alone, so half a
            // frame from one client never mixes with another's.
            Read(s, index, std::make_shared<Bytes>(), std::make_shared<std::array<uint8_t, 65536>>());
            Accept();
        });
    }

    void Read(std::shared_ptr<asio::ip::tcp::socket> s, size_t index, std::shared_ptr<Bytes> pending,
              std::shared_ptr<std::array<uint8_t, 65536>> buffer) {
        s->async_read_some(
            asio::buffer(*buffer), [this, s, index, pending, buffer](const asio::error_code& ec, size_t n) {
                // Any read error ends this connection's loop and marks it closed, be it the end of
                // the stream or the cancelled read after CloseConnection.
                if (ec) {
                    {
                        std::lock_guard guard(lock);
                        closedByClient[index] = true;
                    }
                    changed.notify_all();
                    return;
                }
                pending->insert(pending->end(), buffer->begin(),
                                buffer->begin() + static_cast<std::ptrdiff_t>(n));
                size_t pos = 0;
                {
                    std::lock_guard guard(lock);
                    // One read may hold several frames or part of one. With a prefix of 3, its 3
                    // body bytes and 2 bytes of the next prefix, one frame is recorded, pos
                    // becomes 7 and the 2 bytes wait for the next read. A length of 0 records an
                    // empty body.
                    while (pending->size() - pos >= 4) {
                        int32_t length;
                        std::memcpy(&length, pending->data() + pos, 4);
                        if (length < 0 || pending->size() - pos - 4 < static_cast<size_t>(length)) break;
                        frames.emplace_back(pending->begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                            pending->begin() + static_cast<std::ptrdiff_t>(pos + 4 + length));
                        pos += 4 + static_cast<size_t>(length);
                    }
                }
                pending->erase(pending->begin(), pending->begin() + static_cast<std::ptrdiff_t>(pos));
                changed.notify_all();
                Read(s, index, pending, buffer);
            });
    }

    void Receive() {
        udp.async_receive_from(
            asio::buffer(udpBuffer), lastSender, [this](const asio::error_code& ec, size_t n) {
                // Only cancellation ends the loop; after any other error the socket goes on
                // receiving.
                if (ec == asio::error::operation_aborted) return;
                if (!ec) {
                    std::lock_guard guard(lock);
                    // The bytes are copied out before Receive runs again, because the next
                    // datagram overwrites the same buffer.
                    datagrams.emplace_back(udpBuffer.begin(),
                                           udpBuffer.begin() + static_cast<std::ptrdiff_t>(n));
                    lastSenderPort = lastSender.port();
                }
                changed.notify_all();
                Receive();
            });
    }

    template <typename Pred>
    bool WaitUntil(Pred pred) {
        // The predicate runs with the mutex held, so it must not call a method that locks it or
        // goes through Run; either could deadlock.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, kGuard, pred);
    }

    // Runs fn on the peer's thread and waits for it.
    void Run(std::function<void()> fn) {
        std::promise<void> done;
        // Capturing by reference is sound because the caller stays in wait until the function has
        // run. For the same reason Run must not be called from the peer's own thread, which would
        // wait for itself.
        asio::post(context, [&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }

    std::shared_ptr<asio::ip::tcp::socket> Latest() {
        std::lock_guard guard(lock);
        return connections.empty() ? nullptr : connections.back();
    }
};

ScriptedPeer::ScriptedPeer() : impl_(std::make_unique<Impl>()) {
    const asio::ip::address loopback = asio::ip::address_v4::loopback();
    impl_->acceptor.open(asio::ip::tcp::v4());
    // Lets the acceptor bind a port that still has old connections in TIME_WAIT.
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    // The UDP socket takes a free port first, then TCP listens on the same number.
    for (int attempt = 0; attempt < 50; ++attempt) {
        asio::error_code ec;
        impl_->udp = asio::ip::udp::socket(impl_->context);
        impl_->udp.open(asio::ip::udp::v4());
        impl_->udp.bind({loopback, 0});
        const uint16_t p = impl_->udp.local_endpoint().port();
        // The UDP port may already be in use for TCP. In that case the UDP socket is closed and
        // the next attempt gets a new number from the system.
        impl_->acceptor.bind({loopback, p}, ec);
        if (!ec) break;
        impl_->udp.close();
    }
    impl_->acceptor.listen();
    // Both operations are queued before the thread starts, since run returns at once when the
    // context has no work.
    impl_->Accept();
    impl_->Receive();
    impl_->thread = std::thread([this] { impl_->context.run(); });
}

ScriptedPeer::~ScriptedPeer() {
    // Stopping makes run return even with operations pending. The join must come before Impl is
    // destroyed, as the handlers use its members.
    impl_->context.stop();
    impl_->thread.join();
}

uint16_t ScriptedPeer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

int ScriptedPeer::Connections() const {
    std::lock_guard guard(impl_->lock);
    return static_cast<int>(impl_->connections.size());
}

bool ScriptedPeer::WaitForConnections(int count) {
    return impl_->WaitUntil([&] { return static_cast<int>(impl_->connections.size()) >= count; });
}

// Gives 0 when no client has connected or the socket no longer has a remote endpoint.
uint16_t ScriptedPeer::ClientTcpPort() const {
    uint16_t result = 0;
    impl_->Run([&] {
        if (auto s = impl_->Latest()) {
            asio::error_code ec;
            result = s->remote_endpoint(ec).port();
        }
    });
    return result;
}

// The latest connection is looked up at each wake-up, so a client that reconnects during the wait
// moves the condition to its new connection.
bool ScriptedPeer::WaitForClientClose() {
    return impl_->WaitUntil([&] { return !impl_->closedByClient.empty() && impl_->closedByClient.back(); });
}

bool ScriptedPeer::WaitForClientClose(size_t index) {
    return impl_->WaitUntil(
        [&] { return index < impl_->closedByClient.size() && impl_->closedByClient[index]; });
}

std::vector<ScriptedPeer::Bytes> ScriptedPeer::Frames() const {
    std::lock_guard guard(impl_->lock);
    return impl_->frames;
}

bool ScriptedPeer::WaitForFrames(size_t count) {
    return impl_->WaitUntil([&] { return impl_->frames.size() >= count; });
}

// Rescans from the given index at each wake-up, so the callback may see the same frame more than
// once. It runs under the mutex and must not call back into the peer.
bool ScriptedPeer::WaitForFrameFrom(size_t from, const std::function<bool(const Bytes&)>& is) {
    return impl_->WaitUntil([&] {
        for (size_t i = from; i < impl_->frames.size(); ++i) {
            if (is(impl_->frames[i])) return true;
        }
        return false;
    });
}

std::vector<ScriptedPeer::Bytes> ScriptedPeer::Datagrams() const {
    std::lock_guard guard(impl_->lock);
    return impl_->datagrams;
}

bool ScriptedPeer::WaitForDatagrams(size_t count) {
    return impl_->WaitUntil([&] { return impl_->datagrams.size() >= count; });
}

bool ScriptedPeer::WaitForDatagramFrom(size_t from, const std::function<bool(const Bytes&)>& is) {
    return impl_->WaitUntil([&] {
        for (size_t i = from; i < impl_->datagrams.size(); ++i) {
            if (is(impl_->datagrams[i])) return true;
        }
        return false;
    });
}

uint16_t ScriptedPeer::ClientUdpPort() const {
    std::lock_guard guard(impl_->lock);
    return impl_->lastSenderPort;
}

void ScriptedPeer::Send(const Bytes& bytes, const std::vector<size_t>& splits) {
    auto s = impl_->Latest();
    if (!s) return;
    // The total size is added as the last cut. For 10 bytes and splits 3 and 7 the writes are 0 to
    // 3, 3 to 7 and 7 to 10. Offsets past the end are clamped, and repeated or descending ones are
    // skipped.
    std::vector<size_t> cuts = splits;
    cuts.push_back(bytes.size());
    size_t from = 0;
    for (size_t to : cuts) {
        to = std::min(to, bytes.size());
        if (to <= from) continue;
        impl_->Run([&] {
            asio::error_code ec;
            asio::write(*s, asio::buffer(bytes.data() + from, to - from), ec);
        });
        from = to;
    }
}

void ScriptedPeer::SendFrame(const Bytes& body) {
    Send(Frame(body));
}

void ScriptedPeer::SendDatagram(const Bytes& datagram) {
    impl_->Run([&] {
        asio::error_code ec;
        // Reads lastSender on the peer's thread, where Receive fills it in. A send error is
        // dropped.
        impl_->udp.send_to(asio::buffer(datagram), impl_->lastSender, 0, ec);
    });
}

void ScriptedPeer::CloseConnection() {
    auto s = impl_->Latest();
    if (!s) return;
    impl_->Run([&] {
        asio::error_code ec;
        s->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        // The socket stays in connections, so indices do not shift and Latest still returns it; a
        // later Send then fails silently until a new client connects.
        s->close(ec);
    });
}

ScriptedPeer::Bytes ScriptedPeer::Frame(const Bytes& body) {
    Bytes out(4 + body.size());
    // The prefix counts the body only and is in host byte order, as Read expects. A 3-byte body
    // gives 7 bytes, and an empty one gives 4 zero bytes.
    const auto length = static_cast<int32_t>(body.size());
    std::memcpy(out.data(), &length, 4);
    if (!body.empty()) std::memcpy(out.data() + 4, body.data(), body.size());
    return out;
}

bool FrameStartsWith(const ScriptedPeer::Bytes& body, int32_t id, int32_t value) {
    // Both ints must be present; bytes after the first 8 are ignored.
    if (body.size() < 8) return false;
    int32_t read[2];
    std::memcpy(read, body.data(), 8);
    return read[0] == id && read[1] == value;
}

uint16_t UnusedLoopbackPort() {
    asio::io_context context;
    // Port 0 lets the system choose a free port. It is released again before returning, so nothing
    // reserves it for the caller.
    asio::ip::tcp::acceptor probe(context, {asio::ip::address_v4::loopback(), 0});
    const uint16_t port = probe.local_endpoint().port();
    probe.close();
    return port;
}

}  // namespace tessera::test
