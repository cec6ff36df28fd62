/*
 * Checks the default server address and port, and which pairs of address and port Valid() accepts.
 */
#include "net/NetSettings.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(NetSettings, DefaultsToTheLocalServerOnTheGamePort) {
    const NetSettings settings;
    EXPECT_EQ(settings.server, "127.0.0.1");
    EXPECT_EQ(settings.port, 26950);
    EXPECT_TRUE(settings.Valid());
}

TEST(NetSettings, AcceptsOnlyNumericIpv4AndRealPorts) {
    struct Case {
        const char* server;
        int port;
        bool valid;
    };
    // Names are refused even where they would resolve, as is IPv6. The numbers are tried at their
    // edges: 256 is one too many for an address part, and ports 0 and 65536 lie just outside 1 to
    // 65535.
    const Case cases[] = {
        {"10.0.0.7", 26950, true},     {"192.168.1.20", 1, true},
        {"127.0.0.1", 65535, true},    {"localhost", 26950, false},
        {"example.org", 26950, false}, {"::1", 26950, false},
        {"256.1.1.1", 26950, false},   {"", 26950, false},
        {"127.0.0.1", 0, false},       {"127.0.0.1", 65536, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((NetSettings{c.server, c.port}.Valid()), c.valid) << c.server << ":" << c.port;
    }
}

}  // namespace
}  // namespace tessera
