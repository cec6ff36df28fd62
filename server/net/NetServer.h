#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "protocol/NetSimSettings.h"
#include "server/game/Transport.h"

namespace tessera::server {

class GameServer;

struct NetConfig {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = 26950;  // 0 picks a free port for both transports
    double tickSeconds = 0.25;
    double saveSeconds = 10.0;
    // Threads that send relayed datagrams beside the game thread; 0 sends
    // them on the game thread itself, a turn's relays together, a receiver
    // that falls behind getting only each player's newest position.
    int relayThreads = 0;
    // A connection whose unsent stream data passes this is not reading; it
    // is closed rather than allowed to grow without end.
    size_t maxQueuedBytes = 8 * 1024 * 1024;
    // The kernel's send buffer of each connection; 0 keeps the system's
    // (self-tuning) size.
    int sendBufferBytes = 0;
    // Beyond this many connections new ones are closed at once, so a flood
    // of sockets cannot exhaust the process's file descriptors.
    size_t maxSessions = 4096;
    // Connections one address may hold, and how many of those may be still
    // without a login; past either, its new connections are closed at once.
    size_t maxPerAddress = 256;
    size_t maxUnloggedPerAddress = 8;
    // A connection that has not logged in this long after connecting is
    // closed. With idleSeconds above 0, so is one that has sent nothing
    // (stream or datagram) for that long; off by default, because a player
    // standing still in a world or reading the menu sends nothing at all.
    // Peers that vanished are found by the sockets' TCP keep-alive instead.
    double loginSeconds = 120.0;
    double idleSeconds = 0.0;
    // A bad network on purpose (--net-sim): what the server receives waits the
    // simulated delay before the game sees it (each stream in its order), and
    // that share of the datagrams either way is lost. Off by default.
    NetSimSettings netSim;
};

// The sockets: one TCP acceptor and one UDP socket on the same port, served
// by one game thread that also runs every game rule. Without relay threads,
// the datagrams the game relays during one turn of that thread (the movements
// that waited on the socket, and what they caused) are queued per receiver
// and leave together when the turn ends (see RelayQueue). With them, relayed
// datagrams leave the same socket from relay sender threads (see
// RelaySender), which get copies of the recipients' addresses and never touch
// game state. Owns the game's Transport side; the game itself is attached
// with Attach().
class NetServer : public Transport {
public:
    // Binds both sockets; throws std::system_error when the port is taken.
    explicit NetServer(NetConfig config);
    ~NetServer() override;
    NetServer(const NetServer&) = delete;
    NetServer& operator=(const NetServer&) = delete;

    uint16_t Port() const;
    void Attach(GameServer& game);
    // Runs the game thread until Stop(); call from one thread only.
    void Run();
    // Thread-safe: saves, closes every connection and makes Run() return.
    void Stop();

    void SendTcp(int clientID, const Frame& frame) override;
    void SendUdp(int clientID, const Frame& frame) override;
    void SendUdpToMany(const std::vector<int>& clientIDs, const Frame& frame) override;
    void SendUdpState(const std::vector<int>& clientIDs, int ownerID, const Frame& frame) override;
    void Close(int clientID) override;
    // Relayed datagrams handed to the kernel, those dropped (a full queue or
    // a refusal), and the states a newer one of the same owner replaced
    // before they left (only without relay threads). Any thread may ask.
    uint64_t RelayedDatagrams() const;
    uint64_t DroppedDatagrams() const;
    uint64_t SupersededDatagrams() const;
    void RunBlocking(std::function<void()> work, std::function<void()> done) override;

    static constexpr int32_t kMaxClientFrame = 16 * 1024;
    // Open connections; any thread may ask.
    size_t Sessions() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace tessera::server
