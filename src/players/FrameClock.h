#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessera {

// One timer thread for every player's animation frame clock. Each clock's
// tick runs on this thread at its own pace (it advances an atomic frame index
// and posts the frame to the main-thread queue); it never touches scene
// objects. A thread per clock would cost a thread start and join on every
// animation change and wake every sleeping clock whenever one wakes.
class FrameClock {
public:
    using Tick = std::function<void()>;

    // The process's clock; its thread runs while any clock does. Start and
    // Stop are called from the main thread only.
    static FrameClock& Shared();

    FrameClock();
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // `tick` runs every `period` seconds from now on; returns the clock's id.
    uint64_t Start(double period, Tick tick);
    // After Stop returns, the clock's tick never runs again (a tick running at
    // that moment has finished). Unknown ids are ignored.
    void Stop(uint64_t id);
    size_t Count() const;

private:
    struct Entry {
        uint64_t id;
        double due;
        double period;
        Tick tick;
    };
    void Run(std::stop_token stop);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    std::jthread thread_;
};

}  // namespace tessera
