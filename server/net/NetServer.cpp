#include "server/net/NetServer.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <random>
#include <unordered_map>

#include "engine/core/Log.h"
#include "server/game/GameServer.h"
#include "server/net/DatagramBatch.h"
#include "server/net/RelayQueue.h"
#include "server/net/RelaySender.h"

namespace tessera::server {
namespace {

int32_t ReadLE(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

struct NetServer::Impl {
    using Clock = std::chrono::steady_clock;

    struct Session : std::enable_shared_from_this<Session> {
        Session(Impl& owner_, asio::ip::tcp::socket s, int id_)
            : owner(owner_),
              socket(std::move(s)),
              id(id_),
              connectedAt(Clock::now()),
              lastHeard(connectedAt) {}

        void Start() {
            std::error_code ignored;
            socket.non_blocking(true, ignored);
            Read();
        }

        // Waits for the stream to become readable and only then reads into
        // the game thread's one scratch buffer, so an idle connection holds
        // no read buffer at all; `pending` keeps just an unfinished frame.
        void Read() {
            auto self = shared_from_this();
            socket.async_wait(asio::ip::tcp::socket::wait_read, [self](std::error_code ec) {
                if (self->closed) return;
                if (ec) {
                    self->owner.Drop(self->id);
                    return;
                }
                auto& scratch = self->owner.readScratch;
                size_t n = self->socket.read_some(asio::buffer(scratch), ec);
                if (ec == asio::error::would_block || ec == asio::error::try_again) {
                    self->Read();
                    return;
                }
                if (ec || n == 0) {
                    self->owner.Drop(self->id);
                    return;
                }
                self->lastHeard = Clock::now();
                self->pending.insert(self->pending.end(), scratch.begin(),
                                     scratch.begin() + static_cast<long>(n));
                if (!self->Cut()) {
                    self->owner.Drop(self->id);
                    return;
                }
                if (!self->closed) self->Read();
            });
        }

        // Cuts complete frames off `pending` and hands them to the game.
        bool Cut() {
            size_t at = 0;
            while (pending.size() - at >= 4) {
                int32_t length = ReadLE(pending.data() + at);
                if (length < 4 || length > kMaxClientFrame) {
                    engine::Log::Warningf("Connection {} sent a frame of length {}", id, length);
                    return false;
                }
                if (pending.size() - at - 4 < static_cast<size_t>(length)) break;
                std::span<const uint8_t> body(pending.data() + at + 4, static_cast<size_t>(length));
                at += 4 + static_cast<size_t>(length);
                if (owner.config.netSim.Active()) {
                    owner.HandLater(*this, body, true);
                    continue;
                }
                if (!owner.game->OnTcpMessage(id, body)) return false;
                if (closed) return true;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(at));
            // A burst may have grown the buffer; an idle connection gives it back.
            if (pending.empty() && pending.capacity() > kKeptPendingBytes) pending.shrink_to_fit();
            return true;
        }

        void Send(const Frame& frame) {
            if (closed) return;
            queuedBytes += frame->size();
            if (queuedBytes > owner.config.maxQueuedBytes) {
                engine::Log::Warningf("Connection {} is not reading; closing it", id);
                // Called from inside the game (often from a loop over a
                // world's players): the game hears of the drop later.
                owner.DropLater(id);
                return;
            }
            queue.push_back(frame);
            if (queue.size() == 1) Write();
        }

        void Write() {
            auto self = shared_from_this();
            asio::async_write(socket, asio::buffer(*queue.front()), [self](std::error_code ec, size_t) {
                if (ec) {
                    self->owner.Drop(self->id);
                    return;
                }
                self->queuedBytes -= self->queue.front()->size();
                self->queue.pop_front();
                if (!self->queue.empty()) self->Write();
            });
        }

        void Shut() {
            closed = true;
            std::error_code ignored;
            socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        }

        Impl& owner;
        asio::ip::tcp::socket socket;
        int id;
        std::vector<uint8_t> pending;
        std::deque<Frame> queue;
        size_t queuedBytes = 0;
        // Set once the connection is ending: it neither reads nor sends again.
        bool closed = false;
        bool hasUdp = false;
        int slot = -1;          // its receiver and state-owner slot in `relayQueue`
        bool loggedIn = false;  // latched: once seen logged in, never counted as unlogged again
        Clock::time_point connectedAt;
        Clock::time_point lastHeard;
        asio::ip::udp::endpoint udpEndpoint;
        asio::ip::tcp::endpoint peer;
        // The simulated network hands this stream's messages on no earlier than this.
        Clock::time_point simulatedDue{};
    };

    // Simulated network: keeps a copy of a received message and gives it to
    // the game after the simulated delay, unless the connection ended by then.
    void HandLater(Session& s, std::span<const uint8_t> body, bool stream) {
        const int jitter = config.netSim.jitterMs;
        const int delay = std::max(
            0, config.netSim.latencyMs +
                   (jitter > 0 ? std::uniform_int_distribution<int>(-jitter, jitter)(simRandom) : 0));
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(delay);
        if (stream) {
            due = std::max(due, s.simulatedDue);
            s.simulatedDue = due;
        }
        auto timer = std::make_shared<asio::steady_timer>(io, due);
        auto copy = std::make_shared<std::vector<uint8_t>>(body.begin(), body.end());
        timer->async_wait([this, timer, copy, id = s.id, stream](std::error_code ec) {
            if (ec) return;
            auto it = sessions.find(id);
            if (it == sessions.end() || it->second->closed) return;
            const bool ok = stream ? game->OnTcpMessage(id, *copy) : game->OnUdpMessage(id, *copy);
            if (!ok && stream) Drop(id);
        });
    }
    bool SimulatedLoss() {
        return config.netSim.lossPercent > 0 &&
               std::uniform_real_distribution<double>(0.0, 100.0)(simRandom) < config.netSim.lossPercent;
    }
    std::mt19937 simRandom{0x5e7e5};

    static constexpr size_t kKeptPendingBytes = 4096;

    explicit Impl(NetConfig c)
        : config(std::move(c)),
          acceptor(io),
          udp(io),
          tick(io),
          save(io),
          acceptRetry(io),
          sweep(io),
          pool(2),
          readScratch(64 * 1024) {
        auto address = asio::ip::make_address(config.bindAddress);
        // With port 0 the stream's free port may be taken for datagrams;
        // then another pair is tried.
        for (int attempt = 0;; ++attempt) {
            try {
                Bind(address);
                if (config.relayThreads > 0)
                    relay = std::make_unique<RelaySender>(udp.native_handle(), config.relayThreads);
                return;
            } catch (const std::system_error&) {
                if (config.port != 0 || attempt >= 20) throw;
                std::error_code ignored;
                acceptor.close(ignored);
                udp.close(ignored);
            }
        }
    }

    void Bind(const asio::ip::address& address) {
        asio::ip::tcp::endpoint endpoint(address, config.port);
        acceptor.open(endpoint.protocol());
        acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        acceptor.bind(endpoint);
        acceptor.listen();
        uint16_t port = acceptor.local_endpoint().port();
        udp.open(address.is_v6() ? asio::ip::udp::v6() : asio::ip::udp::v4());
        udp.bind(asio::ip::udp::endpoint(address, port));
        udp.non_blocking(true);
        // Movements pile up while a turn sends its relays; the system's
        // default buffer holds only a few hundred small datagrams, and what
        // overflows it is lost before the game sees it. Best effort: the
        // system caps both sizes.
        std::error_code ignored;
        udp.set_option(asio::socket_base::receive_buffer_size(kDatagramBufferBytes), ignored);
        udp.set_option(asio::socket_base::send_buffer_size(kDatagramBufferBytes), ignored);
    }

    void Accept() {
        acceptor.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
            if (ec) {
                if (ec == asio::error::operation_aborted) return;
                // Out of descriptors or similar: try again shortly instead of spinning.
                acceptRetry.expires_after(std::chrono::milliseconds(100));
                acceptRetry.async_wait([this](std::error_code waitError) {
                    if (!waitError) Accept();
                });
                return;
            }
            std::error_code ignored;
            asio::ip::tcp::endpoint peer = socket.remote_endpoint(ignored);
            if (ignored || !Admit(peer.address())) {
                socket.close(ignored);
                Accept();
                return;
            }
            socket.set_option(asio::ip::tcp::no_delay(true), ignored);
            socket.set_option(asio::socket_base::keep_alive(true), ignored);
            if (config.sendBufferBytes > 0)
                socket.set_option(asio::socket_base::send_buffer_size(config.sendBufferBytes), ignored);
            int id = nextID++;
            auto session = std::make_shared<Session>(*this, std::move(socket), id);
            session->peer = peer;
            session->slot = relayQueue.AddReceiver();
            sessions[id] = session;
            byAddress[peer.address()].push_back(id);
            sessionCount = sessions.size();
            game->OnConnect(id, peer.address().to_string());
            if (!session->closed) session->Start();
            Accept();
        });
    }

