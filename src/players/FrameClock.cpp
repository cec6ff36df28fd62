#include "players/FrameClock.h"

#include <algorithm>

#include "engine/core/WorkerClock.h"

namespace tessera {

namespace {

// The longest single sleep, so a clock started while the thread sleeps is
// served on time: a new clock is due one period from now, never earlier.
constexpr double kMaxSleep = 0.05;

}  // namespace

FrameClock& FrameClock::Shared() {
    static FrameClock clock;
    return clock;
}

FrameClock::FrameClock() {
    // The worker clock's state is made first, so it outlives this clock's
    // thread at exit.
    (void)engine::WorkerClock::Now();
}

FrameClock::~FrameClock() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
}

uint64_t FrameClock::Start(double period, Tick tick) {
    bool start = false;
    uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        entries_.push_back({id, engine::WorkerClock::Now() + period, period, std::move(tick)});
        start = !thread_.joinable() || thread_.get_stop_token().stop_requested();
    }
    if (start) {
        // The old thread was told to stop when its last clock went; it ends
        // at once, its sleep cut short.
        if (thread_.joinable()) thread_.join();
        thread_ = engine::WorkerClock::Start([this](std::stop_token stop) { Run(stop); });
    }
    return id;
}

void FrameClock::Stop(uint64_t id) {
    bool empty = false;
    {
        // Ticks run under the same lock, so none is half-way through afterwards.
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
        empty = entries_.empty();
    }
    // No clock left: the thread ends instead of waking for nothing.
    if (empty && thread_.joinable()) thread_.request_stop();
}

size_t FrameClock::Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void FrameClock::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        double wait = kMaxSleep;
        {
            std::lock_guard lock(mutex_);
            const double now = engine::WorkerClock::Now();
            for (Entry& e : entries_) {
                // One tick per wake even when late: a frame is shown, never skipped over.
                if (e.due <= now) {
                    e.tick();
                    e.due += e.period;
                    if (e.due <= now) e.due = now + e.period;
                }
                wait = std::min(wait, e.due - now);
            }
        }
        if (!engine::WorkerClock::SleepFor(stop, std::max(wait, 0.001))) return;
    }
}

}  // namespace tessera
