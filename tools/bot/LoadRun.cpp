/*
 * Runs a group of bots against a server and measures how long position relays take and how many
 * arrive. Bots join one after another on the calling thread, which then paces all their sends,
 * while io threads receive and record. Send times travel through atomic slots whose index is
 * encoded in the position itself, so a receiver can match a relay to its movement without extra
 * fields. The receivers' own counters are merged after their handlers are removed. A separate
 * loopback echo gives a baseline for the latencies.
 */
#include "tools/bot/LoadRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "tools/bot/BotClient.h"

namespace tessera::bot {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each movement carries a sequence number in the low bits of x so a receiver
// can find when it was sent: x = base + (seq % kSlots) / 1024.
constexpr int kSlots = 512;

// One bot and its measurements. `client` is null once the bot has dropped out, and later loops
// skip it. `baseX` is a whole number, so the fraction of a sent x is the slot alone.
struct Walker {
    std::unique_ptr<BotClient> client;
    size_t world = 0;
    float baseX = 0.0f;
    float baseY = 0.0f;
    int seq = 0;
    // Written by the sending loop, read by every receiving thread.
    std::unique_ptr<std::atomic<double>[]> sentAt = std::make_unique<std::atomic<double>[]>(kSlots);
    // Touched only by the io thread this walker's client runs on.
    long long received = 0;
    std::map<int, long long> receivedByID;
    std::vector<double> latencies;
};

}  // namespace

