#include "net/ConnectionHooks.h"

#include <vector>

#include "engine/core/Log.h"

namespace tessera {

namespace {

struct Entry {
    int id;
    ConnectionHooks::CleanupStep step;
    std::function<void()> fn;
};

struct State {
    ConnectionHooks::Notify notify;
    std::function<void(const std::string&)> textureAddress;
    std::vector<Entry> cleanup;
    int nextId = 1;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

void ConnectionHooks::SetNotify(Notify notify) {
    TheState().notify = std::move(notify);
}

void ConnectionHooks::ShowNotification(const std::string& title, const std::string& text, float seconds) {
    if (TheState().notify) {
        TheState().notify(title, text, seconds);
        return;
    }
    engine::Log::Warningf("[Notification] {} {}", title, text);
}

void ConnectionHooks::SetTextureAddressHandler(std::function<void(const std::string&)> handler) {
    TheState().textureAddress = std::move(handler);
}

void ConnectionHooks::OnTextureAddress(const std::string& address) {
    if (TheState().textureAddress) TheState().textureAddress(address);
}

int ConnectionHooks::AddCleanup(CleanupStep step, std::function<void()> fn) {
    State& s = TheState();
    const int id = s.nextId++;
    s.cleanup.push_back({id, step, std::move(fn)});
    return id;
}

void ConnectionHooks::RemoveCleanup(int id) {
    auto& list = TheState().cleanup;
    std::erase_if(list, [id](const Entry& e) { return e.id == id; });
}

void ConnectionHooks::RunCleanup(CleanupStep step) {
    // Copied: a step may add or remove clean-up functions while it runs.
    const std::vector<Entry> entries = TheState().cleanup;
    for (const Entry& e : entries) {
        if (e.step == step && e.fn) e.fn();
    }
}

}  // namespace tessera
