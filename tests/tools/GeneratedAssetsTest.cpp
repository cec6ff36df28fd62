/*
 * Runs the asset generator once into a temporary folder and then reads back what it wrote: the
 * item list, the atlas, the sprite sheets, the sounds and the game data. The manifest
 * resources.json ties the pictures together: a sprite name leads to a sheet index and a rectangle,
 * and the tests cut that rectangle out of the decoded sheet to look at its pixels. The catalog is
 * loaded separately from the same table and serves as the reference for items. The tests share one
 * root, catalog and manifest, while the repeat-run test generates into a second folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "AtlasLayout.h"
#include "Catalog.h"
#include "Generator.h"
#include "PlayerArt.h"
#include "PngReader.h"
#include "SceneryArt.h"

namespace tessera::assetgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The process id keeps test processes running at the same time out of each other's folders, and
// the tag separates two roots within one process.
fs::path TempRoot(const std::string& tag) {
    return fs::temp_directory_path() / ("tessera-assetgen-" + tag + "-" + std::to_string(getpid()));
}

json ReadJson(const fs::path& p) {
    const auto bytes = testing::ReadBytes(p.string());
    return json::parse(bytes.begin(), bytes.end());
}

// A decoding failure is recorded but does not stop the caller, because a fatal assertion cannot be
// used in a function that returns a value. The caller then goes on with whatever image the decoder
// left.
Image ReadPng(const fs::path& p) {
    Image img;
    std::string error;
    EXPECT_TRUE(testing::DecodePng(testing::ReadBytes(p.string()), img, error)) << p << ": " << error;
    return img;
}

// One generated assets root shared by the tests of this file.
class GeneratedAssets : public ::testing::Test {
protected:
    // Generation happens once for the whole suite. The order matters: leftovers are removed first
    // so that an old file cannot satisfy a test, and the manifest can be read only after Generate
    // has written it.
    static void SetUpTestSuite() {
        root = TempRoot("a");
        fs::remove_all(root);
        Generate({TESSERA_CATALOG_TABLE, root.string(), ""});
        catalog = new Catalog(LoadCatalog(TESSERA_CATALOG_TABLE));
        manifest = new json(ReadJson(root / "resources.json"));
    }
    static void TearDownTestSuite() {
        fs::remove_all(root);
        delete catalog;
        delete manifest;
    }

    // Uses contains because operator[] on this non-const json would insert a null entry for a
    // missing name into the manifest the tests share.
    static bool HasSprite(const std::string& name) { return (*manifest)["sprites"].contains(name); }

    static inline fs::path root;
    static inline Catalog* catalog = nullptr;
    static inline json* manifest = nullptr;
};

TEST_F(GeneratedAssets, ItemsJsonIsTheCatalogWithExactlyTheRecordFields) {
    const json items = ReadJson(root / "items.json");
    ASSERT_TRUE(items.is_array());
    ASSERT_EQ(items.size(), catalog->items.size());
    // Compared as a whole set, so an extra field fails as well as a missing one. Adding a field to
    // the records means adding it here.
    const std::set<std::string> fields = {
        "name",        "description",   "textureID", "rarity", "collisionType", "typeID", "isDropable",
        "isTrashable", "isConvertable", "isSolid",   "isSign", "waterPhysics",  "health"};
    const Image atlas = ReadPng(root / "atlas.png");
    // Whole cells in the atlas, counted as columns times rows; a textureID has to be below this
    // number to point inside the picture.
    const int cells = (atlas.Width() / kCellSize) * (atlas.Height() / kCellSize);
    for (size_t i = 0; i < items.size(); ++i) {
        std::set<std::string> keys;
        for (const auto& [k, v] : items[i].items())
            keys.insert(k);
        EXPECT_EQ(keys, fields) << i;
        EXPECT_EQ(items[i]["name"], catalog->items[i].name);
        EXPECT_LT(items[i]["textureID"].get<int>(), cells) << i;
        EXPECT_EQ(items[i]["isSolid"].get<bool>(), catalog->items[i].IsSolid()) << i;
    }
    EXPECT_EQ(items[23]["waterPhysics"], true);
    EXPECT_EQ(items[0]["textureID"], 0);
}

TEST_F(GeneratedAssets, AtlasFileHasTheGeometryTheClientSlices) {
    const Image atlas = ReadPng(root / "atlas.png");
    EXPECT_EQ(atlas.Width(), kAtlasColumns * kCellSize);
    EXPECT_GE((atlas.Width() / 32) * (atlas.Height() / 32), 800);
    // The first cell stays transparent, and item 0 has textureID 0, so that item draws nothing.
    EXPECT_TRUE(atlas.Crop(0, 0, 32, 32).IsBlank());
}

TEST_F(GeneratedAssets, EveryNameTheClientLoadsIsInThePack) {
    std::vector<std::string> names = {
        "Images/Backgrounds/forest_far",
        "Images/Backgrounds/forest_near",
        "Images/Textures/feather",
        "Images/Textures/bloom",
        "Images/UI/voidvfx",
        "Images/UI/cyberswordeffect",
        "Images/UI/tunda1",
        "Images/UI/tunda2",
        "Images/UI/panel",
        "Images/UI/button_0",
        "Images/UI/button_1",
        "Images/UI/trade_mask",
        "Images/UI/logo",
        "Images/UI/put_marker",
        "Images/UI/wrench_marker",
    };
    // Numbering differs by family: crack stages and effect frames count from 1, animation frames
    // from 0.
    for (int s = 1; s <= kCrackStages; ++s)
        names.push_back("Images/Textures/Crack " + std::to_string(s));
    for (int e = 0; e < kEffectCount; ++e)
        for (int n = 1; n <= EffectFrameCount(e); ++n)
            names.push_back("Images/Effects/" + std::to_string(e) + " " + std::to_string(n));
    for (int k = 0; k < kAnimationCount; ++k)
        for (int n = 0; n < BodyFrameCount(k); ++n)
            names.push_back(BodySpriteName(k, n));
    for (const auto& n : names)
        EXPECT_TRUE(HasSprite(n)) << n;
    EXPECT_TRUE((*manifest)["data"].contains("Particles/WingsParticles"));
    for (const char* s : {"Sounds/clk", "Sounds/Punch", "Sounds/Break", "Sounds/DropTake", "Sounds/Music"})
        EXPECT_TRUE((*manifest)["audio"].contains(s)) << s;
    for (const auto& [name, file] : (*manifest)["data"].items())
        EXPECT_TRUE(fs::exists(root / file.get<std::string>())) << name;
}

TEST_F(GeneratedAssets, EveryWearableHasEveryCostumeFrameAndAirHasNone) {
    int checked = 0;
    for (const auto& e : catalog->items) {
        for (int k = 0; k < kAnimationCount; ++k)
            for (int n = 0; n < BodyFrameCount(k); ++n) {
                const bool present = HasSprite(CostumeSpriteName(e.id, k, n));
                // Presence is checked both ways: a wearable lacking a frame fails, and so does a
                // frame for something that cannot be worn. Item 0 must have none even if it counts
                // as wearable.
                EXPECT_EQ(present, e.IsWearable() && e.id != 0) << CostumeSpriteName(e.id, k, n);
                checked += present;
            }
        // Frames count from 0, so the index equal to the frame count is the first one past the end
        // of animation 0.
        EXPECT_FALSE(HasSprite(CostumeSpriteName(e.id, 0, BodyFrameCount(0))))
            << "frame past the body's count";
    }
    // Guards against passing on nothing: a catalog without wearables would satisfy the loop above.
    EXPECT_GT(checked, 1000);
}

TEST_F(GeneratedAssets, CostumeFramesMatchTheBodyFramesAndShowSomething) {
    const auto& sprites = (*manifest)["sprites"];
    // One body frame is the yardstick for all animations, so the costume frames have to share a
    // single size, pivot and scale. That lets a costume be laid over the body without any offset.
    const auto& body = sprites[BodySpriteName(0, 0)];
    std::vector<Image> sheets;
    for (const auto& s : (*manifest)["sheets"])
        sheets.push_back(ReadPng(root / s.get<std::string>()));
    for (const auto& e : catalog->items) {
        if (!e.IsWearable() || e.id == 0) continue;
        bool visible = false;
        for (int k = 0; k < kAnimationCount; ++k)
            for (int n = 0; n < BodyFrameCount(k); ++n) {
                const auto& s = sprites[CostumeSpriteName(e.id, k, n)];
                EXPECT_EQ(s["w"], body["w"]);
                EXPECT_EQ(s["h"], body["h"]);
                EXPECT_EQ(s["pivotX"], body["pivotX"]);
                EXPECT_EQ(s["pivotY"], body["pivotY"]);
                EXPECT_EQ(s["ppu"], body["ppu"]);
                // Collects over all frames of the item, so a single non-blank frame makes it
                // visible; blank frames in between are allowed.
                visible |= !sheets[s["sheet"].get<int>()].Crop(s["x"], s["y"], s["w"], s["h"]).IsBlank();
            }
        // Pets are drawn beside the player by themselves; everything else must show on the body.
        EXPECT_EQ(visible, !e.Has("pet")) << e.id << " " << e.name;
    }
}

TEST_F(GeneratedAssets, CostumesSitOnTheBodyPartOfTheirSlot) {
    std::vector<Image> sheets;
    for (const auto& s : (*manifest)["sheets"])
        sheets.push_back(ReadPng(root / s.get<std::string>()));
    auto picture = [&](const std::string& name) {
        const auto& s = (*manifest)["sprites"][name];
        return sheets[s["sheet"].get<int>()].Crop(s["x"], s["y"], s["w"], s["h"]);
    };
    // Mean row of the opaque pixels, and how many of them cover the body.
    auto measure = [](const Image& layer, const Image& body, double& meanRow, int& onBody) {
        double sum = 0;
        int n = 0;
        onBody = 0;
        for (int y = 0; y < layer.Height(); ++y)
            for (int x = 0; x < layer.Width(); ++x)
                if (layer.GetPixel(x, y).a) {
                    sum += y, ++n;
                    onBody += body.GetPixel(x, y).a != 0;
                }
        meanRow = n ? sum / n : -1;
    };
    for (int k = 0; k < kAnimationCount; ++k) {
        const Image body = picture(BodySpriteName(k, 0));
        double bodyRow;
        int unused;
        // Measuring the body against itself gives the mean row that separates upper from lower
        // costumes in this animation.
        measure(body, body, bodyRow, unused);
        for (const auto& e : catalog->items) {
            // Pets stand beside the player, so overlap means nothing for them. Types 7 and 9 are
            // left out of the placement checks too.
            if (!e.IsWearable() || e.id == 0 || e.Has("pet") || e.typeID == 7 || e.typeID == 9) continue;
            double row;
            int onBody;
            measure(picture(CostumeSpriteName(e.id, k, 0)), body, row, onBody);
            EXPECT_GT(onBody, 0) << e.name << " floats off the body in animation " << k;
            if (e.typeID == 3 || e.typeID == 8) {
                EXPECT_LT(row, bodyRow) << e.name << " is not on the head";
            }
            if (e.typeID == 5 || e.typeID == 6) {
                EXPECT_GT(row, bodyRow) << e.name << " is not on the legs";
            }
        }
    }
}

TEST_F(GeneratedAssets, SpriteRectanglesLieInsideTheirSheets) {
    std::vector<std::pair<int, int>> sizes;
    for (const auto& s : (*manifest)["sheets"]) {
        const Image img = ReadPng(root / s.get<std::string>());
        // Pushed in manifest order, because a sprite refers to its sheet by index in that list.
        sizes.push_back({img.Width(), img.Height()});
    }
    ASSERT_FALSE(sizes.empty());
    for (const auto& [name, s] : (*manifest)["sprites"].items()) {
        const int sheet = s["sheet"];
        // Fatal, since the checks below use this index to read sizes.
        ASSERT_LT(sheet, static_cast<int>(sizes.size())) << name;
        EXPECT_GE(s["x"].get<int>(), 0);
        EXPECT_GE(s["y"].get<int>(), 0);
        // x + w is the first column after the sprite, so it may equal the sheet width but not
        // exceed it.
        EXPECT_LE(s["x"].get<int>() + s["w"].get<int>(), sizes[sheet].first) << name;
        EXPECT_LE(s["y"].get<int>() + s["h"].get<int>(), sizes[sheet].second) << name;
        if (s.contains("border")) {
            ASSERT_EQ(s["border"].size(), 4u) << name;
            // Left plus right must stay below the width, leaving at least one middle column to
            // stretch.
            EXPECT_LT(s["border"][0].get<int>() + s["border"][2].get<int>(), s["w"].get<int>()) << name;
        }
    }
}

TEST_F(GeneratedAssets, NineSliceFramesStretchOnlyPlainRowsAndColumns) {
    std::vector<Image> sheets;
    for (const auto& s : (*manifest)["sheets"])
        sheets.push_back(ReadPng(root / s.get<std::string>()));
    int frames = 0;
    for (const auto& [name, s] : (*manifest)["sprites"].items()) {
        if (!s.contains("border")) continue;
        ++frames;
        const Image img = sheets[s["sheet"].get<int>()].Crop(s["x"], s["y"], s["w"], s["h"]);
        // The border is stored as left, bottom, right, top, while image rows count from the top.
        // The vertical loop therefore starts at t and stops b rows before the end.
        const int l = s["border"][0], b = s["border"][1], r = s["border"][2], t = s["border"][3];
        // Stretching repeats the middle columns and rows; any detail there would smear.
        for (int y = 0; y < img.Height(); ++y)
            for (int x = l; x < img.Width() - r; ++x) {
                // Each middle pixel is compared with the first middle column of its row. The
                // second loop does the same with rows, and both run over the full length of the
                // other axis, so the edges are covered as well.
                ASSERT_EQ(img.GetPixel(x, y), img.GetPixel(l, y)) << name << " at " << x << "," << y;
            }
        for (int x = 0; x < img.Width(); ++x)
            for (int y = t; y < img.Height() - b; ++y) {
                ASSERT_EQ(img.GetPixel(x, y), img.GetPixel(x, t)) << name << " at " << x << "," << y;
            }
    }
    // Keeps the test from passing because no sprite carries a border any more.
    EXPECT_GE(frames, 4);
}

TEST_F(GeneratedAssets, CrackStagesDeepenAndEffectFramesAllShowSomething) {
    std::vector<Image> sheets;
    for (const auto& s : (*manifest)["sheets"])
        sheets.push_back(ReadPng(root / s.get<std::string>()));
    auto picture = [&](const std::string& name) {
        const auto& s = (*manifest)["sprites"][name];
        return sheets[s["sheet"].get<int>()].Crop(s["x"], s["y"], s["w"], s["h"]);
    };
    long previous = -1;
    for (int stage = 1; stage <= kCrackStages; ++stage) {
        long coverage = 0;
        const Image crack = picture("Images/Textures/Crack " + std::to_string(stage));
        // Sums alpha instead of counting pixels, so a stage can get heavier through more cracked
        // pixels or through darker, more opaque ones. The sum has to grow strictly from stage to
        // stage.
        for (const Rgba p : crack.Pixels())
            coverage += p.a;
        EXPECT_GT(coverage, previous) << "stage " << stage << " is not heavier than the one before";
        previous = coverage;
    }
    for (int e = 0; e < kEffectCount; ++e)
        for (int n = 1; n <= EffectFrameCount(e); ++n) {
            EXPECT_FALSE(picture("Images/Effects/" + std::to_string(e) + " " + std::to_string(n)).IsBlank())
                << "effect " << e << " frame " << n;
        }
}

TEST_F(GeneratedAssets, ThemesCoverDefaultNearlessAndBareNames) {
    const json data = ReadJson(root / "gamedata.json");
    ASSERT_GE(data["themes"].size(), 5u);
    // Each flag needs one theme of its kind: nearless is one without a _near layer, bare is one
    // whose picture has the plain theme name and no _far version. Losing the last example of
    // either kind fails the test, since the generated data should exercise both fallbacks.
    bool nearless = false, bare = false;
    for (const auto& t : data["themes"]) {
        const std::string base = "Images/Backgrounds/" + t.get<std::string>();
        EXPECT_TRUE(HasSprite(base + "_far") || HasSprite(base)) << base;
        nearless |= !HasSprite(base + "_near");
        bare |= HasSprite(base) && !HasSprite(base + "_far");
    }
    EXPECT_TRUE(nearless);
    EXPECT_TRUE(bare);
    EXPECT_EQ(data["defaultTheme"], "forest");
}

TEST_F(GeneratedAssets, SpriteSetsNameExistingSprites) {
    const auto& sets = (*manifest)["spriteSets"];
    // Fatal size checks, as entries are looked up by position and a shorter list would shift or
    // drop icons.
    ASSERT_GE(sets["default"].size(), 9u);  // 0 coin, 1 star, 2, 6 and 8 the item-info icons
    ASSERT_EQ(sets["roles"].size(), 9u);
    for (const auto& [set, names] : sets.items())
        for (const auto& n : names)
            EXPECT_TRUE(HasSprite(n.get<std::string>())) << set << ": " << n;
    EXPECT_EQ(sets["default"][0], "Images/UI/coin");
}

TEST_F(GeneratedAssets, SoundsAreNonSilentPcmWaves) {
    for (const auto& [name, file] : (*manifest)["audio"].items()) {
        const auto wav = testing::ReadBytes((root / file.get<std::string>()).string());
        ASSERT_GT(wav.size(), 44u) << name;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF") << name;
        // The length at offset 40 is little-endian. The top byte is widened to unsigned before the
        // shift, because a value of 128 or more would otherwise move into the sign bit of an int.
        const uint32_t dataLen = wav[40] | wav[41] << 8 | wav[42] << 16 | uint32_t{wav[43]} << 24;
        EXPECT_EQ(dataLen + 44, wav.size()) << name;
        int peak = 0;
        // Samples start after the 44-byte header and take two bytes each; the i + 1 test stops
        // before an incomplete pair. abs works on int here, so -32768 becomes 32768 without
        // overflow.
        for (size_t i = 44; i + 1 < wav.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int16_t>(wav[i] | wav[i + 1] << 8)));
        EXPECT_GT(peak, 3000) << name;
    }
}

TEST_F(GeneratedAssets, GameDataPointsAtRealItemsPicturesAndFiles) {
    const json data = ReadJson(root / "gamedata.json");
    const Image atlas = ReadPng(root / "atlas.png");
    for (const auto& p : data["packs"]) {
        const int cell = p["logoTextureID"];
        // Turns a cell number into pixels with 32 cells a row and 32 pixels a cell: cell 70 is
        // column 6, row 2, so the crop starts at (192, 64).
        EXPECT_FALSE(atlas.Crop((cell % 32) * 32, (cell / 32) * 32, 32, 32).IsBlank()) << p["title"];
        // The two lists are parallel, with the count for an item at the same position as its id.
        EXPECT_EQ(p["itemIDs"].size(), p["itemCounts"].size());
        for (const auto& id : p["itemIDs"])
            EXPECT_LT(id.get<size_t>(), catalog->items.size());
    }
    for (const auto& n : data["news"])
        EXPECT_TRUE(fs::exists(root / n["image"].get<std::string>())) << n["title"];
    for (const auto& s : data["seeds"])
        EXPECT_FALSE(catalog->items.at(s["grows"].get<size_t>()).Has("seed"));
    EXPECT_FALSE(catalog->items.at(data["roles"]["mainDoor"].get<size_t>()).IsSolid());
    EXPECT_EQ(catalog->items.at(data["roles"]["worldKey"].get<size_t>()).name, "World Key");
}

TEST_F(GeneratedAssets, TheSameInputGivesTheSameBytes) {
    const fs::path again = TempRoot("b");
    fs::remove_all(again);
    Generate({TESSERA_CATALOG_TABLE, again.string(), ""});
    // Keyed by path relative to each root, so that the same file gets the same key in both runs.
    std::map<std::string, std::vector<uint8_t>> first, second;
    for (const auto& [dir, files] : {std::pair{root, &first}, std::pair{again, &second}})
        for (const auto& f : fs::recursive_directory_iterator(dir))
            if (f.is_regular_file())
                (*files)[fs::relative(f.path(), dir).string()] = testing::ReadBytes(f.path().string());
    // Removed before the assertions, because a fatal one returns at once and would leave the
    // folder behind.
    fs::remove_all(again);
    // Equal counts, together with each first-run name being found in the second run, prove that
    // both runs wrote the same set of files.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print the contents
        // of both byte vectors.
        EXPECT_TRUE(bytes == second[name]) << name << " differs between runs";
    }
}

}  // namespace
}  // namespace tessera::assetgen