// Sorts a copy and rounds the rank down, without interpolation. With 5 samples and p = 0.95 the
// rank is 0.95 x 4 = 3.8, so index 3, the fourth smallest, is returned. No samples give 0.
double LoadReport::Percentile(double p) const {
    if (relayLatencies.empty()) return 0.0;
    std::vector<double> sorted = relayLatencies;
    std::sort(sorted.begin(), sorted.end());
    size_t index = static_cast<size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

// Counts recorded latencies, so a relay that could not be matched to a send is treated as missing.
// Three bots in one world sending 10 moves each expect 3 x 10 x 2 = 60; 57 latencies give 0.95.
double LoadReport::DeliveredFraction() const {
    if (positionsExpected <= 0) return 1.0;
    return static_cast<double>(relayLatencies.size()) / static_cast<double>(positionsExpected);
}

LoadReport RunLoad(const LoadOptions& options) {
    LoadReport report;
    int threads = std::max(1, options.ioThreads);
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::thread> ioThreads;
    // The guards keep run() from returning while a context has no work, as before the first bot
    // connects. Threads start in a second loop because each refers to an element of `contexts`,
    // which must have stopped growing.
    for (int i = 0; i < threads; ++i) {
        contexts.push_back(std::make_unique<asio::io_context>());
        guards.push_back(asio::make_work_guard(*contexts.back()));
    }
    for (auto& context : contexts)
        ioThreads.emplace_back([&context] { context->run(); });
    // Sized once and not resized afterwards, because the handlers keep pointers into it.
    std::vector<Walker> walkers(static_cast<size_t>(options.count));
    const size_t worldCount = static_cast<size_t>(std::max(1, options.worlds));
    auto worldName = [&](size_t world) {
        return worldCount == 1 ? options.world : fmt::format("{}{}", options.world, world);
    };
    std::vector<long long> joinedIn(worldCount, 0);
    // Filled while bots join and only read during the walk, so the io threads look things up
    // without a lock.
    std::map<int, size_t> byPlayerID;
    std::mutex statsMutex;
    auto start = Clock::now();

    for (int i = 0; i < options.count; ++i) {
        Walker& w = walkers[static_cast<size_t>(i)];
        // A negative time marks a slot that has not been sent yet.
        for (int slot = 0; slot < kSlots; ++slot)
            w.sentAt[static_cast<size_t>(slot)].store(-1.0);
        // Each context has one thread, so a bot's handlers do not overlap. With 4 threads, bots 0
        // and 4 share the first.
        w.client = std::make_unique<BotClient>(*contexts[static_cast<size_t>(i % threads)]);
        try {
            w.client->Connect(options.server, options.port);
        } catch (const std::exception& e) {
            fmt::print(stderr, "bot {}: {}\n", i, e.what());
            w.client.reset();
            continue;
        }
        ++report.connected;
        // A refusal is ignored; the bot then receives datagrams one by one. The call has to come
        // before OpenUdp starts receiving.
        if (options.coalescedReceive) w.client->ReceiveCoalesced();
        w.client->OpenUdp();
        std::string name = fmt::format("{}{}", options.namePrefix, i);
        int code = w.client->Auth(name, options.password, true);
        // Reply code 2 is answered by registering the same name and password; any code other than
        // 0 after that drops the bot.
        if (code == 2) code = w.client->Auth(name, options.password, false);
        if (code != 0) {
            fmt::print(stderr, "bot {}: login answered {}\n", i, code);
            // A connection left without a login would hold one of the few
            // such slots the server grants an address.
            w.client.reset();
            continue;
        }
        // With 3 worlds, bots 0, 3 and 6 go to world 0.
        w.world = static_cast<size_t>(i) % worldCount;
        w.client->RequestWorld(worldName(w.world));
        auto data = w.client->WaitFor(static_cast<int>(ServerPackets::tempWorldData), 10.0);
        if (!data) {
            fmt::print(stderr, "bot {}: no world data\n", i);
            w.client.reset();
            continue;
        }
        // Our own spawn tells where we stand; the spawns of everyone already
        // in the world may come first, however many they are. A bot that
        // never hears it would walk from a wrong place, so it stays out.
        bool spawned = false;
        while (!spawned) {
            // Each wait takes the spawn out of the queue and gets a fresh 5 seconds, so a long run
            // of other players' spawns does not use up the time.
            auto spawn = w.client->WaitFor(static_cast<int>(ServerPackets::spawnPlayer), 5.0);
            if (!spawn) break;
            Packet p = spawn->Open();
            int id = p.ReadInt();
            if (id != w.client->myId) continue;
            p.ReadString();
            p.ReadInt();
            p.ReadString();
            engine::Vector2 pos = p.ReadVector2();
            // Rounding down leaves the fraction free for the sequence slot; a bot at 12.7 walks
            // between 12 and 12.5.
            w.baseX = std::floor(pos.x);
            w.baseY = pos.y;
            spawned = true;
        }
        if (!spawned) {
            fmt::print(stderr, "bot {}: no spawn in world {}\n", i, worldName(w.world));
            w.client.reset();
            continue;
        }
        // Entered only after the spawn is known, so bots that dropped out do not add to the
        // expected relays.
        byPlayerID[w.client->myId] = static_cast<size_t>(i);
        ++report.joined;
        ++joinedIn[w.world];
        // Discards what piled up while joining, which is not part of the measurement.
        w.client->Drain();
    }
    if (!options.quiet)
        fmt::print("{} bots connected, {} in {} world{} {}\n", report.connected, report.joined, worldCount,
                   worldCount == 1 ? "" : "s from", worldName(0));

    // From here on every message is counted as it arrives, on the io thread.
    if (options.onWalkStart) options.onWalkStart();
    // Zero point for send and arrival times alike, so it must be set before the handlers and the
    // walk begin.
    auto runStart = Clock::now();
    for (auto& w : walkers) {
        if (!w.client) continue;
        // Every other bot of the world, 60 times a second, for the whole walk.
        w.latencies.reserve(static_cast<size_t>(
            std::min(1e7, options.moveHz * (options.seconds + 1.0) *
                              static_cast<double>(std::max<long long>(0, joinedIn[w.world] - 1)))));
        // Runs on the io thread with the client's mutex held, so it must not call back into that
        // client. It refers to locals of this function and therefore has to be removed before they
        // go away.
        w.client->SetHandler([&, self = &w](const BotMessage& m) {
            ++self->received;
            ++self->receivedByID[m.id];
            // Twelve bytes hold the sender's id and the two coordinates.
            if (m.id != static_cast<int>(ServerPackets::playerPosition) || m.body.size() < 12) return;
            Packet p = m.Open();
            int sender = p.ReadInt();
            engine::Vector2 pos = p.ReadVector2();
            auto it = byPlayerID.find(sender);
            if (it == byPlayerID.end()) return;
            const Walker& from = walkers[it->second];
            // Undoes the encoding: with base 12 and slot 37 the x is 12 + 37/1024, and the
            // difference times 1024 is 37 again. Rounding to the nearest absorbs float error.
            int slot = static_cast<int>(std::lround((pos.x - from.baseX) * 1024.0f));
            if (slot < 0 || slot >= kSlots) return;
            // Relaxed order is enough, since the time is the only value passed. A slot is reused
            // after 512 moves, 51.2 seconds at 10 Hz, so a relay has to arrive sooner than that to
            // be matched to its own send.
            double sent = from.sentAt[static_cast<size_t>(slot)].load(std::memory_order_relaxed);
            if (sent >= 0.0) self->latencies.push_back(Since(runStart) - sent);
        });
    }

    double nextMove = 0.0, nextChat = 0.0, nextPunch = 0.0, nextJump = 0.0, nextPlace = 0.0;
    size_t moveTurn = 0;
    // A rate of zero gives a step of 1e9 seconds instead of a division by zero.
    auto stepOf = [](double hz) { return hz > 0 ? 1.0 / hz : 1e9; };
    double moveStep = stepOf(options.moveHz);
    double chatStep = stepOf(options.chatHz);
    double punchStep = stepOf(options.punchHz);
    double jumpStep = stepOf(options.jumpHz);
    double placeStep = stepOf(options.placeHz);
    // A jump lifts the bot for this long; its movements carry the height.
    constexpr double kHopSeconds = 0.4;
    double hopUntil = -1.0;
    // `point` is an offset from each bot's base position, and the edit goes over the stream.
    auto sendEdit = [&](int itemID, engine::Vector2 point) {
        for (auto& w : walkers) {
            if (!w.client || w.client->IsClosed()) continue;
            Packet p(ClientPackets::editWorldData);
            p.Write(static_cast<int32_t>(itemID));
            p.Write(engine::Vector2(w.baseX + point.x, w.baseY + point.y));
            w.client->Send(p);
            std::lock_guard lock(statsMutex);
            ++report.sent;
            ++report.sentByID[static_cast<int>(ClientPackets::editWorldData)];
        }
    };
    while (Since(runStart) < options.seconds) {
        double now = Since(runStart);
        // Bots move out of step with each other, as real players do: the
        // sends of one period are spread evenly over it.
        while (now >= nextMove && !walkers.empty()) {
            Walker& w = walkers[static_cast<size_t>(moveTurn % walkers.size())];
            ++moveTurn;
            // Computed from the turn count rather than added up, so rounding does not drift. With
            // 20 bots at 10 Hz a turn comes every 0.005 seconds, and turn 40 falls at 0.2. After a
            // delay the loop catches up on the missed turns.
            nextMove = static_cast<double>(moveTurn) * moveStep / static_cast<double>(walkers.size());
            // Tested after the turn has advanced, so a missing bot uses up its turn and the others
            // keep their rate.
            if (!w.client || w.client->IsClosed()) continue;
            int slot = w.seq++ % kSlots;
            Packet p(ClientPackets::playerMovement);
            float lift = now < hopUntil ? 1.0f : 0.0f;
            p.Write(engine::Vector3(w.baseX + static_cast<float>(slot) / 1024.0f, w.baseY + lift, 0.0f));
            {
                std::lock_guard lock(statsMutex);
                // Counted whether or not the datagram gets through, so one lost on the way out
                // lowers the delivered fraction.
                report.positionsExpected += std::max<long long>(0, joinedIn[w.world] - 1);
                // Stored before the send, so a fast relay cannot arrive ahead of its own time
                // stamp.
                w.sentAt[static_cast<size_t>(slot)].store(Since(runStart), std::memory_order_relaxed);
                ++report.sent;
                ++report.sentByID[static_cast<int>(ClientPackets::playerMovement)];
            }
            // Sent from this thread, so waiting for a busy io thread does not add to the measured
            // latency.
            w.client->SendUdpNow(p);
        }
        if (now >= nextChat) {
            nextChat += chatStep;
            for (auto& w : walkers) {
                if (!w.client || w.client->IsClosed()) continue;
                Packet p(ClientPackets::sendChatMessage);
                p.Write(fmt::format("hello from {}", w.client->myId));
                w.client->Send(p);
                std::lock_guard lock(statsMutex);
                ++report.sent;
                ++report.sentByID[static_cast<int>(ClientPackets::sendChatMessage)];
            }
        }
        if (now >= nextPunch) {
            nextPunch += punchStep;
            sendEdit(7, engine::Vector2(1.5f, -0.5f));  // the fist, on the ground beside the bot
        }
        if (now >= nextPlace) {
            nextPlace += placeStep;
            sendEdit(options.placeItem, engine::Vector2(2.5f, 0.5f));  // the air beside the bot
        }
        if (now >= nextJump) {
            nextJump += jumpStep;
            // All bots share this hop; at 10 Hz about four movements of each carry the raised y.
            hopUntil = now + kHopSeconds;
        }
        double next = std::min({nextMove, nextChat, nextPunch, nextJump, nextPlace});
        double wait = next - Since(runStart);
        // Sleeps of at most 50 ms keep the end of the run from being overslept when nothing is due
        // for long.
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wait, 0.05)));
    }
    // Let the last relays arrive before counting stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (auto& w : walkers) {
        // Takes the client's mutex, so once it returns the handler has finished for good and the
        // plain counters can be read from this thread.
        if (w.client) w.client->SetHandler(nullptr);
    }
    // Includes the 200 ms allowed for the last relays.
    report.seconds = Since(runStart);
    if (options.onWalkEnd) options.onWalkEnd();
    for (auto& w : walkers) {
        report.received += w.received;
        for (const auto& [id, n] : w.receivedByID)
            report.receivedByID[id] += n;
        report.relayLatencies.insert(report.relayLatencies.end(), w.latencies.begin(), w.latencies.end());
    }
    // Clients must go while the io threads still run: each destructor posts its close and waits
    // for it, and with a stopped context it would wait out its full five seconds.
    for (auto& w : walkers)
        w.client.reset();
    guards.clear();
    for (auto& context : contexts)
        context->stop();
    // The threads use the contexts, so they have to end before the contexts are destroyed on
    // return.
    for (auto& thread : ioThreads)
        thread.join();
    (void)start;
    return report;
}

