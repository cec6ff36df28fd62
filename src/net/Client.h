#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "net/HandlerTable.h"
#include "net/NetSettings.h"

namespace tessera {

class ClientTcp;
class ClientUdp;
class NetworkThread;

// The connection to the game server: one TCP stream for nearly every message
// and one UDP socket for the local player's position, both completed on one
// network thread. Received messages are dispatched on the main thread through
// ThreadManager. A lost connection tears the game down to the menu (through
// ConnectionHooks) and connects again; until a welcome arrives, a check every
// 10 seconds retries.
class Client : public engine::Component {
public:
    using TCP = ClientTcp;
    using UDP = ClientUdp;

    static inline Client* instance = nullptr;
    static constexpr int dataBufferSize = 65536;

    // Written by the network thread during a disconnect, read by the main
    // thread, hence atomic and process-wide.
    static inline std::atomic<int32_t> myId{0};
    static inline std::atomic<bool> isConnected{false};

    // The message table of the current connection attempt, shared with the
    // client that installed it; the dispatcher reads it. Main thread only.
    static inline std::shared_ptr<const HandlerTable> packetHandlers;

    std::string ip;
    int port = 26950;
    std::string version = "KRV16";

    // `handlers` is the message table, built once by the layer that knows
    // every subsystem; without one only the welcome is handled.
    explicit Client(NetSettings settings = {}, std::shared_ptr<const HandlerTable> handlers = nullptr);
    ~Client() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // Makes this client's table the one messages are dispatched through.
    void InitializeClientData();
    void ConnectToServer();
    // Any thread. Touches only the flags and the sockets; the rest of the
    // clean-up is queued to the main thread.
    void Disconnect();

    std::shared_ptr<TCP> tcp() const;
    std::shared_ptr<UDP> udp() const;

    // Main thread: the clean-up after a lost connection, ending with a new
    // connection attempt.
    void ConnectionCleanup();

private:
    void CreateTransports();
    void Shutdown();
    void StartConnectionCheck();
    // Network thread: the transports' figures for the overlay.
    void SampleStats();
    engine::Routine ConnectionCheck();

    NetSettings settings_;
    std::shared_ptr<const HandlerTable> handlers_;
    std::unique_ptr<NetworkThread> network_;
    mutable std::mutex transportLock_;
    std::shared_ptr<TCP> tcp_;
    std::shared_ptr<UDP> udp_;
    engine::RoutineHandle check_;
    bool owner_ = false;
};

}  // namespace tessera
