/*
 * Checks password hashing, account and world storage, and the lock on the data directory, using
 * real files in temporary directories. Records go in through a Store and are read back either by
 * the same one or, for accounts, by a second one opened after the first has been destroyed, so the
 * values must have come from disk. The inner scopes matter: they decide when a store or a lock
 * lets go of its directory.
 */
#include <gtest/gtest.h>

#include "GameHarness.h"
#include "server/store/DataDirLock.h"
#include "server/store/PasswordHash.h"
#include "server/store/Store.h"

namespace tessera::server {
namespace {

using test::TempDir;

TEST(PasswordHash, IsArgon2idAndVerifiesOnlyTheRightPassword) {
    std::string hash = PasswordHash::Hash("correct horse", PasswordHash::Cost::Minimum);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    EXPECT_TRUE(PasswordHash::Verify(hash, "correct horse"));
    EXPECT_FALSE(PasswordHash::Verify(hash, "correct horsf"));
    // Stored text that is no hash at all must give a plain refusal; an exception would fail the
    // test too.
    EXPECT_FALSE(PasswordHash::Verify("", "x"));
    EXPECT_FALSE(PasswordHash::Verify("garbage", "x"));
}

TEST(Store, AccountsAreUniqueIgnoringCaseAndSurviveReopening) {
    TempDir dir;
    long long id = 0;
    {
        Store store(dir.Str());
        AccountRecord a;
        a.name = "Alice";
        a.passwordHash = "h";
        // Five billion does not fit in 32 bits, so a narrowed field or column would show up after
        // reopening.
        a.orbels = 5000000000LL;
        ASSERT_TRUE(store.CreateAccount(a));
        id = a.id;
        AccountRecord clash;
        clash.name = "aLiCe";
        clash.passwordHash = "h2";
        EXPECT_FALSE(store.CreateAccount(clash));
        // The quote would end an SQL string literal if the bio were pasted into the statement; it
        // has to come back as ordinary text.
        a.bio = "it's me'; DROP TABLE accounts; --";
        a.inventory = R"({"2":5})";
        store.SaveAccount(a);
    }
    Store store(dir.Str());
    auto found = store.FindAccount("ALICE");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->name, "Alice");
    EXPECT_EQ(found->passwordHash, "h");
    EXPECT_EQ(found->orbels, 5000000000LL);
    EXPECT_EQ(found->bio, "it's me'; DROP TABLE accounts; --");
    EXPECT_EQ(found->inventory, R"({"2":5})");
    EXPECT_FALSE(store.FindAccount("bob").has_value());
}

TEST(Store, WorldsRoundTripWithSignsDropsAndOwner) {
    TempDir dir;
    Store store(dir.Str());
    World w("HOME", 6, 4);
    w.At(0, 1, 2) = {10, 2};
    // Tile (5, 3) is the last one of a 6 by 4 world, index 3 * 6 + 5 = 23, so a list cut short
    // would lose it.
    w.At(1, 5, 3) = {11, 1};
    w.Signs()[{1, 2}] = "hi there";
    w.AddDrop(6, 4, engine::Vector2(2.5f, 1.0f));
    w.owner = "Alice";
    w.value = 0;
    w.theme = "desert";
    w.doorX = 3;
    w.doorY = 1;
    store.SaveWorld(w);
    w.value = 7;
    store.SaveWorld(w);  // saving again updates in place
    auto back = store.LoadWorld("HOME");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Width(), 6);
    EXPECT_EQ(back->TileListText(0), w.TileListText(0));
    EXPECT_EQ(back->TileListText(1), w.TileListText(1));
    EXPECT_EQ(back->SignListText(), "|1:2:^hi there");
    EXPECT_EQ(back->Drops().size(), 1u);
    EXPECT_EQ(back->owner, "Alice");
    EXPECT_EQ(back->value, 7);
    EXPECT_EQ(back->theme, "desert");
    EXPECT_EQ(back->doorX, 3);
    EXPECT_EQ(store.WorldsOwnedBy("alice"), std::vector<std::string>{"HOME"});
    EXPECT_FALSE(store.LoadWorld("NOPE").has_value());
}

TEST(Store, FilesItCreatesAreReadableByTheOwnerOnly) {
    namespace fs = std::filesystem;
    TempDir root;
    // Neither "new" nor "data" exists yet, so the store has to create both levels.
    fs::path dir = root.path / "new" / "data";
    {
        Store store(dir.string());
        AccountRecord a;
        a.name = "alice";
        a.passwordHash = "h";
        ASSERT_TRUE(store.CreateAccount(a));
        // The journal files exist while the database is open.
        for (const char* name : {"tessera.db", "tessera.db-wal", "tessera.db-shm"}) {
            ASSERT_TRUE(fs::exists(dir / name)) << name;
            fs::perms mode = fs::status(dir / name).permissions();
            // The mask keeps only the group and others bits: mode 0600 gives 0, while 0640 would
            // leave 0040 and fail.
            EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << name;
        }
        EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // A directory the operator made is theirs to set.
    fs::path own = root.path / "own";
    fs::create_directories(own);
    // Mode 0750 is wider than the 0700 expected above, so tightening an existing directory would
    // be noticed.
    fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    Store store(own.string());
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST(DataDirLock, OneHolderPerDirectoryUntilItLetsGo) {
    TempDir root;
    std::string dir = (root.path / "data").string();
    {
        DataDirLock first(dir);
        EXPECT_THROW(DataDirLock second(dir), DataDirBusy);
        TempDir other;
        EXPECT_NO_THROW(DataDirLock elsewhere(other.Str()));
    }
    // The first lock was released by its destructor at the end of the scope, with no explicit
    // unlock.
    EXPECT_NO_THROW(DataDirLock again(dir));
}

}  // namespace
}  // namespace tessera::server
