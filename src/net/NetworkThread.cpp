#include "net/NetworkThread.h"

#include "engine/core/Log.h"
#include "net/ErrorText.h"

namespace tessera {

NetworkThread::NetworkThread() : work_(asio::make_work_guard(context_)) {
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

void NetworkThread::Stop() {
    work_.reset();
    context_.stop();
    if (thread_.joinable()) thread_.join();
}

NetworkThread::~NetworkThread() {
    Stop();
}

}  // namespace tessera