    bool LoggedIn(Session& s) {
        if (!s.loggedIn && game->LoggedIn(s.id)) s.loggedIn = true;
        return s.loggedIn;
    }

    // Whether a new connection from `address` gets a session: the total
    // stays under the descriptor bound, and one address can neither hold
    // every slot nor park many connections that never log in.
    bool Admit(const asio::ip::address& address) {
        if (sessions.size() >= config.maxSessions) return false;
        auto it = byAddress.find(address);
        if (it == byAddress.end()) return true;
        if (it->second.size() >= config.maxPerAddress) return false;
        size_t unlogged = 0;
        for (int id : it->second) {
            auto s = sessions.find(id);
            if (s != sessions.end() && !LoggedIn(*s->second)) ++unlogged;
        }
        return unlogged < config.maxUnloggedPerAddress;
    }

    void Receive() {
        udp.async_receive_from(asio::buffer(datagram), sender, [this](std::error_code ec, size_t n) {
            if (ec == asio::error::operation_aborted) return;
            if (!ec) OnDatagram(n);
            // What else already waits is taken in the same turn, so the relays
            // it causes leave together in one flush; the bound leaves streams
            // and timers their turn under a flood.
            for (int i = 0; i < kDatagramsPerTurn && !stopping; ++i) {
                std::error_code more;
                size_t m = udp.receive_from(asio::buffer(datagram), sender, 0, more);
                if (more) break;
                OnDatagram(m);
            }
            Receive();
        });
    }
    static constexpr int kDatagramsPerTurn = 4096;
    static constexpr int kDatagramBufferBytes = 4 << 20;

