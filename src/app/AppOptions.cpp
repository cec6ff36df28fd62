/*
 * Turns the command line into the settings of a run. CLI11 writes most options straight into `out`
 * while parsing; window size, replay speed and network simulation go through local strings that
 * are converted afterwards. A returned number is the exit code to stop with, and `out` may be
 * partly filled by then.
 */
#include "app/AppOptions.h"

#include <cstdio>
#include <regex>

#include <CLI/CLI.hpp>

namespace tessera {

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
    CLI::App app{"Tessera: a multiplayer 2D block-building game"};
    std::string window;
    // The help text shows the value `out` holds at this point as the default, so defaults must be
    // in place before the call.
    app.add_option("--server", out.scene.net.server, "Game server address (numeric IPv4)")
        ->check(CLI::ValidIPV4)
        ->capture_default_str();
    app.add_option("--port", out.scene.net.port, "Game server port")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--config-dir", out.configDir, "Folder for settings");
    app.add_option("--assets", out.app.assetsRoot, "Folder of the game's resources");
    app.add_option("--window", window, "Window size, WxH (e.g. 1280x720)");
    app.add_flag("--touch-controls", out.scene.touchControls, "Show the on-screen movement buttons");
    app.add_flag("--headless", out.app.headless, "Render offscreen; no display needed");
    auto* frames =
        app.add_option("--frames", out.app.frames, "Stop after N frames")->check(CLI::PositiveNumber);
    // CLI11 applies an exclusion in both directions: a run is limited by frames or by seconds, not
    // both.
    app.add_option("--seconds", out.app.seconds, "Stop after S seconds")
        ->check(CLI::PositiveNumber)
        ->excludes(frames);
    app.add_option("--input-script", out.app.inputScriptPath, "Play timed input lines from FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--screenshot", out.app.screenshotPath, "Write a PNG of the last frame");
    app.add_option("--log-file", out.logFile, "Also append the log to FILE");
    app.add_option("--ui-tree", out.uiTreeFile,
                   "Write the interface tree (names, rectangles, shown, texts) as JSON to FILE at the end");
    std::string netSim;
    app.add_option("--net-sim", netSim,
                   "Simulate a far-away server: latency=MS,jitter=MS,loss=PERCENT (datagrams only)");
    auto* record = app.add_option("--record", out.recordFile,
                                  "Write every message received and sent to FILE (a session recording)");
    auto* replay =
        app.add_option("--replay", out.replayFile, "Play a session recording instead of connecting")
            ->check(CLI::ExistingFile)
            ->excludes(record);
    std::string replaySpeed = "1";
    // The dependency on --replay counts only when this option is typed, so the default of 1 needs
    // no recording.
    app.add_option("--replay-speed", replaySpeed, "1: at the recorded pace; max: as fast as the frames allow")
        ->check(CLI::IsMember({"1", "max"}))
        ->needs(replay)
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help arrives here too; exit prints the text or the error and gives the
        // matching code, 0 for help.
        return app.exit(e);
    }
    out.replayFast = replaySpeed == "max";
    if (!netSim.empty()) {
        std::string error;
        std::optional<NetSimSettings> parsed = NetSimSettings::Parse(netSim, &error);
        if (!parsed) {
            std::fprintf(stderr, "--net-sim: %s\n", error.c_str());
            return 2;
        }
        out.netSim = *parsed;
    }
    if (!window.empty()) {
        std::smatch m;
        // Five digits at most keep std::stoi within an int. The whole text must match: 1280x720
        // gives width 1280 and height 720, while 9x720 stops with code 2.
        static const std::regex pattern(R"((\d{2,5})x(\d{2,5}))");
        if (!std::regex_match(window, m, pattern)) {
            std::fprintf(stderr, "--window: expected WxH, e.g. 1280x720\n");
            return 2;
        }
        out.app.width = std::stoi(m[1]);
        out.app.height = std::stoi(m[2]);
    }
    return std::nullopt;
}

}  // namespace tessera
