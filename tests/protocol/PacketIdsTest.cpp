/*
 * Fixes the numbers behind packet identifiers and the bytes they become, since both ends of the
 * connection must agree on them. Reordering or inserting enumerators would shift later values and
 * fail here.
 */
#include <gtest/gtest.h>

#include "protocol/ClientPackets.h"
#include "protocol/Packet.h"
#include "protocol/ServerPackets.h"

namespace tessera {
namespace {

TEST(PacketIds, SharedAndEdgeValuesMatchTheWireContract) {
    // Two names share 20, so the number alone can't tell these requests apart.
    EXPECT_EQ(static_cast<int32_t>(ClientPackets::craftRequest), 20);
    EXPECT_EQ(static_cast<int32_t>(ClientPackets::fishingLineStart), 20);
    EXPECT_EQ(static_cast<int32_t>(ClientPackets::fishingLineStop), 21);
    EXPECT_EQ(static_cast<int32_t>(ClientPackets::blockCollectorRequest), 82);
    EXPECT_EQ(static_cast<int32_t>(ClientPackets::weatherMachine), 102);
    EXPECT_EQ(static_cast<int32_t>(ServerPackets::tempWorldData), 30);
    EXPECT_EQ(static_cast<int32_t>(ServerPackets::FishingRequest), 38);
    EXPECT_EQ(static_cast<int32_t>(ServerPackets::blockCollectorData), 80);
    EXPECT_EQ(static_cast<int32_t>(ServerPackets::weatherMachine), 102);
}

TEST(PacketIds, EnumConstructorWritesTheValue) {
    // The identifier goes out as a four-byte little-endian int, so 18 becomes 18, 0, 0, 0.
    EXPECT_EQ(Packet(ClientPackets::changeBio).ToArray(), (std::vector<uint8_t>{18, 0, 0, 0}));
    EXPECT_EQ(Packet(ServerPackets::welcome).ToArray(), (std::vector<uint8_t>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace tessera