    // Relays queued during a turn leave once it ends, together.
    void QueueFlush() {
        if (flushPosted) return;
        flushPosted = true;
        asio::post(io, [this] {
            flushPosted = false;
            if (!stopping) relayQueue.Flush(udp.native_handle());
        });
    }

    // Datagram frame: int client id, then either nothing (registration) or
    // int length and the body. Anything else is dropped silently.
    void OnDatagram(size_t n) {
        if (n < 4) return;
        int id = ReadLE(datagram.data());
        auto it = sessions.find(id);
        if (it == sessions.end()) return;
        Session& s = *it->second;
        if (s.closed) return;
        if (n == 4) {
            // The client sends from its stream's local port, so only the
            // stream's own peer may claim the datagram address; ids are
            // sequential and another process on the same host must not take
            // over a player's movement.
            if (!s.hasUdp && sender.address() == s.peer.address() && sender.port() == s.peer.port()) {
                s.hasUdp = true;
                s.udpEndpoint = sender;
                relayQueue.SetEndpoint(s.slot, sender);
                s.lastHeard = Clock::now();
            }
            return;
        }
        if (!s.hasUdp || sender != s.udpEndpoint || n < 8) return;
        s.lastHeard = Clock::now();
        int32_t length = ReadLE(datagram.data() + 4);
        if (length < 4 || static_cast<size_t>(length) > n - 8) return;
        const std::span<const uint8_t> body(datagram.data() + 8, static_cast<size_t>(length));
        if (config.netSim.Active()) {
            if (!SimulatedLoss()) HandLater(s, body, false);
            return;
        }
        if (!game->OnUdpMessage(id, body)) return;
    }

