#pragma once

#include <atomic>
#include <span>

#include "engine/core/Component.h"
#include "net/MainThreadAction.h"

namespace tessera {

// Moves work from any thread onto the main thread. Actions queued from any
// thread run once per frame, in the order in which they took the lock, at the
// start of the engine's main-queue phase. The queue is process-wide; the
// component only connects it to the engine's frame.
class ThreadManager : public engine::Component {
public:
    using Action = MainThreadAction;

    // Any thread.
    static void ExecuteOnMainThread(Action _action);
    // Any thread: queues the actions in order under one lock, so no other
    // thread's action lands between them. Empty actions are skipped.
    static void ExecuteOnMainThread(std::span<Action> _actions);
    // Main thread. Runs the actions queued so far; actions they queue wait for
    // the next call. The first action that fails is logged and ends the batch;
    // the rest of that batch is dropped.
    static void UpdateMain();
    // Drops every pending action (between tests, or when the scene goes away).
    static void ClearPending();
    static size_t PendingCount();

    void OnEnable() override;
    void OnDisable() override;

private:
    // Whether this one made the queue the engine's (only the first enabled one does).
    bool installed_ = false;
};

}  // namespace tessera
