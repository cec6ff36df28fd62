#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The persistent key-value settings: one JSON object in prefs.json under the
// user's config directory (or the directory set with SetDirectory). Loaded on
// first use; Save writes a temporary file and renames it over the old one, so a
// crash mid-save never leaves a torn file. Secrets never go here.
class Prefs {
public:
    static void SetDirectory(std::filesystem::path directory);
    static std::filesystem::path FilePath();

    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int fallback = 0);
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the settings to disk; false (and a log line) on failure.
    static bool Save();
    // Drops the in-memory copy so the next access reads the file again.
    static void Unload();
};

}  // namespace engine
