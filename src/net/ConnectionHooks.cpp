#include "net/ConnectionHooks.h"

#include <map>

#include "engine/core/Log.h"

namespace tessera {

namespace {

std::unique_ptr<ConnectionNotices>& NoticeSlot() {
    static std::unique_ptr<ConnectionNotices> notices = std::make_unique<ConnectionNotices>();
    return notices;
}

std::map<int, engine::Connection>& HeldCleanups() {
    static std::map<int, engine::Connection> held;
    return held;
}

}  // namespace

void ConnectionNotices::ShowNotification(const std::string& title, const std::string& text, float seconds) {
    engine::Log::Warningf("[Notification] {} {}", title, text);
}

ConnectionNotices& ConnectionNotices::Current() {
    return *NoticeSlot();
}

void ConnectionNotices::Install(std::unique_ptr<ConnectionNotices> notices) {
    NoticeSlot() = notices ? std::move(notices) : std::make_unique<ConnectionNotices>();
}

int ConnectionHooks::AddCleanup(CleanupStep step, std::function<void()> fn) {
    static int nextId = 0;
    HeldCleanups().emplace(++nextId, Cleanup(step).Connect(std::move(fn)));
    return nextId;
}

void ConnectionHooks::RemoveCleanup(int id) {
    HeldCleanups().erase(id);
}

engine::Signal<const std::string&>& ConnectionHooks::TextureAddress() {
    static engine::Signal<const std::string&> signal;
    return signal;
}

engine::Signal<>& ConnectionHooks::Cleanup(CleanupStep step) {
    static std::array<engine::Signal<>, static_cast<size_t>(CleanupStep::Count)> steps;
    return steps[static_cast<size_t>(step)];
}

}  // namespace tessera