// Bounces one datagram at a time off a second thread, so the times contain no queueing between
// samples. Both sockets take a free loopback port.
std::vector<double> UdpEchoBaseline(int samples) {
    asio::io_context io;
    asio::ip::udp::socket echo(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    asio::ip::udp::socket client(io, asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::atomic<bool> stop = false;
    std::thread echoThread([&] {
        std::vector<uint8_t> buffer(2048);
        while (!stop) {
            asio::ip::udp::endpoint from;
            std::error_code ec;
            size_t n = echo.receive_from(asio::buffer(buffer), from, 0, ec);
            if (ec || stop) break;
            echo.send_to(asio::buffer(buffer.data(), n), from, 0, ec);
        }
    });
    std::vector<double> times;
    std::vector<uint8_t> datagram(28, 0x2A), reply(2048);
    for (int i = 0; i < samples; ++i) {
        auto t0 = Clock::now();
        client.send_to(asio::buffer(datagram), echo.local_endpoint());
        asio::ip::udp::endpoint from;
        client.receive_from(asio::buffer(reply), from);
        times.push_back(Since(t0));
    }
    stop = true;
    // The echo thread is blocked in its receive and would not see the flag; one more datagram
    // wakes it so that it can leave and be joined.
    client.send_to(asio::buffer(datagram), echo.local_endpoint());
    echoThread.join();
    return times;
}

}  // namespace tessera::bot
