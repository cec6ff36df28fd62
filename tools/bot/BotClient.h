#pragma once

#include <asio.hpp>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Packet.h"

namespace tessera::bot {

// One message from the server: its identifier and the bytes after it.
struct BotMessage {
    int id = 0;
    std::vector<uint8_t> body;  // fields after the identifier
    bool udp = false;

    Packet Open() const { return Packet(std::span<const uint8_t>(body)); }
};

// A headless protocol client: a TCP stream and a UDP socket on one shared
// io_context. Sends are queued onto the io thread; received messages are kept
// in order until taken, or handed to `onMessage` when it is set.
class BotClient {
public:
    explicit BotClient(asio::io_context& io);
    ~BotClient();
    BotClient(const BotClient&) = delete;
    BotClient& operator=(const BotClient&) = delete;

    // Connects and waits for the welcome. Throws std::runtime_error on failure.
    // A non-empty `localAddress` is the address the stream leaves from.
    void Connect(const std::string& host, uint16_t port, double timeoutSeconds = 5.0,
                 const std::string& localAddress = "");
    // Opens the datagram socket on the stream's local port and registers it.
    void OpenUdp();
    // Lets the kernel hand over a run of equal datagrams from one send as one
    // buffer (UDP_GRO), which is cut back into the same datagrams here: on
    // loopback that moves the splitting out of the sender's system calls, as
    // a network card's segmentation would. Call after Connect and before
    // OpenUdp; false where the system lacks it.
    bool ReceiveCoalesced();
    void Close();

    // Sends `p` (a body starting with its identifier) framed for TCP or UDP.
    void Send(Packet& p);
    void SendUdp(Packet& p);
    void SendRaw(std::vector<uint8_t> bytes);
    void SendUdpRaw(std::vector<uint8_t> bytes);
    // Sends a datagram from a fresh socket, as a stranger would.
    void SendUdpFromStranger(std::vector<uint8_t> bytes);
    // Sends the datagram at once from the calling thread instead of through
    // the io thread: for one sending thread, only while the client is open.
    void SendUdpNow(Packet& p);

    // Removes and returns the first received message with `id`, waiting up
    // to the timeout for it; messages with other ids stay queued.
    std::optional<BotMessage> WaitFor(int id, double timeoutSeconds = 5.0);
    // Every message received so far, in order; empties the queue.
    std::vector<BotMessage> Drain();
    // True once the server has closed the stream.
    bool WaitClosed(double timeoutSeconds = 5.0);
    bool IsClosed();

    // Account and world helpers over the messages above; each returns the
    // server's reply code (-1 when no reply came).
    int Auth(const std::string& name, const std::string& password, bool isLogin,
             const std::string& version = "KRV16", const std::string& email = "bot@example.invalid");
    void RequestWorld(const std::string& world);

    int myId = 0;
    std::string atlasUrl;
    // Hands every later message to `handler` on the io thread instead of
    // queueing it; an empty handler queues again.
    void SetHandler(std::function<void(const BotMessage&)> handler);

private:
    void BindPortPair(const asio::ip::address& server, const std::string& localAddress);
    void StartRead();
    void StartUdpReceive();
    void ReceiveDatagrams();
    void Deliver(BotMessage message);
    void WriteNext();

    asio::io_context& io;
    asio::ip::tcp::socket tcp;
    asio::ip::udp::socket udp;
    asio::ip::udp::endpoint serverUdp;
    std::vector<uint8_t> readBuffer;
    std::vector<uint8_t> pending;
    void TakeDatagram(const uint8_t* data, size_t n);
    static constexpr size_t kDatagramBatch = 32;
    static constexpr size_t kDatagramSlot = 2048;
    static constexpr size_t kCoalescedSlot = 16384;
    static constexpr int kReceiveBufferBytes = 1 << 20;
    size_t slotBytes = kDatagramSlot;
    bool coalesced = false;
    std::vector<uint8_t> datagram;  // kDatagramBatch slots of slotBytes
    BotMessage scratch;             // the message handed to `onMessage`
    asio::ip::udp::endpoint datagramSender;
    std::deque<std::vector<uint8_t>> writes;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<BotMessage> inbox;
    std::function<void(const BotMessage&)> onMessage;
    bool closed = false;
    // Socket operations whose handlers (which use `this`) have not run yet;
    // the destructor waits for them.
    int outstanding = 0;
    bool shutDown = false;  // the destructor's close has run on the io thread
    void Begin();
    void End();
};

}  // namespace tessera::bot
