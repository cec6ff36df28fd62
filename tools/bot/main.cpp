/*
 * Command-line front end for a bot load run. Parsed flags overwrite the defaults held in a
 * LoadOptions, RunLoad does the whole run from it, and the returned LoadReport is printed as
 * message counts, latency percentiles and a delivery ratio. An optional UDP echo measurement
 * follows the run, and the exit status tells a calling script whether the expected number of bots
 * joined.
 */
#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <algorithm>

#include "tools/bot/LoadRun.h"

int main(int argc, char** argv) {
    using namespace tessera::bot;
    CLI::App app{"Tessera protocol bot: logs in bots, joins a world, walks, chats and punches"};
    LoadOptions options;
    // Held as an int so the range check sees the number as typed, before it is narrowed to 16
    // bits; 70000 is rejected instead of wrapping to 4464.
    int port = options.port;
    bool baseline = false;
    app.add_option("--server", options.server, "server IPv4 address");
    app.add_option("--port", port, "server game port")->check(CLI::Range(1, 65535));
    app.add_option("--count", options.count, "number of bots")->check(CLI::Range(1, 1000));
    app.add_option("--world", options.world, "world to join");
    app.add_option("--worlds", options.worlds, "spread the bots over N worlds, WORLD0 ... WORLD<N-1>")
        ->check(CLI::Range(1, 100));
    app.add_option("--seconds", options.seconds, "how long to walk")->check(CLI::Range(0.0, 3600.0));
    app.add_option("--move-hz", options.moveHz, "movement messages per bot per second");
    app.add_option("--chat-hz", options.chatHz, "chat lines per bot per second");
    app.add_option("--punch-hz", options.punchHz, "punches per bot per second");
    app.add_option("--jump-hz", options.jumpHz, "jumps per bot per second");
    app.add_option("--place-hz", options.placeHz, "block placements per bot per second");
    app.add_option("--place-item", options.placeItem, "item id of the placed block (1, Dirt)");
    app.add_option("--name-prefix", options.namePrefix, "bot user names are PREFIX0, PREFIX1, ...");
    app.add_option("--password", options.password, "password of every bot account");
    app.add_option("--io-threads", options.ioThreads, "receiving threads for all bots")
        ->check(CLI::Range(1, 64));
    app.add_flag("--coalesced-receive", options.coalescedReceive,
                 "take a segmented send of relays as one buffer and split it in the bot (UDP_GRO)");
    app.add_flag("--baseline", baseline, "also measure a loopback UDP echo for comparison");
    // The macro returns from main on a bad argument or --help, so nothing below runs with
    // half-parsed options.
    CLI11_PARSE(app, argc, argv);
    options.port = static_cast<uint16_t>(port);

    LoadReport report = RunLoad(options);
    fmt::print("sent {} messages, received {} in {:.2f} s ({:.0f} received/s)\n", report.sent,
               report.received, report.seconds,
               report.seconds > 0 ? static_cast<double>(report.received) / report.seconds : 0.0);
    for (const auto& [id, n] : report.sentByID)
        fmt::print("  sent id {:3}: {}\n", id, n);
    for (const auto& [id, n] : report.receivedByID)
        fmt::print("  received id {:3}: {}\n", id, n);
    // Percentile values are scaled from seconds to milliseconds: 0.00025 prints as 0.250.
    fmt::print("relay latency over {} samples: p50 {:.3f} ms, p99 {:.3f} ms\n", report.relayLatencies.size(),
               report.Percentile(0.5) * 1000.0, report.Percentile(0.99) * 1000.0);
    // The latency sample count doubles as the number of positions delivered.
    fmt::print("positions delivered: {} of {} expected ({:.1f} %)\n", report.relayLatencies.size(),
               report.positionsExpected, report.DeliveredFraction() * 100.0);
    if (baseline) {
        // This otherwise unfilled report only lends its Percentile method to the echo samples.
        LoadReport echo;
        echo.relayLatencies = UdpEchoBaseline(2000);
        fmt::print("loopback UDP echo round trip: p50 {:.3f} ms, p99 {:.3f} ms\n",
                   echo.Percentile(0.5) * 1000.0, echo.Percentile(0.99) * 1000.0);
    }
    // Only the join count decides the status; a low delivery ratio still exits with 0.
    return report.joined == options.count ? 0 : 1;
}
