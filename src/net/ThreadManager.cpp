/*
 * Carries actions from any thread to the main thread through one process-wide pair of lists.
 * Producers append to the pending list under a lock and raise an atomic flag; UpdateMain swaps
 * that list out and runs it with the lock released. The component's part is small: enabling it
 * hands the engine an adapter whose RunPending calls UpdateMain, and disabling it takes the
 * adapter back.
 */
#include "net/ThreadManager.h"

#include <mutex>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "net/ErrorText.h"

namespace tessera {

namespace {

struct Queue {
    std::mutex lock;
    std::vector<ThreadManager::Action> executeOnMainThread;
    std::vector<ThreadManager::Action> executeCopiedOnMainThread;
    std::atomic<bool> actionToExecuteOnMainThread{false};
};

Queue& TheQueue() {
    static Queue* queue = new Queue();  // never destroyed: worker threads may queue during exit
    return *queue;
}

class PendingActions final : public engine::MainThreadQueue {
public:
    void RunPending() override { ThreadManager::UpdateMain(); }
};
PendingActions pendingActions;

}  // namespace

void ThreadManager::ExecuteOnMainThread(Action _action) {
    if (!_action) {
        engine::Log::Info("No action to execute on main thread!");
        return;
    }
    Queue& q = TheQueue();
    std::lock_guard guard(q.lock);
    q.executeOnMainThread.push_back(std::move(_action));
    q.actionToExecuteOnMainThread.store(true, std::memory_order_release);
}

void ThreadManager::ExecuteOnMainThread(std::span<Action> _actions) {
    if (_actions.empty()) return;
    Queue& q = TheQueue();
    std::lock_guard guard(q.lock);
    for (Action& action : _actions) {
        if (action) q.executeOnMainThread.push_back(std::move(action));
    }
    // Raised even if every action in the span was empty; UpdateMain then just swaps in an empty
    // list.
    q.actionToExecuteOnMainThread.store(true, std::memory_order_release);
}

void ThreadManager::UpdateMain() {
    Queue& q = TheQueue();
    try {
        if (!q.actionToExecuteOnMainThread.load(std::memory_order_acquire)) return;
        // The swap turns this list into the pending one, so it must be empty or finished actions
        // would run again.
        q.executeCopiedOnMainThread.clear();
        {
            std::lock_guard guard(q.lock);
            // The swap hands the batch's old storage back to the pending list, so
            // neither list allocates once both have grown to the usual batch size.
            std::swap(q.executeCopiedOnMainThread, q.executeOnMainThread);
            // Lowered under the lock that producers hold while raising it: an action is either in
            // this batch or sets the flag again afterwards. The lock gives the ordering, so
            // relaxed is enough.
            q.actionToExecuteOnMainThread.store(false, std::memory_order_relaxed);
        }
        // Runs without the lock, so an action may itself queue more; those land in the other list
        // and leave this iteration undisturbed.
        for (auto& action : q.executeCopiedOnMainThread)
            action();
        q.executeCopiedOnMainThread.clear();
    } catch (...) {
        // The rest of the batch never runs; dropping it now frees what it captured.
        q.executeCopiedOnMainThread.clear();
        engine::Log::Error(DescribeError(std::current_exception()));
    }
}

// Empties the pending list only; a batch UpdateMain has already swapped out still runs to its end.
void ThreadManager::ClearPending() {
    Queue& q = TheQueue();
    std::lock_guard guard(q.lock);
    q.executeOnMainThread.clear();
    q.actionToExecuteOnMainThread.store(false);
}

size_t ThreadManager::PendingCount() {
    Queue& q = TheQueue();
    std::lock_guard guard(q.lock);
    return q.executeOnMainThread.size();
}

void ThreadManager::OnEnable() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr || engine->mainThreadQueue() != nullptr) return;
    engine->SetMainThreadQueue(&pendingActions);
    installed_ = true;
}

void ThreadManager::OnDisable() {
    engine::Engine* engine = engine::Engine::Current();
    // Detaches only if this component did the installing and the engine still holds this queue, so
    // disabling a second ThreadManager leaves the first one's connection alone.
    if (engine != nullptr && installed_ && engine->mainThreadQueue() == &pendingActions)
        engine->SetMainThreadQueue(nullptr);
    installed_ = false;
}

}  // namespace tessera
