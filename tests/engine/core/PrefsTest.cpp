/*
 * Checks that stored preferences outlive a reload from disk and that bad data falls back to
 * defaults. Prefs is used through static calls, so the fixture points it at a fresh directory for
 * each test, and Unload makes the next call read the file again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's directory.
        dir = fs::temp_directory_path() / ("tessera-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        Prefs::SetDirectory(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    Prefs::SetInt("Count", 3);
    Prefs::SetFloat("MusicVolume", 0.25f);
    Prefs::SetString("username", "Alice");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Unload();  // as if the program started again
    EXPECT_TRUE(Prefs::HasKey("MusicVolume"));
    EXPECT_EQ(Prefs::GetInt("Count"), 3);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("username"), "Alice");
    EXPECT_FALSE(Prefs::HasKey("missing"));
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);
    EXPECT_FALSE(fs::exists(Prefs::FilePath().string() + ".tmp"));
}

TEST_F(PrefsTest, WrongTypesAndCorruptFilesFallBack) {
    Prefs::SetString("n", "text");
    EXPECT_EQ(Prefs::GetInt("n", 5), 5);
    Prefs::Unload();
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the broken text is written before
    // HasKey looks for the file.
    std::ofstream(dir / "prefs.json") << "{ not json";
    EXPECT_FALSE(Prefs::HasKey("n"));
    // An unreadable file must not block later writes: the save replaces it, and the value 1 comes
    // back after another reload.
    Prefs::SetInt("n", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Unload();
    EXPECT_EQ(Prefs::GetInt("n"), 1);
}

}  // namespace
