/*
 * Relays one client's stream and datagrams to a server on loopback and, once told to meddle, adds
 * made-up messages to what the client receives. A single thread does the socket work: Run polls,
 * hands ready streams to Accept, FromClient or FromServer, moves datagrams, then calls SlipIn when
 * one is due. Server bytes go on as whole frames, so a slipped-in frame lands between two real
 * ones. The public methods run on the caller's thread and share settings through a mutex, and
 * counters and the sighting time through atomics.
 */
#include "MeddlingProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tessera::test {
namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Needed because sockets are bound to port 0 and the system picks the number.
uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// Throws when no socket can be made, but returns -1 when the port is taken, so that callers can
// try another.
int Bound(int type, uint16_t port) {
    int fd = socket(AF_INET, type, 0);
    if (fd < 0) throw std::runtime_error("socket");
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a = Loopback(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A write that gives up after a while instead of hanging the proxy on a
// peer that stopped reading.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    // One send may take only part of the data. MSG_NOSIGNAL turns a write to a closed peer into an
    // error instead of a SIGPIPE that would end the process. After a failure part of a frame may
    // already be out, so callers drop the pair.
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The two seconds apply to each send call, not to a whole WriteAll.
void SetSendTimeout(int fd) {
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Resetting to -1 makes a second call harmless and keeps Run from polling a closed descriptor.
void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

struct MeddlingProxy::Impl {
    uint16_t serverPort = 0;
    int listener = -1, udp = -1;
    // The current pair; only the proxy thread touches these.
    int client = -1, upstream = -1, upstreamUdp = -1;
    // Where the client's latest datagram came from; replies and slipped-in datagrams go there.
    sockaddr_in clientUdp{};
    bool clientUdpKnown = false;
    std::vector<uint8_t> pending;  // server bytes not yet a whole frame

    std::atomic<int32_t> watched = -1;
    // Steady-clock seconds; negative means not seen yet.
    std::atomic<double> seenAt = -1.0;
    std::atomic<long long> frames = 0, datagrams = 0;
    std::atomic<int> connections = 0;

    std::mutex mutex;  // guards the meddling settings
    Maker frameMaker, datagramMaker;
    double period = 0.0;
    bool meddling = false;

    std::atomic<bool> stop = false;
    std::thread thread;

    // Both sides go together. A partial frame left in pending would shift every frame boundary of
    // the next connection.
    void DropPair() {
        Close(client);
        Close(upstream);
        Close(upstreamUdp);
        clientUdpKnown = false;
        pending.clear();
    }

    void Accept() {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) return;
        // A new client replaces the current one.
        DropPair();
        client = fd;
        SetSendTimeout(client);
        // The server takes datagrams only from the port of the stream they
        // belong to, so both upstream sockets share one local port.
        for (int tries = 0; tries < 50 && upstream < 0; ++tries) {
            int tcp = Bound(SOCK_STREAM, 0);
            if (tcp < 0) continue;
            int dgram = Bound(SOCK_DGRAM, PortOf(tcp));
            if (dgram < 0) {
                // The stream's port number is taken for datagrams: give it up and draw another.
                close(tcp);
                continue;
            }
            sockaddr_in server = Loopback(serverPort);
            if (connect(tcp, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 ||
                connect(dgram, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
                // A refused connection ends the tries; the client is closed below and may connect
                // again.
                close(tcp);
                close(dgram);
                break;
            }
            upstream = tcp;
            upstreamUdp = dgram;
        }
        if (upstream < 0) {
            Close(client);
            return;
        }
        SetSendTimeout(upstream);
        ++connections;
    }

    void FromClient() {
        uint8_t buffer[65536];
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0 || !WriteAll(upstream, buffer, static_cast<size_t>(n))) DropPair();
    }

    void FromServer() {
        uint8_t buffer[65536];
        ssize_t n = recv(upstream, buffer, sizeof buffer, 0);
        if (n <= 0) {
            DropPair();
            return;
        }
        pending.insert(pending.end(), buffer, buffer + n);
        // Counts the bytes that form whole frames. With 30 bytes holding frames of 4+10 and 4+20,
        // the first moves it to 14; the 12 body bytes left are short of 20, so 14 are sent and 16
        // wait.
        size_t at = 0;
        while (pending.size() - at >= 4) {
            int32_t length = 0;
            std::memcpy(&length, pending.data() + at, 4);
            if (length < 0) {  // not a frame of ours to split; pass it on whole
                at = pending.size();
                break;
            }
            if (pending.size() - at - 4 < static_cast<size_t>(length)) break;
            // Only the first sighting is timed, just before the frame is passed on.
            if (length >= 4 && seenAt.load() < 0) {
                int32_t id = 0;
                std::memcpy(&id, pending.data() + at + 4, 4);
                if (id == watched.load()) seenAt = Now();
            }
            at += 4 + static_cast<size_t>(length);
        }
        if (at > 0) {
            if (!WriteAll(client, pending.data(), at)) {
                DropPair();
                return;
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }

    // Runs on every pass, ready or not, hence MSG_DONTWAIT. It moves at most one datagram each
    // way; others still queued make the next poll return at once.
    void Datagrams() {
        uint8_t buffer[65536];
        if (udp >= 0) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n =
                recvfrom(udp, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            if (n >= 0 && upstreamUdp >= 0) {
                clientUdp = from;
                clientUdpKnown = true;
                send(upstreamUdp, buffer, static_cast<size_t>(n), MSG_DONTWAIT);
            }
        }
        if (upstreamUdp >= 0) {
            ssize_t n = recv(upstreamUdp, buffer, sizeof buffer, MSG_DONTWAIT);
            // Replies that arrive before the client's address is known are read and dropped.
            if (n >= 0 && clientUdpKnown)
                sendto(udp, buffer, static_cast<size_t>(n), MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&clientUdp), sizeof clientUdp);
        }
    }

    void SlipIn() {
        Maker f, d;
        {
            // The makers are copied so that they run without the lock. One message may therefore
            // still go out just after StopMeddling.
            std::lock_guard lock(mutex);
            if (!meddling) return;
            f = frameMaker;
            d = datagramMaker;
        }
        if (client >= 0 && f) {
            Bytes body = f();
            const auto length = static_cast<int32_t>(body.size());
            // The prefix counts the body alone: a body of 10 bytes makes a frame of 14.
            Bytes frame(4);
            std::memcpy(frame.data(), &length, 4);
            frame.insert(frame.end(), body.begin(), body.end());
            if (WriteAll(client, frame.data(), frame.size()))
                ++frames;
            else
                DropPair();
        }
        // A failed frame write above has already cleared clientUdpKnown, so no datagram follows
        // it.
        if (clientUdpKnown && d) {
            Bytes body = d();
            const auto length = static_cast<int32_t>(body.size());
            Bytes datagram(4);
            std::memcpy(datagram.data(), &length, 4);
            datagram.insert(datagram.end(), body.begin(), body.end());
            if (sendto(udp, datagram.data(), datagram.size(), MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&clientUdp), sizeof clientUdp) >= 0)
                ++datagrams;
        }
    }

    void Run() {
        double next = Now();
        while (!stop) {
            pollfd fds[5];
            int count = 0;
            auto add = [&](int fd) {
                if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
            };
            add(listener);
            add(udp);
            add(client);
            add(upstream);
            add(upstreamUdp);
            // The 10 ms cap bounds how long an idle pass takes to notice stop or new settings.
            // While meddling, the wait shrinks to the time left, cut to whole milliseconds: 1.5 ms
            // polls for 1, then for 0.
            double wait = 0.01;
            {
                std::lock_guard lock(mutex);
                if (meddling) wait = std::max(0.0, std::min(wait, next - Now()));
            }
            poll(fds, static_cast<nfds_t>(count), static_cast<int>(wait * 1000.0));
            for (int i = 0; i < count; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const int fd = fds[i].fd;
                // Compared with the current members, since an earlier handler in this pass may
                // have dropped the pair.
                if (fd == listener)
                    Accept();
                else if (fd == client && client >= 0)
                    FromClient();
                else if (fd == upstream && upstream >= 0)
                    FromServer();
            }
            Datagrams();
            double step = 0.0;
            {
                std::lock_guard lock(mutex);
                step = meddling ? period : 0.0;
            }
            if (step > 0.0 && Now() >= next) {
                SlipIn();
                // Counted from now, so a late pass is not made up for with a burst.
                next = Now() + step;
            }
        }
        DropPair();
    }
};

MeddlingProxy::MeddlingProxy(uint16_t serverPort) : impl_(std::make_unique<Impl>()) {
    impl_->serverPort = serverPort;
    // Clients use one port number for both stream and datagrams, so a listener whose number is
    // taken for datagrams is closed and redrawn.
    for (int tries = 0; tries < 50 && impl_->udp < 0; ++tries) {
        impl_->listener = Bound(SOCK_STREAM, 0);
        if (impl_->listener < 0) continue;
        impl_->udp = Bound(SOCK_DGRAM, PortOf(impl_->listener));
        if (impl_->udp < 0) Close(impl_->listener);
    }
    if (impl_->udp < 0 || listen(impl_->listener, 8) != 0) throw std::runtime_error("proxy: no port");
    // Started last, since Run reads the descriptors set above.
    impl_->thread = std::thread([this] { impl_->Run(); });
}

MeddlingProxy::~MeddlingProxy() {
    impl_->stop = true;
    // Joined before closing, as the thread polls both sockets until it ends.
    impl_->thread.join();
    Close(impl_->listener);
    Close(impl_->udp);
}

uint16_t MeddlingProxy::port() const {
    return PortOf(impl_->listener);
}

// Applies to frames split from now on; after a first sighting, a new id changes nothing.
void MeddlingProxy::WatchFor(int32_t id) {
    impl_->watched = id;
}
double MeddlingProxy::SeenAt() const {
    return impl_->seenAt.load();
}

// The makers are called on the proxy thread. A period of zero or less slips nothing in.
void MeddlingProxy::Meddle(Maker frames, Maker datagrams, double period) {
    std::lock_guard lock(impl_->mutex);
    impl_->frameMaker = std::move(frames);
    impl_->datagramMaker = std::move(datagrams);
    impl_->period = period;
    impl_->meddling = true;
}

void MeddlingProxy::StopMeddling() {
    std::lock_guard lock(impl_->mutex);
    impl_->meddling = false;
}

long long MeddlingProxy::FramesSlippedIn() const {
    return impl_->frames.load();
}
long long MeddlingProxy::DatagramsSlippedIn() const {
    return impl_->datagrams.load();
}
// Counts clients that were also connected to the server; dropping a pair does not lower it.
int MeddlingProxy::Connections() const {
    return impl_->connections.load();
}

}  // namespace tessera::test
