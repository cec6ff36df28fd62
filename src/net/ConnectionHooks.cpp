/*
 * Holds the process-wide notice handler and signals that let the interface take part in the
 * connection. They are function-local statics, created on first use, so listeners can connect
 * during start-up in whatever order.
 */
#include "net/ConnectionHooks.h"

#include "engine/core/Log.h"

namespace tessera {

namespace {

std::unique_ptr<ConnectionNotices>& NoticeSlot() {
    static std::unique_ptr<ConnectionNotices> notices = std::make_unique<ConnectionNotices>();
    return notices;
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

engine::Signal<const std::string&>& ConnectionHooks::TextureAddress() {
    static engine::Signal<const std::string&> signal;
    return signal;
}

engine::Signal<>& ConnectionHooks::Cleanup(CleanupStep step) {
    // Count is the array size, not a step: ClosePanels has index 0, ShowMenu 8, and passing Count
    // would index past the end.
    static std::array<engine::Signal<>, static_cast<size_t>(CleanupStep::Count)> steps;
    return steps[static_cast<size_t>(step)];
}

}  // namespace tessera
