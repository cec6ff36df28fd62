#pragma once

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "net/Client.h"
#include "net/ThreadManager.h"
#include "protocol/Packet.h"
#include "support/TestScene.h"

namespace tessera::test {

using Bytes = std::vector<uint8_t>;

// Little-endian int as bytes.
inline Bytes Int(int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The body of a message: identifier, then the fields written by `write`.
template <typename Write>
Bytes Body(int32_t id, Write&& write) {
    Packet p(id);
    write(p);
    return p.ToArray();
}

inline Bytes Body(int32_t id) {
    return Body(id, [](Packet&) {});
}

// Resets the process-wide network state around a test.
struct NetState {
    NetState() { Reset(); }
    ~NetState() { Reset(); }
    static void Reset() {
        ThreadManager::ClearPending();
        Client::myId = 0;
        Client::isConnected = false;
        Client::packetHandlers.reset();
    }
};

// Steps frames that take no scene time (so timed checks do not advance) until
// `done` holds; false when a guard of wall time runs out first.
template <typename Pred>
bool PumpUntil(TestScene& scene, Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        scene.Step(1, 0.0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace tessera::test
