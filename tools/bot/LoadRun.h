#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tessera::bot {

struct LoadOptions {
    std::string server = "127.0.0.1";
    uint16_t port = 26950;
    int count = 1;
    std::string world = "BOTWORLD";
    // Above 1 the bots are dealt round over this many worlds, named after
    // `world` with the world's number appended (BOTWORLD0, BOTWORLD1, ...).
    int worlds = 1;
    double seconds = 10.0;
    double moveHz = 10.0;
    double chatHz = 0.0;
    double punchHz = 0.0;
    double jumpHz = 0.0;   // jumps per bot per second: a hop of one tile up and back
    double placeHz = 0.0;  // placements per bot per second, beside the punched tile
    int placeItem = 1;     // the block placed (Dirt, which every new account holds)
    std::string namePrefix = "bot";
    std::string password = "bot-password";
    bool quiet = false;
    int ioThreads = 4;  // receiving threads shared by the bots
    // The bots take relays that left the server as one segmented send as one
    // buffer (see BotClient::ReceiveCoalesced).
    bool coalescedReceive = false;
    // Called just before the bots start walking and just after they stop.
    std::function<void()> onWalkStart, onWalkEnd;
};

struct LoadReport {
    int connected = 0;
    int joined = 0;
    long long sent = 0;
    long long received = 0;
    std::map<int, long long> sentByID;
    std::map<int, long long> receivedByID;
    std::vector<double> relayLatencies;  // seconds, movement sent to position seen
    // Movements that should have reached another bot: each sent movement
    // counts once for every other bot in its world.
    long long positionsExpected = 0;
    double seconds = 0.0;

    double Percentile(double p) const;
    // The fraction of expected positions that arrived, 1 when none were expected.
    double DeliveredFraction() const;
};

// Logs in `count` bots (registering them when needed), puts them into their
// worlds, walks them over UDP and chats and punches at the given rates.
LoadReport RunLoad(const LoadOptions& options);
// Loopback UDP round trips of 28-byte datagrams, in seconds, for comparison.
std::vector<double> UdpEchoBaseline(int samples);

}  // namespace tessera::bot
