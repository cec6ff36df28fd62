#pragma once

#include <optional>
#include <string>

namespace tessera {

// The client's command line.
struct AppOptions {
    std::string server = "127.0.0.1";
    int port = 26950;
    std::string configDir;
    std::string assetsDir;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool touchControls = false;
    bool headless = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::string inputScript;
    std::string screenshot;
    std::string logFile;
};

// Parses argv; returns the process exit code to stop with, or nothing to run.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);

}  // namespace tessera
