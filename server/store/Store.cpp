/*
 * Keeps accounts and worlds in one SQLite database, either a file in the data directory or in
 * memory. The constructor readies the file, then the tables and their added columns, and last the
 * statements that name those columns. The account and world methods each reuse a prepared
 * statement: Fresh, bind, run. Those statements are shared state, so one must be finished with
 * before it is run again. Saves made inside Batch join its transaction, as they use the same
 * connection.
 */
#include "server/store/Store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "server/game/TextRules.h"
#include "server/store/DataDirLock.h"

namespace tessera::server {
namespace {

// Readies a cached statement for a new run. A run that threw left its error
// in the statement, and reset() would throw that old error again, failing
// every later use of the statement after one failed save.
void Fresh(SQLite::Statement& q) {
    // SQLite refuses to bind a statement that is still mid-run, so the reset comes before any
    // bind; cleared parameters read as NULL rather than keeping the last run's values.
    q.tryReset();
    q.clearBindings();
}

// Adds `column` to `table` when a store made before it lacks it; the rows
// already there take the column's default.
void AddColumnIfMissing(SQLite::Database& db, const std::string& table, const std::string& column,
                        const std::string& definition) {
    bool has = false;
    {
        // The inner scope ends this read of the table before ALTER TABLE changes it. Column 1 of
        // table_info is the column's name.
        SQLite::Statement columns(db, "PRAGMA table_info(" + table + ")");
        while (columns.executeStep())
            has = has || columns.getColumn(1).getString() == column;
    }
    if (!has) db.exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + definition);
}

// An account's stored fields after its name, in the column order both the
// insert and the update list them, from parameter `first` on.
void BindAccountFields(SQLite::Statement& q, int first, const AccountRecord& a) {
    // The insert starts at 3, after name and name_key, and fills 3 to 12; the update starts at 1,
    // fills 1 to 10 and leaves 11 for the id. A new field shifts that id and has to be added to
    // both statements in the same place.
    q.bind(first, a.passwordHash);
    q.bind(first + 1, a.email);
    q.bind(first + 2, a.bio);
    q.bind(first + 3, a.level);
    q.bind(first + 4, a.role);
    q.bind(first + 5, static_cast<int64_t>(a.orbels));
    q.bind(first + 6, a.friends);
    q.bind(first + 7, a.inventory);
    q.bind(first + 8, a.costumes);
    q.bind(first + 9, a.quest);
}

std::string BlobText(const SQLite::Column& column) {
    // The length comes from the column, so zero bytes inside a packed layer do not cut it short.
    return std::string(static_cast<const char*>(column.getBlob()), static_cast<size_t>(column.getBytes()));
}

}  // namespace

