/*
 * Checks the network simulation: the parsing of its settings, the delay and loss it adds, and its
 * behaviour when switched off. Messages are handed to NetSim::Deliver and come out through the
 * main-thread queue, which a test has to run with ThreadManager::UpdateMain. Settings and counters
 * are shared by the whole process, so the fixture puts the settings back after each test and the
 * tests compare counters by difference.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/NetSim.h"
#include "net/ThreadManager.h"

namespace tessera::test {
namespace {

TEST(NetSimSettings, ParsesItsKeysAndRefusesAnythingElse) {
    struct Case {
        const char* spec;
        bool ok;
        int latency, jitter;
        double loss;
    };
    // Keys may come in any order and a missing one counts as 0, so an empty text is valid and
    // means no simulation. A key without a value, an unknown key or a number out of range is
    // refused.
    const Case cases[] = {
        {"latency=80,jitter=20,loss=2", true, 80, 20, 2.0},
        {"loss=0.5", true, 0, 0, 0.5},
        {"jitter=5,latency=10", true, 10, 5, 0.0},
        {"", true, 0, 0, 0.0},
        {"latency=-1", false, 0, 0, 0},
        {"loss=101", false, 0, 0, 0},
        {"latency=abc", false, 0, 0, 0},
        {"speed=3", false, 0, 0, 0},
        {"latency", false, 0, 0, 0},
        {"latency=nan", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = NetSimSettings::Parse(c.spec, &error);
        // Must stop the test on a mismatch, as the checks below read the parsed value.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.spec;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.spec;
            continue;
        }
        EXPECT_EQ(parsed->latencyMs, c.latency) << c.spec;
        EXPECT_EQ(parsed->jitterMs, c.jitter) << c.spec;
        EXPECT_DOUBLE_EQ(parsed->lossPercent, c.loss) << c.spec;
    }
    EXPECT_FALSE(NetSimSettings{}.Active());
}

class NetSimTest : public ::testing::Test {
protected:
    // Actions still waiting hold references to a list on the stack of the test that queued them.
    // Stopping and clearing here keeps them from running after that list is gone.
    void TearDown() override {
        NetSim::Stop();
        NetSim::Configure({});
        ThreadManager::ClearPending();
    }
    // Runs the main-thread queue until `count` actions ran or a generous guard passed.
    static void RunUntil(const std::vector<int>& ran, size_t count) {
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The actions run inside UpdateMain() on this thread, so the list can be read here without
        // a lock.
        while (ran.size() < count && std::chrono::steady_clock::now() < guard) {
            ThreadManager::UpdateMain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(NetSimTest, StreamMessagesWaitTheirLatencyAndKeepTheirOrderWhateverTheJitter) {
    // Latency 30 with jitter 25 gives a shortest delay of 30 - 25 = 5 ms. With delays this uneven,
    // later messages would overtake earlier ones if the order were not kept.
    NetSim::Configure({30, 25, 0});
    std::vector<int> ran;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i)
        NetSim::Deliver([&ran, i] { ran.push_back(i); }, true);
    ThreadManager::UpdateMain();
    EXPECT_TRUE(ran.empty()) << "nothing may arrive before the shortest delay";
    RunUntil(ran, 50);
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ran[static_cast<size_t>(i)], i);
    // Only a lower bound is checked, since a busy machine may take any time longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
}

TEST_F(NetSimTest, DatagramLossDropsTheGivenShareAndIsCountedBothWays) {
    // A loss of 100 or 0 makes each answer certain, so the test does not depend on chance.
    NetSim::Configure({0, 0, 100});
    // The counters run on through the process, so only the growth since this point is meaningful.
    const NetSim::Counters before = NetSim::counters();
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(NetSim::DropIncomingDatagram());
        EXPECT_TRUE(NetSim::DropOutgoingDatagram());
    }
    NetSim::Configure({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(NetSim::DropIncomingDatagram());
        EXPECT_FALSE(NetSim::DropOutgoingDatagram());
    }
    const NetSim::Counters after = NetSim::counters();
    // Datagrams are counted with the loss at 0 as well: 20 dropped and 20 let through make 40, of
    // which 20 are lost.
    EXPECT_EQ(after.datagramsIn - before.datagramsIn, 40u);
    EXPECT_EQ(after.datagramsInLost - before.datagramsInLost, 20u);
    EXPECT_EQ(after.datagramsOutLost - before.datagramsOutLost, 20u);
    EXPECT_TRUE(NetSim::OverlayLine().empty()) << "no line while the simulation is off";
    // Loss without any latency is enough to switch the overlay line on.
    NetSim::Configure({0, 0, 50});
    EXPECT_NE(NetSim::OverlayLine().find("UDP LOST"), std::string_view::npos);
}

TEST_F(NetSimTest, OffItHandsMessagesOverAtOnce) {
    std::vector<int> ran;
    // One stream message and one datagram, both ready at the very next UpdateMain() and in the
    // order they were handed over.
    NetSim::Deliver([&ran] { ran.push_back(1); }, true);
    NetSim::Deliver([&ran] { ran.push_back(2); }, false);
    ThreadManager::UpdateMain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tessera::test
