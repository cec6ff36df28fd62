#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tessera::test {

// A stand-in game server on loopback: one TCP listener and one UDP socket on
// the same port. It accepts clients, records every frame (the body after the
// length prefix) and every datagram it receives, and sends chosen bytes, split
// at chosen boundaries. All socket work runs on its own thread; the methods
// may be called from the test thread.
//
// The Wait methods block until their condition holds and return false only
// when it still does not after a generous guard time, so a broken client fails
// the test instead of hanging it.
class ScriptedPeer {
public:
    using Bytes = std::vector<uint8_t>;

    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    uint16_t port() const;

    // Connections accepted so far, and the one bytes are sent to (the latest).
    int Connections() const;
    bool WaitForConnections(int count);
    // The client's port of the latest connection.
    uint16_t ClientTcpPort() const;
    // True once the latest connection has been closed by the client.
    bool WaitForClientClose();
    // True once connection number `index` (0 for the first accepted) has been
    // closed by the client.
    bool WaitForClientClose(size_t index);

    // Bodies of the frames received over TCP, in order, over all connections.
    std::vector<Bytes> Frames() const;
    bool WaitForFrames(size_t count);
    // True once a frame at index `from` or later satisfies `is`. A marker
    // sent last is waited for this way: a count of frames would also be
    // reached by earlier frames still arriving.
    bool WaitForFrameFrom(size_t from, const std::function<bool(const Bytes&)>& is);
    // Raw datagrams received, in order, and the source port of the latest.
    std::vector<Bytes> Datagrams() const;
    bool WaitForDatagrams(size_t count);
    bool WaitForDatagramFrom(size_t from, const std::function<bool(const Bytes&)>& is);
    uint16_t ClientUdpPort() const;

    // Writes `bytes` to the latest connection, one write per piece between
    // consecutive `splits` offsets; returns when every piece is written.
    void Send(const Bytes& bytes, const std::vector<size_t>& splits = {});
    // Writes int L then the body.
    void SendFrame(const Bytes& body);
    // Sends one datagram to the address the latest datagram came from.
    void SendDatagram(const Bytes& datagram);
    // Closes the latest connection; the client reads the end of the stream.
    void CloseConnection();

    // int L + body, the frame form on both transports.
    static Bytes Frame(const Bytes& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether a frame body is identifier `id` followed by the int `value` (a
// click on button -99 is the fixtures' end marker).
bool FrameStartsWith(const ScriptedPeer::Bytes& body, int32_t id, int32_t value);

// A loopback port with nobody listening on it.
uint16_t UnusedLoopbackPort();

}  // namespace tessera::test
