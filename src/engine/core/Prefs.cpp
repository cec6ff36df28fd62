/*
 * Keeps the settings as one JSON object in memory, guarded by one mutex and read from disk on
 * first use. Public calls reach the shared state under that lock, while PathLocked and
 * EnsureLoaded expect it to be held already, since the mutex is not recursive. Setting and
 * deleting change memory only; Save is what brings the changes to disk.
 */
#include "engine/core/Prefs.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct PrefsState {
    std::mutex mutex;
    fs::path directory;
    bool loaded = false;
    nlohmann::json values = nlohmann::json::object();
};

PrefsState& state() {
    static PrefsState s;
    return s;
}

// An environment variable that is set but empty counts as unset, so the choice falls through to
// the next directory.
fs::path DefaultDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return fs::path(xdg) / "tessera";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / "tessera";
    return fs::current_path() / ".tessera";
}

fs::path PathLocked(PrefsState& s) {
    return (s.directory.empty() ? DefaultDirectory() : s.directory) / "prefs.json";
}

void EnsureLoaded(PrefsState& s) {
    if (s.loaded) return;
    // Set before reading, so a missing or malformed file is tried once and not again on each
    // access. The values then stay an empty object.
    s.loaded = true;
    s.values = nlohmann::json::object();
    fs::path path = PathLocked(s);
    std::ifstream in(path);
    if (!in) return;
    // The last argument turns parse exceptions off. A failed parse gives a value that is not an
    // object, so it takes the same branch as valid JSON of another kind, such as an array.
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_object()) {
        s.values = std::move(parsed);
    } else {
        Log::Warningf("Settings file {} is not valid JSON; starting with defaults", path.string());
    }
}

template <typename T>
T Get(std::string_view key, T fallback) {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    auto it = s.values.find(std::string(key));
    if (it == s.values.end()) return fallback;
    // A stored value of the wrong kind gives the fallback instead of throwing: the string "5" read
    // with GetInt is not converted. Any number will do, so 2.7 read as an int gives 2.
    if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : fallback;
    } else {
        return it->is_number() ? it->template get<T>() : fallback;
    }
}

template <typename T>
void Set(std::string_view key, T value) {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values[std::string(key)] = std::move(value);
}

}  // namespace

void Prefs::SetDirectory(fs::path directory) {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    s.directory = std::move(directory);
    // Nothing is read here. The next access that needs the values replaces them from the new
    // directory, dropping changes not yet saved.
    s.loaded = false;
}

fs::path Prefs::FilePath() {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    return PathLocked(s);
}

bool Prefs::HasKey(std::string_view key) {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    return s.values.contains(std::string(key));
}

int Prefs::GetInt(std::string_view key, int fallback) {
    return Get<int>(key, fallback);
}
float Prefs::GetFloat(std::string_view key, float fallback) {
    return Get<float>(key, fallback);
}
std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    return Get<std::string>(key, std::string(fallback));
}
void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void Prefs::DeleteKey(std::string_view key) {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    EnsureLoaded(s);
    s.values.erase(std::string(key));
}

void Prefs::DeleteAll() {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    // Counts as loaded, so the next access does not bring the old values back from the file.
    s.loaded = true;
    s.values = nlohmann::json::object();
}

bool Prefs::Save() {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    // Without this, saving before any access would write an empty object over the existing
    // settings.
    EnsureLoaded(s);
    fs::path path = PathLocked(s);
    std::error_code ec;
    // The error is not checked here, because a missing directory makes opening the temporary file
    // below fail.
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    // The temporary file sits beside the target, so the rename stays within one directory.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << s.values.dump(2) << '\n';
        // Pushes buffered output out, so that a write error shows in the check below. The stream
        // closes at the end of this block, before the rename.
        out.flush();
        if (!out) {
            Log::Errorf("Could not write settings to {}", temp.string());
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is built before the removal below reuses ec.
        Log::Errorf("Could not save settings to {}: {}", path.string(), ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Changes not yet saved are lost.
void Prefs::Unload() {
    PrefsState& s = state();
    std::lock_guard lock(s.mutex);
    s.loaded = false;
    s.values = nlohmann::json::object();
}

}  // namespace engine
