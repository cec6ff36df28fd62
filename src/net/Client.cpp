#include "net/Client.h"

#include <chrono>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "net/ClientHandle.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/ConnectionHooks.h"
#include "net/NetworkThread.h"
#include "net/ThreadManager.h"

namespace tessera {

namespace {

constexpr double kConnectionCheckSeconds = 10.0;
// A few samples a second: the overlay's figures stay current without costing the network thread.
constexpr std::chrono::milliseconds kStatsSampleInterval{250};

}  // namespace

Client::Client(NetSettings settings, std::shared_ptr<const HandlerTable> handlers)
    : settings_(std::move(settings)), handlers_(std::move(handlers)) {
    if (!handlers_) {
        handlers_ = std::make_shared<const HandlerTable>(std::vector<HandlerRow>{
            {ServerPackets::welcome, "Welcome", HandlerNeeds::Any, &ClientHandle::Welcome}});
    }
}

Client::~Client() {
    Shutdown();
    if (packetHandlers == handlers_) packetHandlers.reset();
    if (owner_) engine::ReleaseInstance(instance, this);
}

void Client::Shutdown() {
    // Joining the network thread first guarantees no completion still runs
    // against this client or its transports; the sockets then go before the
    // context they were made on.
    if (network_) network_->Stop();
    {
        std::lock_guard guard(transportLock_);
        tcp_.reset();
        udp_.reset();
    }
    network_.reset();
}

void Client::Awake() {
    if (!engine::ClaimInstance(instance, this)) return;
    owner_ = true;
    port = 26950;
    if (settings_.port != 0) port = settings_.port;
    ip = settings_.server;
    if (!settings_.replay) {
        network_ = std::make_unique<NetworkThread>();
        network_->RunEvery(kStatsSampleInterval, [this] { SampleStats(); });
    }
}

void Client::SampleStats() {
    if (auto t = tcp()) t->SampleStats();
    if (auto u = udp()) u->SampleStats();
}

void Client::Start() {
    if (!owner_) return;
    if (settings_.replay) {
        // Connected as far as the handlers can tell: the replayed welcome gives
        // the id, and without transports every send is dropped.
        InitializeClientData();
        isConnected = true;
        return;
    }
    CreateTransports();
    ConnectToServer();
    StartConnectionCheck();
}

void Client::OnApplicationQuit() {
    if (owner_) Disconnect();
}

void Client::OnDestroy() {
    if (!owner_) return;
    Disconnect();
    engine::ReleaseInstance(instance, this);
    Shutdown();
    if (packetHandlers == handlers_) packetHandlers.reset();
}

void Client::CreateTransports() {
    auto tcp = std::make_shared<TCP>(*this, network_->context());
    auto udp = std::make_shared<UDP>(*this, network_->context(), ip, port);
    std::shared_ptr<TCP> oldTcp;
    std::shared_ptr<UDP> oldUdp;
    {
        std::lock_guard guard(transportLock_);
        oldTcp = std::exchange(tcp_, std::move(tcp));
        oldUdp = std::exchange(udp_, std::move(udp));
    }
    // A connection check may have started an attempt on the old transports
    // after the disconnect; left open, it would feed a second stream into the
    // dispatch table.
    if (oldTcp) oldTcp->Close();
    if (oldUdp) oldUdp->Close();
}

std::shared_ptr<Client::TCP> Client::tcp() const {
    std::lock_guard guard(transportLock_);
    return tcp_;
}

std::shared_ptr<Client::UDP> Client::udp() const {
    std::lock_guard guard(transportLock_);
    return udp_;
}

void Client::InitializeClientData() {
    packetHandlers = handlers_;
    engine::Log::Info("Initialized packets.");
}

void Client::ConnectToServer() {
    InitializeClientData();
    isConnected = true;
    if (auto t = tcp()) t->Connect();
}

void Client::Disconnect() {
    if (!isConnected.exchange(false)) return;
    if (auto t = tcp()) t->Close();
    auto u = udp();
    // Lost before a welcome: nothing to tear down; the running check reconnects.
    if (!u || !u->HasSocket()) return;
    u->Close();
    myId = 0;
    ThreadManager::ExecuteOnMainThread([] {
        if (Client::instance != nullptr) Client::instance->ConnectionCleanup();
    });
}

void Client::ConnectionCleanup() {
    using Step = ConnectionHooks::CleanupStep;
    ConnectionHooks::RunCleanup(Step::ClosePanels);
    ConnectionHooks::ShowNotification("<color=red>Warning", "You have been disconnected from\nserver!", 3.0f);
    ConnectionHooks::RunCleanup(Step::HideInGameMenu);
    ConnectionHooks::RunCleanup(Step::DestroyPlayers);
    ConnectionHooks::RunCleanup(Step::ClearWorld);
    ConnectionHooks::RunCleanup(Step::ClearDroppedItems);
    ConnectionHooks::RunCleanup(Step::DestroyTransient);
    ConnectionHooks::RunCleanup(Step::ResetSignBar);
    ConnectionHooks::RunCleanup(Step::ClearLists);
    ConnectionHooks::RunCleanup(Step::ShowMenu);
    CreateTransports();
    ConnectionHooks::ShowNotification("<color=red>Error", "Server down.\ntry again later!", 5.0f);
    ConnectToServer();
    StartConnectionCheck();
}

void Client::StartConnectionCheck() {
    // One check at a time: a new attempt replaces the wait of the previous one.
    if (check_) StopRoutine(check_);
    check_ = StartRoutine(ConnectionCheck());
}

engine::Routine Client::ConnectionCheck() {
    co_await engine::WaitUnscaled(kConnectionCheckSeconds);
    check_ = {};
    if (myId.load() != 0) co_return;
    ConnectionHooks::ShowNotification("<color=red>Error", "Cannot connect to the server,\ntrying again!",
                                      5.0f);
    ConnectToServer();
    StartConnectionCheck();
}

}  // namespace tessera
