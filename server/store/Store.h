#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/game/World.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace tessera::server {

struct AccountRecord {
    long long id = 0;
    std::string name;
    std::string passwordHash;
    std::string email;
    std::string bio;
    int level = 1;
    int role = 0;
    long long orbels = 0;
    std::string friends;
    std::string inventory;  // Inventory::StorageJson
    std::string costumes;   // ":id:id…"
    std::string quest;      // the quest block's state (QuestState JSON); empty = none
};

// Persistent accounts and worlds in one SQLite file (WAL). Every query is a
// prepared statement with bound values. Used from the game thread only.
class Store {
public:
    // Opens or creates `<dataDir>/tessera.db`, or with kInMemory a database
    // that lives only as long as this object. Throws on failure.
    explicit Store(const std::string& dataDir);
    static constexpr const char* kInMemory = ":memory:";
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::optional<AccountRecord> FindAccount(const std::string& name);
    // Returns false when the name is taken (ignoring case).
    bool CreateAccount(AccountRecord& account);
    void SaveAccount(const AccountRecord& account);

    std::optional<World> LoadWorld(const std::string& name);
    void SaveWorld(const World& world);
    std::vector<std::string> WorldsOwnedBy(const std::string& name);
    // Runs `work` in one transaction: all of its writes land, or none.
    void Batch(const std::function<void()>& work);

private:
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<SQLite::Statement> findAccount, insertAccount, updateAccount, findWorld, upsertWorld,
        ownedWorlds;
};

}  // namespace tessera::server
