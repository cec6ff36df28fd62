/*
 * Speaks a length-prefixed protocol with one server over a TCP stream and a UDP socket. Callers
 * queue sends and wait for replies, while the read loops and stream writes run as handlers on the
 * io_context. `pending` and `writes` have no lock, so one thread must run that context. Bytes from
 * both sockets are cut into messages that go to `inbox` or `onMessage` under `mutex`, and
 * `changed` wakes the waiters. Connect comes first, since it binds both sockets and learns the id
 * that datagrams carry; OpenUdp follows.
 */
#include "tools/bot/BotClient.h"

#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <future>
#include <stdexcept>

#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"

namespace tessera::bot {
namespace {

// Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more would
// otherwise shift into the sign bit of an int. Bytes 10 01 00 00 (hex) give 16 + 256 = 272.
int32_t ReadLE(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

std::chrono::steady_clock::time_point Deadline(double seconds) {
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(seconds));
}

}  // namespace

// The datagram buffer starts as 32 slots of 2048 bytes; ReceiveCoalesced replaces it with larger
// ones.
BotClient::BotClient(asio::io_context& io_)
    : io(io_), tcp(io_), udp(io_), readBuffer(65536), datagram(kDatagramBatch * kDatagramSlot) {}

BotClient::~BotClient() {
    {
        // Handlers are called with this mutex held, so once it is taken here no handler is running
        // and none can start. Whatever the handler captured may go away after this.
        std::lock_guard lock(mutex);
        onMessage = nullptr;
    }
    // Posted work runs in order, so once this close has run every earlier
    // posted send has too; then only the aborted handlers remain.
    asio::post(io, [this] {
        std::error_code ignored;
        tcp.close(ignored);
        udp.close(ignored);
        // The notification is sent under the lock, so the destructor cannot leave its wait and
        // destroy `changed` while it is still being notified.
        std::lock_guard lock(mutex);
        shutDown = true;
        changed.notify_all();
    });
    std::unique_lock lock(mutex);
    // Both conditions are needed: a client that never connected has nothing outstanding, yet the
    // close posted above still uses `this`.
    if (!changed.wait_for(lock, std::chrono::seconds(5), [this] { return shutDown && outstanding == 0; })) {
        // The io thread is gone, so no handler can run any more.
        std::error_code ignored;
        tcp.close(ignored);
        udp.close(ignored);
    }
}

// Called before an operation starts and paired with one End in its handler.
void BotClient::Begin() {
    std::lock_guard lock(mutex);
    ++outstanding;
}

// Must be the last use of `this` in a handler, because the destructor may finish as soon as the
// count reaches zero.
void BotClient::End() {
    std::lock_guard lock(mutex);
    --outstanding;
    changed.notify_all();
}

void BotClient::Connect(const std::string& host, uint16_t port, double timeoutSeconds,
                        const std::string& localAddress) {
    // Parses a literal address and throws on anything else; host names are not looked up.
    auto address = asio::ip::make_address(host);
    BindPortPair(address, localAddress);
    // A swarm's sockets each get a burst of relays at once; the system's
    // default buffer holds only a few hundred small datagrams.
    std::error_code ignored;
    // A refused size is ignored, since the client still works with a smaller buffer.
    udp.set_option(asio::socket_base::receive_buffer_size(kReceiveBufferBytes), ignored);
    tcp.connect(asio::ip::tcp::endpoint(address, port));
    tcp.set_option(asio::ip::tcp::no_delay(true));
    serverUdp = asio::ip::udp::endpoint(address, port);
    // Reading starts on the io thread, so `pending` and `readBuffer` are touched by that thread
    // alone. The wait below depends on that thread already running.
    asio::post(io, [this] { StartRead(); });
    auto welcome = WaitFor(static_cast<int>(ServerPackets::welcome), timeoutSeconds);
    if (!welcome) throw std::runtime_error("no welcome from the server");
    Packet p = welcome->Open();
    // Fields are read in sequence, so the leading string is read just to get past it to the id.
    p.ReadString();
    myId = p.ReadInt();
    atlasUrl = p.ReadString();
}

// The server takes a client's datagrams only from the port of its stream, so
// both sockets are bound to one port before connecting. A free datagram port
// is taken first and the stream bound to the same number; when another
// program holds that stream port, another pair is tried.
void BotClient::BindPortPair(const asio::ip::address& server, const std::string& localAddress) {
    // Both sockets and the wildcard address must be of the server's address family.
    const bool v6 = server.is_v6();
    const asio::ip::address local = localAddress.empty()
                                        ? (v6 ? asio::ip::address(asio::ip::address_v6::any())
                                              : asio::ip::address(asio::ip::address_v4::any()))
                                        : asio::ip::make_address(localAddress);
    for (int attempt = 0;; ++attempt) {
        std::error_code ec;
        // A retry has to close the last pair before opening again. On the first pass nothing is
        // open, and the error is dropped.
        tcp.close(ec);
        udp.close(ec);
        udp.open(v6 ? asio::ip::udp::v6() : asio::ip::udp::v4());
        // Port 0 lets the system choose a free port, which is then read back for the stream.
        udp.bind(asio::ip::udp::endpoint(local, 0));
        const uint16_t localPort = udp.local_endpoint().port();
        tcp.open(v6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4());
        tcp.bind(asio::ip::tcp::endpoint(local, localPort), ec);
        if (!ec) return;
        // Attempts count from 0, so the 51st failed stream bind is the one that throws. Failures
        // on the datagram socket throw at once.
        if (attempt >= 50) throw std::system_error(ec, "bind");
    }
}

// Connecting fixes the peer, so later sends need no address and the kernel drops datagrams from
// other senders. The empty packet goes out as the bare id.
void BotClient::OpenUdp() {
    udp.connect(serverUdp);
    asio::post(io, [this] { StartUdpReceive(); });
    Packet registration;
    SendUdp(registration);
}

// Runs after sends posted earlier, but a stream write still under way is aborted rather than
// finished. The pending read ends too, which sets `closed`, so IsClosed also turns true after a
// local close.
void BotClient::Close() {
    asio::post(io, [this] {
        std::error_code ignored;
        tcp.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        tcp.close(ignored);
        udp.close(ignored);
    });
}

void BotClient::Send(Packet& p) {
    p.WriteLength();
    SendRaw(p.ToArray());
}

void BotClient::SendUdp(Packet& p) {
    // An empty packet is the registration datagram: the id alone.
    if (p.Length() > 0) p.WriteLength();
    // Added after the length is written, so the length does not count the client id.
    p.InsertInt(myId);
    SendUdpRaw(p.ToArray());
}

void BotClient::SendRaw(std::vector<uint8_t> bytes) {
    asio::post(io, [this, bytes = std::move(bytes)]() mutable {
        writes.push_back(std::move(bytes));
        // The message being written stays at the front until it is done, so a size of 1 means the
        // stream was idle. With three quick sends the first starts writing and the other two wait
        // for the completion handler.
        if (writes.size() == 1) WriteNext();
    });
}

// Only one write runs at a time, because async_write may need several partial writes and two of
// them would mix their bytes. Appending to a deque leaves its elements in place, so the buffer
// stays valid while more sends queue up.
void BotClient::WriteNext() {
    Begin();
    asio::async_write(tcp, asio::buffer(writes.front()), [this](std::error_code ec, size_t) {
        if (ec) {
            // The stream is no longer usable, so the messages still queued are dropped.
            writes.clear();
        } else {
            writes.pop_front();
            if (!writes.empty()) WriteNext();
        }
        End();
    });
}

// The completion handler shares ownership of the bytes, which keeps them alive until the send is
// done. It does not touch `this`, so it needs no Begin and End.
void BotClient::SendUdpRaw(std::vector<uint8_t> bytes) {
    auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    asio::post(
        io, [this, shared] { udp.async_send(asio::buffer(*shared), [shared](std::error_code, size_t) {}); });
}

void BotClient::SendUdpNow(Packet& p) {
    if (p.Length() > 0) p.WriteLength();
    p.InsertInt(myId);
    const std::vector<uint8_t> bytes = p.ToArray();
    // A full send buffer loses the datagram, as the network would.
    (void)::send(udp.native_handle(), bytes.data(), bytes.size(), MSG_DONTWAIT);
}

// The new socket gets a port of its own, so the bytes, sent unframed, do not come from this
// client's port.
void BotClient::SendUdpFromStranger(std::vector<uint8_t> bytes) {
    asio::ip::udp::socket stranger(io);
    stranger.open(asio::ip::udp::v4());
    stranger.send_to(asio::buffer(bytes), serverUdp);
}

void BotClient::StartRead() {
    Begin();
    tcp.async_read_some(asio::buffer(readBuffer), [this](std::error_code ec, size_t n) {
        if (ec || n == 0) {
            {
                std::lock_guard lock(mutex);
                // No notification is needed here, because End follows and wakes the waiters.
                closed = true;
            }
            End();
            return;
        }
        pending.insert(pending.end(), readBuffer.begin(), readBuffer.begin() + static_cast<long>(n));
        size_t at = 0;
        // A frame is an int length, an int id and the fields, and the length counts the id. Length
        // 12 therefore takes 16 bytes in all and leaves 8 for the body.
        while (pending.size() - at >= 4) {
            int32_t length = ReadLE(pending.data() + at);
            // A frame this short cannot hold an id, and a negative length would turn into a huge
            // size below. What is buffered is dropped and the next read starts on a new frame.
            if (length < 4) {
                pending.clear();
                at = 0;
                break;
            }
            // The rest of this message has yet to arrive; its start stays in `pending` for the
            // next read.
            if (pending.size() - at - 4 < static_cast<size_t>(length)) break;
            BotMessage message;
            message.id = ReadLE(pending.data() + at + 4);
            message.body.assign(pending.begin() + static_cast<long>(at + 8),
                                pending.begin() + static_cast<long>(at + 4 + static_cast<size_t>(length)));
            at += 4 + static_cast<size_t>(length);
            Deliver(std::move(message));
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
        // The next read is counted before this one is released, so the count cannot touch zero
        // between them.
        StartRead();
        End();
    });
}

void BotClient::StartUdpReceive() {
    Begin();
    // Waits for readiness alone; the bytes are taken by ReceiveDatagrams.
    udp.async_wait(asio::ip::udp::socket::wait_read, [this](std::error_code ec) {
        // The open check catches a wait that had already succeeded when the socket was closed.
        // Other errors do not end the loop.
        if (ec == asio::error::operation_aborted || !udp.is_open()) {
            End();
            return;
        }
        if (!ec) ReceiveDatagrams();
        StartUdpReceive();
        End();
    });
}

// Takes what waits on the socket in batches of one system call each and hands
// it over under one lock per batch. A few batches per wake-up at most, so
// the other clients on this io thread get their turn.
void BotClient::ReceiveDatagrams() {
    const int fd = udp.native_handle();
    std::array<mmsghdr, kDatagramBatch> headers{};
    std::array<iovec, kDatagramBatch> vectors{};
    std::array<std::array<char, CMSG_SPACE(sizeof(int))>, kDatagramBatch> controls{};
    for (int round = 0; round < 4; ++round) {
        for (size_t i = 0; i < kDatagramBatch; ++i) {
            vectors[i].iov_base = datagram.data() + i * slotBytes;
            vectors[i].iov_len = slotBytes;
            // The kernel writes flags and the control length back into the header, so each round
            // starts from a fresh one.
            headers[i].msg_hdr = msghdr{};
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
            if (coalesced) {
                headers[i].msg_hdr.msg_control = controls[i].data();
                headers[i].msg_hdr.msg_controllen = controls[i].size();
            }
        }
        int got = ::recvmmsg(fd, headers.data(), kDatagramBatch, MSG_DONTWAIT, nullptr);
        if (got <= 0) return;
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
            msghdr& h = headers[i].msg_hdr;
            // The datagram was larger than its slot and lost its tail, so it is skipped.
            if (h.msg_flags & MSG_TRUNC) continue;
            const uint8_t* data = datagram.data() + i * slotBytes;
            const size_t n = headers[i].msg_len;
            // Datagrams the kernel left joined arrive as one buffer with
            // their common size; each is cut off and read on its own.
            size_t segment = n;
            // The kernel reports the common size in a control message. With 300 bytes and a size
            // of 128, the pieces are 128, 128 and 44 bytes.
            for (cmsghdr* c = CMSG_FIRSTHDR(&h); coalesced && c; c = CMSG_NXTHDR(&h, c)) {
                if (c->cmsg_level != SOL_UDP || c->cmsg_type != UDP_GRO) continue;
                int size = 0;
                std::memcpy(&size, CMSG_DATA(c), sizeof size);
                if (size > 0) segment = static_cast<size_t>(size);
            }
            for (size_t at = 0; at < n; at += segment)
                TakeDatagram(data + at, std::min(segment, n - at));
        }
        if (!onMessage) changed.notify_all();
        // A batch that is not full means the socket was drained. Full ones go round again, up to 4
        // x 32 buffers per wake-up.
        if (static_cast<size_t>(got) < kDatagramBatch) return;
    }
}

// One datagram: int length, then the body. Called with `mutex` held.
void BotClient::TakeDatagram(const uint8_t* data, size_t n) {
    if (n < 8) return;
    const int32_t length = ReadLE(data);
    // The check above keeps n - 4 from wrapping. Bytes past the stated length are ignored.
    if (length < 4 || static_cast<size_t>(length) > n - 4) return;
    // With a handler one message is reused, so a swarm's receive side
    // allocates nothing per datagram.
    BotMessage& message = onMessage ? scratch : inbox.emplace_back();
    message.id = ReadLE(data + 4);
    message.body.assign(data + 8, data + 4 + length);
    message.udp = true;
    if (onMessage) onMessage(message);
}

// Must follow Connect, which reopens the socket and would lose the option, and precede OpenUdp,
// because the buffer is replaced here without a lock.
bool BotClient::ReceiveCoalesced() {
#if defined(UDP_GRO)
    int on = 1;
    if (::setsockopt(udp.native_handle(), SOL_UDP, UDP_GRO, &on, sizeof on) != 0) return false;
    coalesced = true;
    slotBytes = kCoalescedSlot;
    datagram.assign(kDatagramBatch * slotBytes, 0);
    return true;
#else
    return false;
#endif
}

// The handler runs with `mutex` held, so it must not call methods of the same client that lock it,
// such as IsClosed or Drain. For the same reason the old handler is no longer running once this
// returns.
void BotClient::SetHandler(std::function<void(const BotMessage&)> handler) {
    std::lock_guard lock(mutex);
    onMessage = std::move(handler);
}

void BotClient::Deliver(BotMessage message) {
    std::lock_guard lock(mutex);
    if (onMessage) {
        onMessage(message);
        return;
    }
    inbox.push_back(std::move(message));
    changed.notify_all();
}

std::optional<BotMessage> BotClient::WaitFor(int id, double timeoutSeconds) {
    std::unique_lock lock(mutex);
    // Fixed once, so wake-ups for other messages do not extend the wait.
    auto deadline = Deadline(timeoutSeconds);
    while (true) {
        for (auto it = inbox.begin(); it != inbox.end(); ++it) {
            if (it->id == id) {
                BotMessage found = std::move(*it);
                inbox.erase(it);
                return found;
            }
        }
        // Checked after the search, so messages that came before the close can still be taken.
        if (closed) return std::nullopt;
        if (changed.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
    }
}

std::vector<BotMessage> BotClient::Drain() {
    std::lock_guard lock(mutex);
    std::vector<BotMessage> all(std::make_move_iterator(inbox.begin()), std::make_move_iterator(inbox.end()));
    inbox.clear();
    return all;
}

// Returns the state at the deadline if the stream has not closed by then.
bool BotClient::WaitClosed(double timeoutSeconds) {
    std::unique_lock lock(mutex);
    return changed.wait_until(lock, Deadline(timeoutSeconds), [this] { return closed; });
}

bool BotClient::IsClosed() {
    std::lock_guard lock(mutex);
    return closed;
}

int BotClient::Auth(const std::string& name, const std::string& password, bool isLogin,
                    const std::string& version, const std::string& email) {
    Packet p(ClientPackets::authUser);
    p.Write(name);
    p.Write(password);
    // A login still writes this field, with the word null in the email's place.
    p.Write(isLogin ? std::string("null") : email);
    p.Write(isLogin);
    p.Write(version);
    p.Write(std::string_view("bot-device"));
    Send(p);
    auto reply = WaitFor(static_cast<int>(ServerPackets::authUser), 10.0);
    if (!reply) return -1;
    Packet r = reply->Open();
    // Two strings come before the reply code and are read just to reach it.
    r.ReadString();
    r.ReadString();
    return r.ReadInt();
}

// Does not wait for an answer; the caller collects it with WaitFor, as RunLoad does.
void BotClient::RequestWorld(const std::string& world) {
    Packet p(ClientPackets::welcomeReceived);
    p.Write(static_cast<int32_t>(myId));
    p.Write(std::string_view("bot"));
    p.Write(world);
    p.Write(std::string_view("en-US"));
    Send(p);
}

}  // namespace tessera::bot
