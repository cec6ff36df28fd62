// A man in the middle between the real client and the real server on
// loopback: it passes both transports through unchanged and, while meddling
// is on, slips extra messages into what the server sends: whole frames
// between the server's own frames on the stream, and datagrams beside the
// server's. So a test can play a real session and still hit every handler
// with hostile input while the client is logged in and in a world.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessera::test {

class MeddlingProxy {
public:
    using Bytes = std::vector<uint8_t>;
    // Makes the body (identifier first) of the next extra message; called
    // on the proxy's thread only.
    using Maker = std::function<Bytes()>;

    // Listens on a free loopback port (stream and datagrams) and forwards to
    // the server's `serverPort`.
    explicit MeddlingProxy(uint16_t serverPort);
    ~MeddlingProxy();
    MeddlingProxy(const MeddlingProxy&) = delete;
    MeddlingProxy& operator=(const MeddlingProxy&) = delete;

    uint16_t port() const;

    // Seconds (steady clock) at which the server first sent a frame whose
    // identifier is `id`, or a negative value while it has not. Set before
    // the client is started.
    void WatchFor(int32_t id);
    double SeenAt() const;

    // Starts or stops slipping in one frame and one datagram every `period`
    // seconds. Frames go in only between whole frames of the server's.
    void Meddle(Maker frames, Maker datagrams, double period);
    void StopMeddling();

    // Extra frames written to a connected client so far, and the client's
    // connections accepted.
    long long FramesSlippedIn() const;
    long long DatagramsSlippedIn() const;
    int Connections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tessera::test
