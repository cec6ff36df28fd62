#pragma once

#include <optional>
#include <string>

#include "engine/platform/App.h"
#include "net/NetSim.h"
#include "scene/GameScene.h"

namespace tessera {

// The client's command line, parsed straight into what it configures: the
// program around the engine (window, headless run, script, screenshot,
// resources) and the game's scene (server address, on-screen controls).
struct AppOptions {
    engine::AppOptions app;
    SceneOptions scene;
    std::string configDir;
    std::string logFile;
    // The interface tree is written here when the run ends (F6 writes it at any time).
    std::string uiTreeFile;
    // --net-sim: simulated latency, jitter and datagram loss (off by default).
    NetSimSettings netSim;
    // --record: every message of the session is written to this file.
    std::string recordFile;
    // --replay: the session is played from this recording instead of a server.
    std::string replayFile;
    // --replay-speed max: the recording's idle gaps are skipped.
    bool replayFast = false;
};

// Parses argv; returns the process exit code to stop with, or nothing to run.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);

}  // namespace tessera