    void Drop(int id) {
        auto it = sessions.find(id);
        if (it == sessions.end()) return;
        auto session = it->second;
        sessions.erase(it);
        sessionCount = sessions.size();
        auto byIt = byAddress.find(session->peer.address());
        if (byIt != byAddress.end()) {
            std::erase(byIt->second, id);
            if (byIt->second.empty()) byAddress.erase(byIt);
        }
        session->Shut();
        relayQueue.RemoveReceiver(session->slot);
        game->OnDisconnect(id);
    }

    // Ends a connection from inside a game call: the session stops reading
    // and sending now, and the game hears of it in a handler of its own.
    void DropLater(int id) {
        auto it = sessions.find(id);
        if (it == sessions.end() || it->second->closed) return;
        it->second->closed = true;
        asio::post(io, [this, id] { Drop(id); });
    }

    static Clock::duration Seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    }

    // Closes connections that did not log in in time or went silent.
    void ScheduleSweep() {
        const double shortest = config.idleSeconds > 0.0 ? std::min(config.loginSeconds, config.idleSeconds)
                                                         : config.loginSeconds;
        double every = std::clamp(shortest / 4.0, 0.02, 1.0);
        sweep.expires_after(Seconds(every));
        sweep.async_wait([this](std::error_code ec) {
            if (ec) return;
            auto now = Clock::now();
            std::vector<int> late;
            for (auto& [id, s] : sessions) {
                if (s->closed) continue;
                if (config.idleSeconds > 0.0 && now - s->lastHeard > Seconds(config.idleSeconds)) {
                    late.push_back(id);
                } else if (!LoggedIn(*s) && now - s->connectedAt > Seconds(config.loginSeconds)) {
                    late.push_back(id);
                }
            }
            for (int id : late) {
                engine::Log::Infof("Connection {} timed out", id);
                Drop(id);
            }
            ScheduleSweep();
        });
    }

    void ScheduleTick() {
        tick.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
            std::chrono::duration<double>(config.tickSeconds)));
        tick.async_wait([this](std::error_code ec) {
            if (ec) return;
            game->Tick();
            ScheduleTick();
        });
    }

    void ScheduleSave() {
        save.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
            std::chrono::duration<double>(config.saveSeconds)));
        save.async_wait([this](std::error_code ec) {
            if (ec) return;
            try {
                game->SaveChanges();
            } catch (const std::exception& e) {
                engine::Log::Errorf("Saving failed: {}", e.what());
            }
            ScheduleSave();
        });
    }

    void Shutdown() {
        if (stopping) return;
        stopping = true;
        std::error_code ignored;
        acceptor.close(ignored);
        // The relay threads send on the socket's descriptor, which must not
        // be closed (and perhaps reused) under them.
        if (relay) relay->Stop();
        udp.close(ignored);
        tick.cancel();
        acceptRetry.cancel();
        save.cancel();
        sweep.cancel();
        while (!sessions.empty())
            Drop(sessions.begin()->first);
        try {
            game->SaveAll();
        } catch (const std::exception& e) {
            engine::Log::Errorf("Saving failed: {}", e.what());
        }
        io.stop();
    }

    NetConfig config;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::udp::socket udp;
    asio::steady_timer tick;
    asio::steady_timer save;
    asio::steady_timer acceptRetry;
    asio::steady_timer sweep;
    asio::thread_pool pool;
    std::vector<uint8_t> readScratch;  // shared by every session's reads, on the game thread
    std::array<uint8_t, 2048> datagram{};
    asio::ip::udp::endpoint sender;
    std::unordered_map<int, std::shared_ptr<Session>> sessions;
    std::atomic<size_t> sessionCount = 0;
    std::unordered_map<asio::ip::address, std::vector<int>> byAddress;  // session ids per peer address
    // Declared after `udp`, so its threads end before the socket closes.
    std::unique_ptr<RelaySender> relay;
    // Relays sent by the game thread itself (without relay threads).
    RelayQueue relayQueue;
    bool flushPosted = false;
    GameServer* game = nullptr;
    int nextID = 1;
    bool stopping = false;
};