Store::Store(const std::string& dataDir) {
    std::string path = dataDir;
    if (dataDir != kInMemory) {
        DataDirLock::CreatePrivateDirectory(dataDir);
        path = (std::filesystem::path(dataDir) / "tessera.db").string();
        // The file holds password hashes. SQLite gives its journal files the
        // mode of the database file, so creating it owner-only covers them too.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
        ::close(fd);
    }
    db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db->exec("PRAGMA journal_mode=WAL");
    // With the write-ahead log, NORMAL may lose the latest commits on a power cut but does not
    // corrupt the file.
    db->exec("PRAGMA synchronous=NORMAL");
    // A lock held by another connection is waited for up to 2000 ms before a statement fails.
    db->exec("PRAGMA busy_timeout=2000");
    db->exec(
        "CREATE TABLE IF NOT EXISTS accounts ("
        " id INTEGER PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " name_key TEXT NOT NULL UNIQUE,"
        " hash TEXT NOT NULL,"
        " email TEXT NOT NULL DEFAULT '',"
        " bio TEXT NOT NULL DEFAULT '',"
        " level INTEGER NOT NULL DEFAULT 1,"
        " role INTEGER NOT NULL DEFAULT 0,"
        " orbels INTEGER NOT NULL DEFAULT 0,"
        " friends TEXT NOT NULL DEFAULT '',"
        " inventory TEXT NOT NULL DEFAULT '{}',"
        " costumes TEXT NOT NULL DEFAULT '',"
        " quest TEXT NOT NULL DEFAULT '')");
    // A store made before quests existed gains the column; its accounts have none.
    AddColumnIfMissing(*db, "accounts", "quest", "TEXT NOT NULL DEFAULT ''");
    db->exec(
        "CREATE TABLE IF NOT EXISTS worlds ("
        " name TEXT PRIMARY KEY,"
        " width INTEGER NOT NULL,"
        " height INTEGER NOT NULL,"
        " foreground BLOB NOT NULL,"
        " background BLOB NOT NULL,"
        " signs TEXT NOT NULL,"
        " owner TEXT NOT NULL,"
        " value INTEGER NOT NULL,"
        " theme TEXT NOT NULL,"
        " colour TEXT NOT NULL,"
        " door_x INTEGER NOT NULL,"
        " door_y INTEGER NOT NULL,"
        " drops TEXT NOT NULL)");
    // Stores made before the panel blocks kept state lack their column; every
    // world in them starts with no panel state.
    AddColumnIfMissing(*db, "worlds", "panels", "TEXT NOT NULL DEFAULT '[]'");
    // Prepared after the tables and the quest and panels columns exist, as SQLite checks names
    // when it compiles a statement. FindAccount reads the results by position, so the order of
    // this list matters.
    findAccount = std::make_unique<SQLite::Statement>(
        *db,
        "SELECT id, name, hash, email, bio, level, role, orbels, friends, inventory, costumes, quest"
        " FROM accounts WHERE name_key = ?");
    // OR IGNORE turns a name_key that is already taken into zero changed rows instead of an
    // exception, which CreateAccount reports as false.
    insertAccount = std::make_unique<SQLite::Statement>(
        *db,
        "INSERT OR IGNORE INTO accounts (name, name_key, hash, email, bio, level, role, orbels, friends,"
        " inventory, costumes, quest) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    updateAccount = std::make_unique<SQLite::Statement>(
        *db,
        "UPDATE accounts SET hash = ?, email = ?, bio = ?, level = ?, role = ?, orbels = ?, friends = ?,"
        " inventory = ?, costumes = ?, quest = ? WHERE id = ?");
    findWorld = std::make_unique<SQLite::Statement>(
        *db,
        "SELECT width, height, foreground, background, signs, owner, value, theme, colour, door_x, door_y,"
        " drops, panels FROM worlds WHERE name = ?");
    ownedWorlds = std::make_unique<SQLite::Statement>(
        *db, "SELECT name FROM worlds WHERE owner = ? COLLATE NOCASE ORDER BY name");
    upsertWorld = std::make_unique<SQLite::Statement>(
        *db,
        "INSERT INTO worlds (name, width, height, foreground, background, signs, owner, value, theme, colour,"
        " door_x, door_y, drops, panels) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(name) DO UPDATE SET width = excluded.width, height = excluded.height,"
        " foreground = excluded.foreground, background = excluded.background, signs = excluded.signs,"
        " owner = excluded.owner, value = excluded.value, theme = excluded.theme, colour = excluded.colour,"
        " door_x = excluded.door_x, door_y = excluded.door_y, drops = excluded.drops,"
        " panels = excluded.panels");
}

Store::~Store() = default;

std::optional<AccountRecord> Store::FindAccount(const std::string& name) {
    SQLite::Statement& q = *findAccount;
    Fresh(q);
    // name_key holds the lowercased name, so lookups ignore case; the name itself comes back as
    // CreateAccount stored it.
    q.bind(1, TextRules::Lower(name));
    if (!q.executeStep()) return std::nullopt;
    AccountRecord a;
    a.id = q.getColumn(0).getInt64();
    a.name = q.getColumn(1).getString();
    a.passwordHash = q.getColumn(2).getString();
    a.email = q.getColumn(3).getString();
    a.bio = q.getColumn(4).getString();
    a.level = q.getColumn(5).getInt();
    a.role = q.getColumn(6).getInt();
    a.orbels = q.getColumn(7).getInt64();
    a.friends = q.getColumn(8).getString();
    a.inventory = q.getColumn(9).getString();
    a.costumes = q.getColumn(10).getString();
    a.quest = q.getColumn(11).getString();
    // Ends the read; a statement left on its row would keep its read transaction open and hold
    // back the log's checkpoints.
    q.reset();
    return a;
}

bool Store::CreateAccount(AccountRecord& account) {
    SQLite::Statement& q = *insertAccount;
    Fresh(q);
    q.bind(1, account.name);
    q.bind(2, TextRules::Lower(account.name));
    BindAccountFields(q, 3, account);
    int changed = q.exec();
    q.reset();
    if (changed == 0) return false;
    // Read after the check for zero changes, as an ignored insert leaves the id of an earlier one
    // in place.
    account.id = db->getLastInsertRowid();
    return true;
}

