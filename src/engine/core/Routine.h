#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

struct RoutineEntry;

// The return type of a routine: a C++20 coroutine that runs on the main
// thread. Start one with Component::StartRoutine, or co_await it from another
// routine (the caller resumes when it finishes; its exception propagates).
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() const& noexcept { return {handle_}; }

private:
    Handle handle_;
};

// What a suspended routine waits for. Every wait resumes on a later frame,
// never the one it started in.
struct WaitCondition {
    enum class Kind { Frame, ScaledTime, UnscaledTime, Predicate };
    Kind kind = Kind::Frame;
    uint64_t minFrame = 0;
    double until = 0.0;
    std::function<bool()> predicate;
};

struct WaitAwaiter {
    WaitCondition condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}
};

// Resumes on the first frame whose scene time is at or past now + seconds
// (never the current frame, so Wait(0) is the next frame).
WaitAwaiter Wait(double seconds);
// The same on unscaled time (not affected by Time::timeScale).
WaitAwaiter WaitUnscaled(double seconds);
WaitAwaiter NextFrame();
// Checks `predicate` once per frame from the next frame on.
WaitAwaiter WaitUntil(std::function<bool()> predicate);

// Runs every started routine of the scene; each owner component keeps its
// routines, which end with it.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopEverything();
    // Resumes every routine whose wait is over. Routines started while it runs
    // are not resumed in the same pass.
    void Tick();
    size_t Count() const;

    // Named delayed calls; they survive deactivation and end with their owner.
    void Invoke(Component* owner, std::string name, double delay, std::function<void()> fn, double repeat);
    void CancelInvoke(const Component* owner, std::string_view name);
    bool IsInvoking(const Component* owner, std::string_view name) const;
    void TickInvokes();

private:
    friend struct WaitAwaiter;
    friend struct Routine::promise_type::FinalAwaiter;
    void Resume(RoutineEntry& entry);
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    uint64_t nextId_ = 1;

    struct PendingInvoke {
        ObjectId owner;
        std::string name;
        double due;
        double repeat;
        uint64_t createdFrame;
        std::function<void()> fn;
        bool cancelled = false;
    };
    std::vector<PendingInvoke> invokes_;
};

// Calls fn after `delay` seconds of scene time, under a name that CancelInvoke takes.
void Invoke(Component* owner, std::string name, double delay, std::function<void()> fn);
void InvokeRepeating(Component* owner, std::string name, double delay, double rate, std::function<void()> fn);
void CancelInvoke(const Component* owner, std::string_view name);
bool IsInvoking(const Component* owner, std::string_view name);

}  // namespace engine