NetServer::NetServer(NetConfig config) : impl(std::make_unique<Impl>(std::move(config))) {}

NetServer::~NetServer() {
    impl->pool.join();
}

uint16_t NetServer::Port() const {
    return impl->acceptor.local_endpoint().port();
}

void NetServer::Attach(GameServer& game) {
    impl->game = &game;
}

void NetServer::Run() {
    impl->Accept();
    impl->Receive();
    impl->ScheduleTick();
    impl->ScheduleSave();
    impl->ScheduleSweep();
    impl->io.run();
    // Finish hashing jobs so none completes into a destroyed game.
    impl->pool.join();
}

void NetServer::Stop() {
    asio::post(impl->io, [this] { impl->Shutdown(); });
}

void NetServer::SendTcp(int clientID, const Frame& frame) {
    auto it = impl->sessions.find(clientID);
    if (it != impl->sessions.end()) it->second->Send(frame);
}

void NetServer::SendUdp(int clientID, const Frame& frame) {
    auto it = impl->sessions.find(clientID);
    if (it == impl->sessions.end()) return;
    Impl::Session& s = *it->second;
    if (s.closed) return;
    if (!s.hasUdp) {
        s.Send(frame);
        return;
    }
    if (impl->SimulatedLoss()) return;
    if (impl->relay) {
        // The same path as the world's relays keeps this client's datagrams in order.
        impl->relay->Begin(frame);
        impl->relay->Add(clientID, s.udpEndpoint);
        impl->relay->Commit();
        return;
    }
    impl->relayQueue.Begin(frame);
    impl->relayQueue.Add(s.slot);
    impl->QueueFlush();
}

void NetServer::SendUdpToMany(const std::vector<int>& clientIDs, const Frame& frame) {
    SendUdpState(clientIDs, -1, frame);
}

void NetServer::SendUdpState(const std::vector<int>& clientIDs, int ownerID, const Frame& frame) {
    RelaySender* relay = impl->relay.get();
    int key = RelayQueue::kEvent;
    if (relay) {
        relay->Begin(frame);
    } else {
        auto owner = ownerID >= 0 ? impl->sessions.find(ownerID) : impl->sessions.end();
        if (owner != impl->sessions.end()) key = owner->second->slot;
        impl->relayQueue.Begin(frame, key);
    }
    for (int id : clientIDs) {
        auto it = impl->sessions.find(id);
        if (it == impl->sessions.end()) continue;
        Impl::Session& s = *it->second;
        if (s.closed) {
            continue;
        } else if (!s.hasUdp) {
            s.Send(frame);
        } else if (impl->SimulatedLoss()) {
            continue;
        } else if (relay) {
            relay->Add(id, s.udpEndpoint);
        } else {
            impl->relayQueue.Add(s.slot);
        }
    }
    if (relay) {
        relay->Commit();
        return;
    }
    impl->QueueFlush();
}

size_t NetServer::Sessions() const {
    return impl->sessionCount.load();
}

uint64_t NetServer::RelayedDatagrams() const {
    return (impl->relay ? impl->relay->Sent() : 0) + impl->relayQueue.Sent();
}

uint64_t NetServer::DroppedDatagrams() const {
    return (impl->relay ? impl->relay->Dropped() : 0) + impl->relayQueue.Lost();
}

uint64_t NetServer::SupersededDatagrams() const {
    return impl->relayQueue.Superseded();
}

void NetServer::Close(int clientID) {
    asio::post(impl->io, [this, clientID] { impl->Drop(clientID); });
}

void NetServer::RunBlocking(std::function<void()> work, std::function<void()> done) {
    asio::post(impl->pool, [this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        asio::post(impl->io, std::move(done));
    });
}

}  // namespace tessera::server
