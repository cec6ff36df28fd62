/*
 * Drives logins and registrations through a game server on a test clock and transport. The fixture
 * registers one account, then makes each attempt on a new connection and reads the reply code: 0
 * for success, 2 for an unknown name, 3 for a wrong password, 4 for a refusal, and -1 while no
 * reply has come. The tests cover throttling by address and by account, the bounds on waiting hash
 * jobs, and the upgrade of stored hashes. Time moves when a test adds to h.now, and held hash jobs
 * finish when it calls FinishHeld.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "server/store/PasswordHash.h"

namespace tessera::server {
namespace {

using test::GameHarness;

// Logins over fresh connections, so the per-connection limit never decides.
class Logins : public ::testing::Test {
protected:
    // Registers alice from kHome and closes the connection. This also makes kHome an address where
    // she has logged in, which the account throttle test relies on.
    void SetUp() override {
        h.game->OnConnect(1, kHome);
        ASSERT_EQ(h.Auth(1, "alice", "right-password", false), 0);
        h.game->OnDisconnect(1);
    }
    // One attempt on a new connection from `address`; the reply code.
    int Try(const std::string& address, const std::string& name, const std::string& password) {
        // Ids count up from 10, clear of the low ids the tests connect by hand. The queue test
        // relies on this start when it looks up replies by 10 + i.
        int id = next++;
        h.game->OnConnect(id, address);
        int code = h.Auth(id, name, password, true);
        last = id;
        // Only a successful login is disconnected. A refused or waiting connection stays open, so
        // its notices or its late reply can still be read.
        if (code == 0) h.game->OnDisconnect(id);
        return code;
    }
    // Takes the client's notifications and keeps the second string of each, which holds the text
    // the tests search.
    std::vector<std::string> Notices(int client) {
        std::vector<std::string> texts;
        for (const auto& s : h.transport.Of(client, ServerPackets::sendNotification)) {
            Packet p = s.Open();
            p.ReadString();
            texts.push_back(p.ReadString());
        }
        return texts;
    }

    static constexpr const char* kHome = "10.0.0.1";
    GameHarness h;
    int next = 10;
    int last = 0;
};

TEST_F(Logins, GuessesFromOneAddressAreThrottledBeforeAnyPasswordIsChecked) {
    const int burst = static_cast<int>(LoginThrottle::kAddress.burst);
    // Names without an account guess no password and are not counted.
    for (int i = 0; i < 2 * burst; ++i)
        ASSERT_EQ(Try("10.6.6.6", "nobody" + std::to_string(i), "x"), 2) << i;
    // One wrong password for each of many accounts.
    for (int i = 0; i < burst; ++i) {
        h.game->OnConnect(2, kHome);
        ASSERT_EQ(h.Auth(2, "user" + std::to_string(i), "user-password", false), 0);
        h.game->OnDisconnect(2);
        // Each guess hits a different, freshly registered account, so the failures add up on the
        // address and not on one name. The registrations come from kHome and leave the guessing
        // address's count alone.
        ASSERT_EQ(Try("10.6.6.6", "user" + std::to_string(i), "guess"), 3) << i;
    }
    // Even the right password is refused: otherwise the answer would tell.
    EXPECT_EQ(Try("10.6.6.6", "alice", "right-password"), 4);
    auto notices = Notices(last);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Too many failed logins"), std::string::npos) << notices[0];
    // Other addresses are not held back, and the debt drains with time.
    EXPECT_EQ(Try("10.7.7.7", "alice", "right-password"), 0);
    // Waits long enough for one failure to drain, plus a margin. At a rate of 0.5 per second, for
    // example, this would be 2.1 seconds.
    h.now += 1.0 / LoginThrottle::kAddress.perSecond + 0.1;
    EXPECT_EQ(Try("10.6.6.6", "alice", "right-password"), 0);
}

TEST_F(Logins, GuessesAtOneAccountFromManyAddressesAreThrottledExceptWhereItsOwnerLoggedIn) {
    // The guesses below each come from their own address, so only the count kept for the account
    // can fill up.
    const int burst = static_cast<int>(LoginThrottle::kAccount.burst);
    for (int i = 0; i < burst; ++i)
        ASSERT_EQ(Try("10.9.0." + std::to_string(i), "alice", "guess"), 3) << i;
    // The address is new and the password right, so the refusal comes from the account's count.
    // The capitals show that changing letter case does not give a fresh count.
    EXPECT_EQ(Try("10.9.1.1", "ALICE", "right-password"), 4);
    EXPECT_EQ(Notices(last).size(), 1u);
    // Other accounts are unaffected, and the owner's own address still works.
    h.game->OnConnect(2, "10.9.2.2");
    ASSERT_EQ(h.Auth(2, "bob", "bobs-password", false), 0);
    // alice registered from kHome in SetUp, so that address gets through while the strange ones
    // are still refused.
    EXPECT_EQ(Try(kHome, "alice", "right-password"), 0);
    h.now += 1.0 / LoginThrottle::kAccount.perSecond + 0.1;
    // The address refused above now succeeds, because one failure has drained from the account's
    // count.
    EXPECT_EQ(Try("10.9.1.1", "alice", "right-password"), 0);
}

TEST_F(Logins, AFullHashingQueueRefusesAtOnceWithANotification) {
    for (int i = 0; i < GameServer::kMaxHashJobs; ++i) {
        // The accounts are made before hashing is held, as a login to an unknown name would be
        // answered with 2. Separate addresses keep the per-address share from being the limit that
        // is reached.
        h.game->OnConnect(100 + i, "10.1.0." + std::to_string(i));
        ASSERT_EQ(h.Auth(100 + i, "user" + std::to_string(i), "user-password", false), 0);
        h.game->OnDisconnect(100 + i);
    }
    // From here hash jobs wait until FinishHeld, so each accepted login stays in the queue and
    // gives -1.
    h.transport.holdBlocking = true;
    for (int i = 0; i < GameServer::kMaxHashJobs; ++i)
        EXPECT_EQ(Try("10.2.0." + std::to_string(i), "user" + std::to_string(i), "user-password"), -1)
            << "waits";
    // The queue holds kMaxHashJobs logins, so one more is refused with 4 at once, even from a new
    // address with the right password.
    EXPECT_EQ(Try("10.3.0.1", "alice", "right-password"), 4);
    auto notices = Notices(last);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("busy"), std::string::npos) << notices[0];
    // Registrations and password changes share the bound.
    h.game->OnConnect(300, "10.3.0.2");
    // A registration needs a hash as well, so it gets the same refusal.
    EXPECT_EQ(h.Auth(300, "newcomer", "new-password", false), 4);

    // Runs the waiting jobs. Each login accepted earlier must then get exactly one reply, and it
    // must be a success.
    h.transport.FinishHeld();
    for (int i = 0; i < GameServer::kMaxHashJobs; ++i) {
        auto replies = h.transport.Of(10 + i, ServerPackets::authUser);
        ASSERT_EQ(replies.size(), 1u) << i;
        Packet r = replies[0].Open();
        // Two strings come before the reply code and must be read first to reach it.
        r.ReadString();
        r.ReadString();
        EXPECT_EQ(r.ReadInt(), 0) << i;
    }
    // Room again once the queue drained.
    h.transport.holdBlocking = false;
    EXPECT_EQ(Try("10.3.0.3", "alice", "right-password"), 0);
}

TEST_F(Logins, OneAddressHoldsOnlyItsShareOfTheHashingQueue) {
    // Hashing is held from the start, so no job finishes and the address's share stays used up
    // while it is tested.
    h.transport.holdBlocking = true;
    // Registrations and logins from one host, every one waiting on a hash.
    for (int i = 0; i < GameServer::kMaxHashJobsPerAddress; ++i) {
        h.game->OnConnect(100 + i, "10.6.6.6");
        EXPECT_EQ(h.Auth(100 + i, "flood" + std::to_string(i), "flood-password", false), -1) << "waits";
    }
    h.game->OnConnect(200, "10.6.6.6");
    EXPECT_EQ(h.Auth(200, "floodmore", "flood-password", false), 4);
    // The share covers both kinds of request: registrations filled it, and a login from the same
    // address is refused too.
    EXPECT_EQ(Try("10.6.6.6", "alice", "right-password"), 4);
    // Another host still gets a hash at once.
    EXPECT_EQ(Try("10.1.2.3", "alice", "right-password"), -1) << "waits";
    h.transport.FinishHeld();
    // Once its jobs are done, the flooding host has its share again.
    h.game->OnConnect(201, "10.6.6.6");
    // Here -1 is the good outcome: the job was accepted and waits, where a used-up share would
    // have answered 4.
    EXPECT_EQ(h.Auth(201, "floodlater", "flood-password", false), -1) << "waits";
    h.transport.FinishHeld();
    auto replies = h.transport.Of(201, ServerPackets::authUser);
    ASSERT_EQ(replies.size(), 1u);
    Packet r = replies[0].Open();
    r.ReadString();
    r.ReadString();
    EXPECT_EQ(r.ReadInt(), 0);
}

TEST_F(Logins, AWeakerStoredHashIsReplacedAtTheNextSuccessfulLogin) {
    const std::string weak = h.store->FindAccount("alice")->passwordHash;
    // The rest of the test means something only if the harness really stored a hash below
    // Interactive.
    ASSERT_TRUE(PasswordHash::IsWeaker(weak, PasswordHash::Cost::Interactive));
    // The same store served by a server with the full settings.
    GameConfig config;
    config.hashCost = PasswordHash::Cost::Interactive;
    config.clock = [this] { return h.now; };
    // Shares the store, the transport and the clock with h.game, and differs in its hash cost.
    GameServer strong(config, h.catalog, *h.store, h.transport);
    // Logs in to the strong server directly, with the packet written field by field. Each call
    // uses a new id, and back() picks the newest reply.
    auto login = [&](int id, const std::string& password) {
        strong.OnConnect(id, kHome);
        Packet p(ClientPackets::authUser);
        p.Write(std::string_view("alice"));
        p.Write(password);
        p.Write(std::string_view("null"));
        p.Write(true);
        p.Write(std::string_view("KRV16"));
        p.Write(std::string_view("device"));
        EXPECT_TRUE(strong.OnTcpMessage(id, std::span<const uint8_t>(p.ToArray())));
        Packet r = h.transport.Of(id, ServerPackets::authUser).back().Open();
        r.ReadString();
        r.ReadString();
        int code = r.ReadInt();
        strong.OnDisconnect(id);
        return code;
    };
    EXPECT_EQ(login(50, "wrong"), 3);
    // A failed login must leave the hash alone; replacing it with one made from the wrong password
    // would lock the owner out.
    EXPECT_EQ(h.store->FindAccount("alice")->passwordHash, weak);
    ASSERT_EQ(login(51, "right-password"), 0);
    const std::string rehashed = h.store->FindAccount("alice")->passwordHash;
    EXPECT_NE(rehashed, weak);
    EXPECT_FALSE(PasswordHash::IsWeaker(rehashed, PasswordHash::Cost::Interactive));
    // The new hash must still accept the same password, as it is now the only one stored.
    EXPECT_TRUE(PasswordHash::Verify(rehashed, "right-password"));
    // Done once: the next login keeps the hash, and a fast-hash server never
    // weakens it.
    ASSERT_EQ(login(52, "right-password"), 0);
    EXPECT_EQ(h.store->FindAccount("alice")->passwordHash, rehashed);
    // This login goes through h.game, whose cost is lower, and must not bring the hash back down.
    EXPECT_EQ(Try(kHome, "alice", "right-password"), 0);
    EXPECT_EQ(h.store->FindAccount("alice")->passwordHash, rehashed);
}

// Weaker is judged against the cost asked for, so a hash stronger than needed is not weaker:
// Interactive checked against Minimum gives false.
TEST(PasswordHash, WeakerMeansLessWorkOrMemoryThanAsked) {
    using C = PasswordHash::Cost;
    const std::string minimum = PasswordHash::Hash("pw", C::Minimum);
    const std::string interactive = PasswordHash::Hash("pw", C::Interactive);
    struct Case {
        const std::string& hash;
        C cost;
        bool weaker;
    } cases[] = {
        {minimum, C::Interactive, true},
        {minimum, C::Minimum, false},
        {interactive, C::Interactive, false},
        {interactive, C::Minimum, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordHash::IsWeaker(c.hash, c.cost), c.weaker) << c.hash;
    // Strings that are not a complete argon2id hash count as weaker even at the lowest cost. One
    // of these is another variant, argon2i, and one lacks the memory and time settings.
    for (const char* odd : {"", "garbage", "$argon2i$v=19$m=65536,t=2,p=1$abc$def", "$argon2id$v=19$p=1$a$b"})
        EXPECT_TRUE(PasswordHash::IsWeaker(odd, C::Minimum)) << odd;
}

}  // namespace
}  // namespace tessera::server
