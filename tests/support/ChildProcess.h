// Running a real program of this project from a test: a free local port to give it, and the
// child process itself, killed when the test ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tessera::test {

// A TCP port on 127.0.0.1 that was free a moment ago.
// A port free for both a stream and datagrams, as the server binds both.
inline uint16_t FreePort() {
    asio::io_context io;
    for (int attempt = 0;; ++attempt) {
        asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        const uint16_t port = a.local_endpoint().port();
        asio::ip::udp::socket u(io);
        asio::error_code ec;
        u.open(asio::ip::udp::v4(), ec);
        if (!ec) u.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), port), ec);
        if (!ec || attempt >= 50) return port;
    }
}

// `script` (an input script) with every "{dir}" replaced by `dir`, where its screenshots go.
inline std::string WithDir(std::string script, const std::string& dir) {
    for (size_t at; (at = script.find("{dir}")) != std::string::npos;)
        script.replace(at, 5, dir);
    return script;
}

// A child program, killed at the end of the test if still running.
class Process {
public:
    Process(std::vector<std::string> args, const std::string& log) {
        pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // The exit code, or -1 when it did not end within `seconds`.
    int Wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    pid_t pid = -1;
};

}  // namespace tessera::test
