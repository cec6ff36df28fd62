/*
 * Simulates a slow, lossy connection on the client. Deliver passes a message straight to the
 * main-thread queue while the simulation is off; otherwise it files the message in a sorted queue,
 * from which a single thread hands it on when due. Datagram loss is decided separately by the two
 * Drop functions, which also keep the counters. All of it shares one Line object, whose mutex
 * guards the queue, the random generator and the stream's last due time.
 */
#include "net/NetSim.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "net/ThreadManager.h"

namespace tessera {
namespace {

using Clock = std::chrono::steady_clock;

// The order number breaks ties between equal due times, so such messages leave in the order they
// were delivered.
struct Held {
    Clock::time_point due;
    uint64_t order = 0;
    MainThreadAction action;
};

// The delay line: one thread that hands each held message on when it is due.
struct Line {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Held> held;  // kept sorted by (due, order)
    std::thread thread;
    bool stopping = false;
    uint64_t nextOrder = 0;
    Clock::time_point lastStreamDue{};
    std::mt19937 random{0x7e55e7a};
    NetSimSettings settings;
    std::atomic<bool> active{false};
    std::atomic<uint64_t> in{0}, inLost{0}, out{0}, outLost{0};

    // The flag is set under the mutex so that the thread cannot miss it between testing it and
    // starting to wait.
    ~Line() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

    // Every wait is followed by a fresh look at the queue: the wake may mean a stop, a new message
    // due sooner than the front, or nothing at all.
    void Run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (held.empty()) {
                wake.wait(lock);
                continue;
            }
            if (Clock::now() < held.front().due) {
                wake.wait_until(lock, held.front().due);
                continue;
            }
            MainThreadAction action = std::move(held.front().action);
            held.pop_front();
            // The lock is released during the hand-over so that threads calling Deliver or Drop
            // need not wait for the main-thread queue.
            lock.unlock();
            ThreadManager::ExecuteOnMainThread(std::move(action));
            lock.lock();
        }
    }

    // Draws from 0 up to 100, so a loss of 2.5 drops the draws below 2.5 and a loss of 0 drops
    // none.
    bool Drop() {
        std::lock_guard lock(mutex);
        return std::uniform_real_distribution<double>(0.0, 100.0)(random) < settings.lossPercent;
    }
};

Line& TheLine() {
    static Line line;
    return line;
}

}  // namespace

void NetSim::Configure(const NetSimSettings& settings) {
    Line& line = TheLine();
    {
        std::lock_guard lock(line.mutex);
        line.settings = settings;
    }
    line.active = settings.Active();
    // A running thread is kept when settings change. It also outlives inactive settings, so
    // messages already held still leave at their due times.
    if (settings.Active() && !line.thread.joinable()) {
        line.stopping = false;
        line.thread = std::thread([&line] { line.Run(); });
    }
}

const NetSimSettings& NetSim::settings() {
    return TheLine().settings;
}
bool NetSim::active() {
    return TheLine().active.load();
}

void NetSim::Deliver(MainThreadAction action, bool stream) {
    Line& line = TheLine();
    if (!line.active.load()) {
        ThreadManager::ExecuteOnMainThread(std::move(action));
        return;
    }
    std::lock_guard lock(line.mutex);
    const int jitter = line.settings.jitterMs;
    // With 100 ms latency and 20 ms jitter the delay is 80 to 120 ms; jitter larger than the
    // latency is cut off at 0.
    const int delay =
        std::max(0, line.settings.latencyMs +
                        (jitter > 0 ? std::uniform_int_distribution<int>(-jitter, jitter)(line.random) : 0));
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(delay);
    if (stream) {
        // The stream never reorders: a message waits at least as long as the one before it.
        due = std::max(due, line.lastStreamDue);
        line.lastStreamDue = due;
    }
    // If one stream message is due at 150 ms and the next draws 130, the second is also set to 150
    // and its higher order number keeps it behind.
    Held h{due, line.nextOrder++, std::move(action)};
    auto at = std::upper_bound(line.held.begin(), line.held.end(), h, [](const Held& a, const Held& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    line.held.insert(at, std::move(h));
    line.wake.notify_one();
}

bool NetSim::DropIncomingDatagram() {
    Line& line = TheLine();
    // Counted even while the simulation is off.
    ++line.in;
    if (!line.active.load() || !line.Drop()) return false;
    ++line.inLost;
    return true;
}

bool NetSim::DropOutgoingDatagram() {
    Line& line = TheLine();
    ++line.out;
    if (!line.active.load() || !line.Drop()) return false;
    ++line.outLost;
    return true;
}

NetSim::Counters NetSim::counters() {
    Line& line = TheLine();
    return {line.in.load(), line.inLost.load(), line.out.load(), line.outLost.load()};
}

std::string_view NetSim::OverlayLine() {
    if (!active()) return {};
    const Counters c = counters();
    const NetSimSettings& s = settings();
    auto percent = [](uint64_t lost, uint64_t all) {
        return all ? 100.0 * static_cast<double>(lost) / static_cast<double>(all) : 0.0;
    };
    static char buffer[96];
    const auto written = fmt::format_to_n(
        buffer, sizeof buffer, "NET SIM {} MS JITTER {} MS  UDP LOST IN {:.1f}% OUT {:.1f}%", s.latencyMs,
        s.jitterMs, percent(c.datagramsInLost, c.datagramsIn), percent(c.datagramsOutLost, c.datagramsOut));
    // format_to_n reports the length the full text would have had, so it is capped at the buffer.
    return {buffer, std::min(written.size, sizeof buffer)};
}

void NetSim::Stop() {
    Line& line = TheLine();
    {
        std::lock_guard lock(line.mutex);
        line.stopping = true;
        line.held.clear();
    }
    line.wake.notify_all();
    // Joining leaves the thread unjoinable, which lets a later Configure start a new one.
    if (line.thread.joinable()) line.thread.join();
    line.active = false;
}

}  // namespace tessera
