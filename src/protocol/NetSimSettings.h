#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// A bad network on purpose, for trying the game as a far-away player would:
// `latency` ± `jitter` milliseconds of delay and `loss` percent of the
// datagrams dropped. Off by default; the client and the reference server each
// take one from their --net-sim option.
struct NetSimSettings {
    int latencyMs = 0;
    int jitterMs = 0;
    double lossPercent = 0;

    bool Active() const { return latencyMs > 0 || jitterMs > 0 || lossPercent > 0; }
    // "latency=80,jitter=20,loss=2" (any subset, any order); an error text for
    // anything else: unknown keys, negative or non-numeric values, loss above 100.
    static std::optional<NetSimSettings> Parse(std::string_view spec, std::string* error = nullptr);
    std::string Describe() const;
};

}  // namespace tessera
