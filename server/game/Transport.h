#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessera::server {

// One framed message (int length, then the body), shared by every recipient.
using Frame = std::shared_ptr<const std::vector<uint8_t>>;

// What the game rules need from the network layer. Implemented over sockets by
// NetServer and by a recording fake in tests. All calls happen on the game thread.
// No call re-enters the game: a send that must end its connection (a client
// that stopped reading) only marks it, and OnDisconnect follows after the
// current message, tick or broadcast has returned, so a loop over a world's
// players never loses an element under it.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void SendTcp(int clientID, const Frame& frame) = 0;
    // Falls back to the stream when the client has no datagram address yet.
    virtual void SendUdp(int clientID, const Frame& frame) = 0;
    // The same datagram to many clients; a transport may batch the sends.
    virtual void SendUdpToMany(const std::vector<int>& clientIDs, const Frame& frame) {
        for (int id : clientIDs)
            SendUdp(id, frame);
    }
    // A state of the client `ownerID` (a position): like SendUdpToMany, but a
    // receiver whose queue is behind may get only the newest of the states
    // the owner sent meanwhile.
    virtual void SendUdpState(const std::vector<int>& clientIDs, int ownerID, const Frame& frame) {
        (void)ownerID;
        SendUdpToMany(clientIDs, frame);
    }
    virtual void Close(int clientID) = 0;
    // Runs `work` off the game thread (slow password hashing), then `done` on it.
    virtual void RunBlocking(std::function<void()> work, std::function<void()> done) = 0;
};

}  // namespace tessera::server
