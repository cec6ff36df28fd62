#include "net/NetSim.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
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

    ~Line() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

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
            lock.unlock();
            ThreadManager::ExecuteOnMainThread(std::move(action));
            lock.lock();
        }
    }

    bool Drop() {
        std::lock_guard lock(mutex);
        return std::uniform_real_distribution<double>(0.0, 100.0)(random) < settings.lossPercent;
    }
};

Line& TheLine() {
    static Line line;
    return line;
}

bool ParseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out == out;
}

}  // namespace

std::optional<NetSimSettings> NetSimSettings::Parse(std::string_view spec, std::string* error) {
    NetSimSettings s;
    auto fail = [&](std::string why) -> std::optional<NetSimSettings> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    while (!spec.empty()) {
        const size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos) return fail(fmt::format("expected KEY=VALUE, got \"{}\"", item));
        const std::string_view key = item.substr(0, eq);
        double value = 0;
        if (!ParseNumber(item.substr(eq + 1), value) || value < 0)
            return fail(fmt::format("\"{}\" needs a number of at least 0", key));
        if (key == "latency" && value <= 60000) {
            s.latencyMs = static_cast<int>(value);
        } else if (key == "jitter" && value <= 60000) {
            s.jitterMs = static_cast<int>(value);
        } else if (key == "loss" && value <= 100) {
            s.lossPercent = value;
        } else if (key == "latency" || key == "jitter" || key == "loss") {
            return fail(fmt::format("\"{}\" is out of range (at most 60000 ms, or 100 %)", key));
        } else {
            return fail(fmt::format("unknown key \"{}\" (latency, jitter, loss)", key));
        }
    }
    return s;
}

std::string NetSimSettings::Describe() const {
    return fmt::format("latency {} ms, jitter {} ms, loss {} %", latencyMs, jitterMs, lossPercent);
}

void NetSim::Configure(const NetSimSettings& settings) {
    Line& line = TheLine();
    {
        std::lock_guard lock(line.mutex);
        line.settings = settings;
    }
    line.active = settings.Active();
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
    const int delay =
        std::max(0, line.settings.latencyMs +
                        (jitter > 0 ? std::uniform_int_distribution<int>(-jitter, jitter)(line.random) : 0));
    Clock::time_point due = Clock::now() + std::chrono::milliseconds(delay);
    if (stream) {
        // The stream never reorders: a message waits at least as long as the one before it.
        due = std::max(due, line.lastStreamDue);
        line.lastStreamDue = due;
    }
    Held h{due, line.nextOrder++, std::move(action)};
    auto at = std::upper_bound(line.held.begin(), line.held.end(), h, [](const Held& a, const Held& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    line.held.insert(at, std::move(h));
    line.wake.notify_one();
}

bool NetSim::DropIncomingDatagram() {
    Line& line = TheLine();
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
    if (line.thread.joinable()) line.thread.join();
    line.active = false;
}

}  // namespace tessera
