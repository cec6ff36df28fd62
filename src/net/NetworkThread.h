#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <thread>

namespace tessera {

// One io_context and the thread that runs it. Every socket completion of the
// client runs on this thread, one at a time.
class NetworkThread {
public:
    NetworkThread();
    // Stops the context and joins the thread; pending completions are dropped
    // with the context. Sockets made on the context must be gone first.
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    asio::io_context& context() { return context_; }
    // Stops running completions and joins the thread; the context stays valid,
    // so sockets made on it can still be closed and destroyed.
    void Stop();
    bool IsCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Calls `fn` on the network thread every `interval` until the thread stops. Once per thread:
    // a later call replaces the function.
    void RunEvery(std::chrono::milliseconds interval, std::function<void()> fn);

private:
    void ArmTimer();

    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    // Declared after the context: it goes before the context it was made on.
    asio::steady_timer timer_;
    std::chrono::milliseconds interval_{0};
    std::function<void()> every_;
    std::thread thread_;
};

}  // namespace tessera