// Writes by id and leaves name and name_key alone, so a changed account name is not stored. An id
// with no row changes nothing and reports nothing.
void Store::SaveAccount(const AccountRecord& a) {
    SQLite::Statement& q = *updateAccount;
    Fresh(q);
    BindAccountFields(q, 1, a);
    q.bind(11, static_cast<int64_t>(a.id));
    q.exec();
    q.reset();
}

std::optional<World> Store::LoadWorld(const std::string& name) {
    SQLite::Statement& q = *findWorld;
    Fresh(q);
    q.bind(1, name);
    if (!q.executeStep()) return std::nullopt;
    int width = q.getColumn(0).getInt();
    int height = q.getColumn(1).getInt();
    // Sizes are checked before a World is built from them; 1 to 1000 on each side is accepted, and
    // anything else gets the same answer as a world that does not exist.
    if (width <= 0 || height <= 0 || width > 1000 || height > 1000) {
        q.reset();
        return std::nullopt;
    }
    World world(name, width, height);
    // If either layer fails to unpack, the whole world is given up rather than returned half
    // filled.
    bool ok = world.UnpackLayer(World::kForeground, BlobText(q.getColumn(2))) &&
              world.UnpackLayer(World::kBackground, BlobText(q.getColumn(3)));
    if (!ok) {
        q.reset();
        return std::nullopt;
    }
    // With exceptions turned off, broken text parses to a discarded value that is no array, so the
    // world loads without signs.
    auto signs = nlohmann::json::parse(q.getColumn(4).getString(), nullptr, false);
    if (signs.is_array()) {
        for (const auto& s : signs) {
            // A sign is two integers and a text, like [3, 5, "hello"]; entries of another shape
            // are skipped, and of two at one position the later wins.
            if (s.is_array() && s.size() == 3 && s[0].is_number_integer() && s[1].is_number_integer() &&
                s[2].is_string()) {
                world.Signs()[{s[0].get<int>(), s[1].get<int>()}] = s[2].get<std::string>();
            }
        }
    }
    world.owner = q.getColumn(5).getString();
    world.value = q.getColumn(6).getInt();
    world.theme = q.getColumn(7).getString();
    world.backgroundColor = q.getColumn(8).getString();
    world.doorX = q.getColumn(9).getInt();
    world.doorY = q.getColumn(10).getInt();
    world.LoadDropsJson(q.getColumn(11).getString());
    world.Panels().LoadJson(q.getColumn(12).getString(), width, height);
    q.reset();
    return world;
}

void Store::SaveWorld(const World& world) {
    nlohmann::json signs = nlohmann::json::array();
    for (const auto& [pos, text] : world.Signs())
        signs.push_back({pos.first, pos.second, text});
    std::string fg = world.PackLayer(World::kForeground);
    std::string bg = world.PackLayer(World::kBackground);
    SQLite::Statement& q = *upsertWorld;
    Fresh(q);
    q.bind(1, world.Name());
    q.bind(2, world.Width());
    q.bind(3, world.Height());
    q.bind(4, fg.data(), static_cast<int>(fg.size()));
    q.bind(5, bg.data(), static_cast<int>(bg.size()));
    q.bind(6, signs.dump());
    q.bind(7, world.owner);
    q.bind(8, world.value);
    q.bind(9, world.theme);
    q.bind(10, world.backgroundColor);
    q.bind(11, world.doorX);
    q.bind(12, world.doorY);
    q.bind(13, world.DropsJson());
    q.bind(14, world.Panels().ToJson());
    q.exec();
    q.reset();
}

void Store::Batch(const std::function<void()>& work) {
    // If work throws, commit is not reached and the destructor rolls back what was saved; the
    // exception goes on to the caller. SQLite does not nest BEGIN, so work must not call Batch
    // itself.
    SQLite::Transaction transaction(*db);
    work();
    transaction.commit();
}

std::vector<std::string> Store::WorldsOwnedBy(const std::string& name) {
    std::vector<std::string> names;
    // An empty name returns no worlds rather than the rows whose owner is empty.
    if (name.empty()) return names;
    SQLite::Statement& q = *ownedWorlds;
    Fresh(q);
    q.bind(1, name);
    while (q.executeStep())
        names.push_back(q.getColumn(0).getString());
    q.reset();
    return names;
}

}  // namespace tessera::server
