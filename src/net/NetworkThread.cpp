#include "net/NetworkThread.h"

#include <asio/post.hpp>

#include "engine/core/Log.h"
#include "net/ErrorText.h"

namespace tessera {

NetworkThread::NetworkThread() : work_(asio::make_work_guard(context_)), timer_(context_) {
    thread_ = std::thread([this] {
        for (;;) {
            try {
                context_.run();
                return;
            } catch (...) {
                // A completion handler let an error escape; the thread keeps serving the others.
                engine::Log::Error(DescribeError(std::current_exception()));
            }
        }
    });
}

void NetworkThread::RunEvery(std::chrono::milliseconds interval, std::function<void()> fn) {
    // The timer and the function belong to the network thread once it runs: both are set there.
    asio::post(context_, [this, interval, fn = std::move(fn)]() mutable {
        interval_ = interval;
        every_ = std::move(fn);
        ArmTimer();
    });
}

void NetworkThread::ArmTimer() {
    timer_.expires_after(interval_);
    timer_.async_wait([this](const asio::error_code& error) {
        if (error) return;
        if (every_) every_();
        ArmTimer();
    });
}

void NetworkThread::Stop() {
    work_.reset();
    context_.stop();
    if (thread_.joinable()) thread_.join();
}

NetworkThread::~NetworkThread() {
    Stop();
}

}  // namespace tessera
