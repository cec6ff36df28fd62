/*
 * Checks signals, which call their listeners in a set order, and the registry, which keeps ordered
 * values. Both hand out a Connection that owns the entry: it ends the entry when it is destroyed,
 * assigned over or told to disconnect. The harder cases change the listeners, or destroy the
 * signal itself, from inside a running Emit. A walk must then skip what was removed, leave what
 * was added for the next Emit and run nobody twice.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"

namespace engine {
namespace {

TEST(Signal, ListenersRunInOrderThenByConnectionAndEndWithTheirConnection) {
    Signal<int> signal;
    std::vector<std::string> calls;
    // Connected first but given order 5, so it runs last. Listeners without a number come between
    // -1 and 5, in the order they were connected.
    Connection late = signal.Connect([&](int v) { calls.push_back("late " + std::to_string(v)); }, 5);
    Connection first = signal.Connect([&](int v) { calls.push_back("first " + std::to_string(v)); });
    Connection second = signal.Connect([&](int v) { calls.push_back("second " + std::to_string(v)); });
    {
        // Its life ends with this block, so it hears Emit(1) but not Emit(2).
        Connection scoped =
            signal.Connect([&](int v) { calls.push_back("scoped " + std::to_string(v)); }, -1);
        signal.Emit(1);
    }
    second.Disconnect();
    EXPECT_FALSE(second.Connected());
    signal.Emit(2);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"scoped 1", "first 1", "second 1", "late 1", "first 2", "late 2"}));
    EXPECT_EQ(signal.ListenerCount(), 2u);
}

TEST(Signal, AMovedConnectionKeepsTheListenerAndAnAssignedOneEndsTheOld) {
    Signal<> signal;
    int a = 0, b = 0;
    Connection kept;
    {
        Connection temp = signal.Connect([&] { ++a; });
        // temp is destroyed right after this, and having been moved from it must no longer end the
        // listener.
        kept = std::move(temp);
    }
    signal.Emit();
    EXPECT_EQ(a, 1) << "moving the connection must not end it";
    kept = signal.Connect([&] { ++b; });
    signal.Emit();
    EXPECT_EQ(a, 1) << "assigning over a connection ends its listener";
    EXPECT_EQ(b, 1);
}

TEST(Signal, ChangesDuringEmitTakeEffectSafely) {
    Signal<> signal;
    std::vector<std::string> calls;
    // Declared ahead of remover because that lambda captures it by reference; it gets its
    // connection further down, before the first Emit.
    Connection removedLater;
    std::vector<Connection> added;
    Connection remover = signal.Connect([&] {
        calls.push_back("remover");
        removedLater.Disconnect();
        // Enough new listeners to move the storage while the walk is on it.
        for (int i = 0; i < 16; ++i)
            added.push_back(signal.Connect([&] { calls.push_back("added"); }));
    });
    removedLater = signal.Connect([&] { calls.push_back("removed"); });
    signal.Emit();
    EXPECT_EQ(calls, std::vector<std::string>{"remover"})
        << "removed: skipped; added: wait for the next emit";
    calls.clear();
    // Otherwise the second Emit would log "remover" and connect 16 more; without it, the 16 calls
    // are exactly the listeners added before.
    remover.Disconnect();
    signal.Emit();
    EXPECT_EQ(calls.size(), 16u);
}

TEST(Signal, AListenerConnectedAheadOfTheRunningOneDoesNotMakeAnyRunTwice) {
    Signal<> signal;
    std::vector<std::string> calls;
    Connection early;
    Connection a = signal.Connect([&] {
        calls.push_back("a");
        // early goes in front of the running listener and moves a from position 0 to 1, so a walk
        // that simply went on by position would call a again. The check keeps the second Emit from
        // connecting early anew.
        if (!early.Connected()) early = signal.Connect([&] { calls.push_back("early"); }, -1);
    });
    Connection b = signal.Connect([&] { calls.push_back("b"); });
    signal.Emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    calls.clear();
    signal.Emit();
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "a", "b"}));
}

TEST(Signal, AConnectionOutlivingItsSignalEndsQuietly) {
    Connection c;
    {
        // Held by pointer so that the signal is destroyed at the end of the block while c lives
        // on.
        auto signal = std::make_unique<Signal<>>();
        c = signal->Connect([] {});
        EXPECT_TRUE(c.Connected());
    }
    EXPECT_FALSE(c.Connected());
    c.Disconnect();  // nothing left to remove from
}

TEST(Signal, AListenerMayDestroyTheSignalsOwnerWhileItRuns) {
    struct Owner {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // This destroys the signal, and with it the owner of the running callback, while Emit is still
    // on the stack. The entries therefore have to stay alive until the walk is over.
    Connection first = owner->changed.Connect([&] { owner.reset(); });
    Connection second = owner->changed.Connect([&] { ++after; });
    owner->changed.Emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 1) << "the walk finishes on the entries it started with";
    EXPECT_FALSE(second.Connected());
}

TEST(Registry, LastIsTheNewestEntryOfTheHighestOrderStillConnected) {
    Registry<int> registry;
    EXPECT_EQ(registry.Last(), nullptr);
    Connection low = registry.Add(1, 0);
    Connection high = registry.Add(2, 1);
    Connection lowAgain = registry.Add(3, 0);
    ASSERT_NE(registry.Last(), nullptr);
    // 3 was added later, but 2 has the higher order and wins. Once it is disconnected, 3 beats 1
    // as the newer of the two at order 0.
    EXPECT_EQ(*registry.Last(), 2);
    high.Disconnect();
    EXPECT_EQ(*registry.Last(), 3);
    std::vector<int> seen;
    registry.ForEach([&](int v) { seen.push_back(v); });
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    EXPECT_EQ(registry.Size(), 2u);
}

}  // namespace
}  // namespace engine
