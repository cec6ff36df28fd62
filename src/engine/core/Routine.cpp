/*
 * Runs coroutines and named delayed calls against the scene clock. Start resumes a new routine at
 * once; when it waits, the awaiter stores the suspended coroutine and its condition in the entry
 * g_running points to, and a later Tick resumes it once the condition holds. A nested routine
 * passes control back to its parent through the final awaiter, so one entry covers a whole chain
 * of awaits. Delayed calls live in a separate list that TickInvokes polls, and the Stop methods
 * for single routines and owners leave them alone.
 */
#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

// The entry owns the frame of top, the outermost coroutine. leaf is the coroutine to resume next,
// which differs from top while top awaits a nested routine.
struct RoutineEntry {
    uint64_t id = 0;
    ObjectId owner;
    Routine::Handle top;
    std::coroutine_handle<> leaf;
    WaitCondition condition;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;
};

namespace {

// Absorbs rounding in summed frame times, so a wait that is due by a hair's breadth does not slip
// to the next frame.
constexpr double kTimeEpsilon = 1e-6;
RoutineEntry* g_running = nullptr;

bool IsReady(const WaitCondition& c) {
    if (Time::frameCount < c.minFrame) return false;
    switch (c.kind) {
        case WaitCondition::Kind::Frame:
            return true;
        case WaitCondition::Kind::ScaledTime:
            return Time::time + kTimeEpsilon >= c.until;
        case WaitCondition::Kind::UnscaledTime:
            return Time::unscaledTime + kTimeEpsilon >= c.until;
        case WaitCondition::Kind::Predicate:
            // An empty predicate counts as met, since calling an empty std::function would throw.
            return !c.predicate || c.predicate();
    }
    return true;
}

void Finish(RoutineEntry& e) {
    if (e.top) {
        // Exceptions of nested routines end up here too, rethrown level by level in
        // Awaiter::await_resume. A routine stopped midway is not done, so it has no error to
        // report.
        if (e.top.done() && e.top.promise().error) {
            try {
                std::rethrow_exception(e.top.promise().error);
            } catch (const std::exception& ex) {
                Log::Errorf("Routine failed: {}", ex.what());
            } catch (...) {
                Log::Error("Routine failed with an unknown error");
            }
        }
        e.top.destroy();
        e.top = {};
    }
    e.leaf = {};
    e.finished = true;
}

}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // Returning the parent's handle resumes it directly. The outermost routine has no parent, so
    // the no-op handle returns control to Resume, with the frame still intact for Finish to read
    // and destroy.
    if (auto cont = h.promise().continuation) return cont;
    return std::noop_coroutine();
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) {
    // A wait begun in frame 10 gets minFrame 11, so even a zero delay or an already true predicate
    // lets one frame pass.
    condition.minFrame = Time::frameCount + 1;
    if (!g_running) {
        Log::Error("A routine waited outside the routine scheduler; it will never resume");
        return;
    }
    g_running->leaf = h;
    g_running->condition = std::move(condition);
}

WaitAwaiter Wait(double seconds) {
    WaitAwaiter w;
    w.condition.kind = WaitCondition::Kind::ScaledTime;
    w.condition.until = Time::time + seconds;
    return w;
}

WaitAwaiter WaitUnscaled(double seconds) {
    WaitAwaiter w;
    w.condition.kind = WaitCondition::Kind::UnscaledTime;
    w.condition.until = Time::unscaledTime + seconds;
    return w;
}

WaitAwaiter NextFrame() {
    return {};
}

WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    WaitAwaiter w;
    w.condition.kind = WaitCondition::Kind::Predicate;
    w.condition.predicate = std::move(predicate);
    return w;
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    // A routine may start another from its body, which nests Resume; restoring the previous entry
    // lets the outer routine register its own next wait.
    RoutineEntry* previous = g_running;
    g_running = &e;
    e.running = true;
    std::coroutine_handle<> leaf = e.leaf;
    // Cleared before resuming so that a new wait can fill it. If none does, Tick finds no leaf and
    // leaves the entry alone.
    e.leaf = {};
    leaf.resume();
    e.running = false;
    g_running = previous;
    // Stop requests made during the run are honoured here, because a coroutine frame must be
    // suspended before it can be destroyed.
    if (e.stopRequested || e.top.done()) Finish(e);
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    // Release has already taken the frame from the Routine, so without an owner it must be
    // destroyed here.
    if (!h || !owner) {
        if (h) h.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    entry->owner = owner->id();
    entry->top = h;
    entry->leaf = h;
    // The entry lives on the heap, so this reference survives entries_ growing while the routine
    // runs.
    RoutineEntry& e = *entry;
    entries_.push_back(std::move(entry));
    uint64_t id = e.id;
    Resume(e);
    return {id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        // Finished entries stay in the vector until Tick sweeps them, so a routine may stop others
        // while Tick is walking the list.
        if (e->id != handle.id || e->finished) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            Finish(*e);
        }
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner) return;
    ObjectId id = owner->id();
    for (auto& e : entries_) {
        if (e->owner != id || e->finished) continue;
        if (e->running) {
            e->stopRequested = true;
        } else {
            Finish(*e);
        }
    }
}

void RoutineScheduler::StopEverything() {
    for (auto& e : entries_) {
        if (!e->finished) Finish(*e);
    }
    entries_.clear();
    invokes_.clear();
}

void RoutineScheduler::Tick() {
    const size_t n = entries_.size();
    // Uses indexes because a resumed routine may start others and reallocate entries_.
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *entries_[i];
        if (e.finished || e.running) continue;
        if (!Object::Resolve(e.owner)) {
            Finish(e);
            continue;
        }
        if (!e.leaf) continue;
        if (IsReady(e.condition)) Resume(e);
    }
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->finished; }),
        entries_.end());
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->finished; }));
}

void RoutineScheduler::Invoke(Component* owner, std::string name, double delay, std::function<void()> fn,
                              double repeat) {
    if (!owner || !fn) return;
    // createdFrame holds the call back until a later frame, even with a zero delay.
    invokes_.push_back(
        {owner->id(), std::move(name), Time::time + delay, repeat, Time::frameCount, std::move(fn)});
}

void RoutineScheduler::CancelInvoke(const Component* owner, std::string_view name) {
    if (!owner) return;
    for (auto& inv : invokes_) {
        // Marks without erasing, since a callback may cancel calls while TickInvokes is walking
        // the vector.
        if (inv.owner == owner->id() && inv.name == name) inv.cancelled = true;
    }
}

bool RoutineScheduler::IsInvoking(const Component* owner, std::string_view name) const {
    if (!owner) return false;
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const PendingInvoke& inv) {
        return !inv.cancelled && inv.owner == owner->id() && inv.name == name;
    });
}

void RoutineScheduler::TickInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        if (!Object::Resolve(invokes_[i].owner)) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (Time::frameCount <= invokes_[i].createdFrame || Time::time + kTimeEpsilon < invokes_[i].due)
            continue;
        // Runs a copy, because the callback may add invokes and reallocate the vector that holds
        // the original.
        std::function<void()> fn = invokes_[i].fn;
        if (invokes_[i].repeat > 0.0) {
            // Steps from the due time and not from now, so lateness does not add up: due at 2.0
            // with repeat 0.5 and run at 2.03, the next call is due at 2.5.
            invokes_[i].due += invokes_[i].repeat;
        } else {
            // Retired before the call, so inside fn IsInvoking no longer counts this entry and fn
            // may schedule the same name again.
            invokes_[i].cancelled = true;
        }
        fn();
    }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& p) { return p.cancelled; }),
        invokes_.end());
}

void Invoke(Component* owner, std::string name, double delay, std::function<void()> fn) {
    if (Scene* s = Scene::Current()) s->routines().Invoke(owner, std::move(name), delay, std::move(fn), 0.0);
}

void InvokeRepeating(Component* owner, std::string name, double delay, double rate,
                     std::function<void()> fn) {
    // A rate of zero or less makes this a single call, as TickInvokes repeats only above 0.0.
    if (Scene* s = Scene::Current()) s->routines().Invoke(owner, std::move(name), delay, std::move(fn), rate);
}

void CancelInvoke(const Component* owner, std::string_view name) {
    if (Scene* s = Scene::Current()) s->routines().CancelInvoke(owner, name);
}

bool IsInvoking(const Component* owner, std::string_view name) {
    Scene* s = Scene::Current();
    return s && s->routines().IsInvoking(owner, name);
}

}  // namespace engine
