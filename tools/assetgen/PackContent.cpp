/*
 * Fills the resource pack with pictures and tables. AddPackContent paints each sprite and hands it
 * to the pack, AddPackData writes JSON files and registers them, and WriteNewsPictures writes PNG
 * files without adding them to a pack. Sprite names link the parts: the animation and effect
 * tables list the same names, built from the same counts, under which the sprites are added. The
 * atlas must be painted before AddPackContent runs, because costumes are derived from its icons.
 */
#include "PackContent.h"

#include <nlohmann/json.hpp>

#include "GameData.h"
#include "InterfaceArt.h"
#include "PlayerArt.h"
#include "Png.h"
#include "SceneryArt.h"
#include "WearableArt.h"

namespace tessera::assetgen {

namespace {

// Cells are numbered row by row, so cell kAtlasColumns + 2 is the third one in the second row.
Image AtlasCell(const Image& atlas, int cell) {
    return atlas.Crop((cell % kAtlasColumns) * kCellSize, (cell / kAtlasColumns) * kCellSize, kCellSize,
                      kCellSize);
}

std::array<int, 4> Border(int b) {
    return {b, b, b, b};
}

// Body frames come first and do not depend on the catalogue. Each wearable item except item 0 then
// gets one costume sprite for each body frame, so the two sets match frame by frame.
void AddPlayer(ResourcePack& pack, const Catalog& catalog, const AtlasLayout& layout, const Image& atlas) {
    for (int k = 0; k < kAnimationCount; ++k)
        for (int n = 0; n < BodyFrameCount(k); ++n)
            pack.AddSprite(BodySpriteName(k, n), PaintBody(k, n));
    for (const auto& item : catalog.items) {
        if (!item.IsWearable() || item.id == 0) continue;
        // textureIDs is indexed by item id and gives the atlas cell; the icon is cut once and
        // reused for all frames.
        const Image icon = AtlasCell(atlas, layout.textureIDs[item.id]);
        for (int k = 0; k < kAnimationCount; ++k)
            for (int n = 0; n < BodyFrameCount(k); ++n)
                pack.AddSprite(CostumeSpriteName(item.id, k, n), PaintCostume(item, icon, k, n));
    }
}

// Names and counts come from the same functions as in AddPlayer, so the table lists just the
// frames that exist as sprites.
nlohmann::ordered_json PlayerAnimationData() {
    nlohmann::ordered_json anims = nlohmann::ordered_json::array();
    for (int k = 0; k < kAnimationCount; ++k) {
        nlohmann::ordered_json frames = nlohmann::ordered_json::array();
        for (int n = 0; n < BodyFrameCount(k); ++n)
            frames.push_back(BodySpriteName(k, n));
        // nlohmann::json turns a braced list whose elements are all pairs starting with a string
        // into an object, and other lists into arrays.
        anims.push_back({{"id", k},
                         {"name", AnimationName(k)},
                         {"frameCount", BodyFrameCount(k)},
                         {"bodyFrames", frames}});
    }
    return {{"frameMs", 200}, {"costumePrefix", "Images/Textures/Clothe Animations/"}, {"animations", anims}};
}

nlohmann::ordered_json EffectData() {
    nlohmann::ordered_json effects = nlohmann::ordered_json::array();
    for (int e = 0; e < kEffectCount; ++e) {
        nlohmann::ordered_json frames = nlohmann::ordered_json::array();
        // Names count frames from 1: effect 2, frame 0 is "Images/Effects/2 1". AddPackContent
        // builds the same string, so the two must change together.
        for (int n = 0; n < EffectFrameCount(e); ++n)
            frames.push_back("Images/Effects/" + std::to_string(e) + " " + std::to_string(n + 1));
        effects.push_back({{"id", e}, {"updateFrameMS", EffectFrameMs(e)}, {"frames", frames}});
    }
    return {{"effects", effects}};
}

nlohmann::ordered_json WingsParticleData() {
    return {{"sprite", "Images/Textures/sparkle"},
            {"material", "Particles/Additive"},
            {"emissionRate", 14},
            {"maxParticles", 60},
            {"lifetime", {0.6, 1.2}},
            {"startSpeed", {0.2, 0.6}},
            {"startSize", {0.12, 0.28}},
            {"gravityModifier", -0.05},
            {"simulationSpace", "world"},
            {"shape", {{"type", "box"}, {"size", {1.2, 0.6}}}},
            {"colorOverLifetime", {"#FFF6C8FF", "#FFD060FF", "#FFB04000"}},
            {"sizeOverLifetime", {1.0, 0.3}},
            {"sortingOrder", 1998}};
}

void AddData(ResourcePack& pack, const std::string& root, const std::string& name, const std::string& file,
             const nlohmann::ordered_json& j) {
    // The file goes under root, but the pack records the path from "data/" on, without root.
    WriteFile(root + "/data/" + file, j.dump(1) + "\n");
    pack.AddData(name, "data/" + file);
}

}  // namespace

void AddPackContent(ResourcePack& pack, const Catalog& catalog, const AtlasLayout& layout,
                    const Image& atlas) {
    AddPlayer(pack, catalog, layout, atlas);

    for (const auto& theme : Themes()) {
        const std::string base = "Images/Backgrounds/" + theme.name;
        pack.AddSprite(theme.bareName ? base : base + "_far", PaintBackgroundFar(theme.name));
        if (theme.hasNear) pack.AddSprite(base + "_near", PaintBackgroundNear(theme.name));
        // Skips the rest of the loop body, so a layer wanted for all themes has to be added above
        // this line.
        if (!HasSunAndClouds(theme.name)) continue;
        pack.AddSprite(base + "_sun", PaintSun(theme.name));
        for (int k = 0; k < kCloudCount; ++k)
            pack.AddSprite(base + "_cloud" + std::to_string(k + 1), PaintCloud(k));
    }
    for (int e = 0; e < kEffectCount; ++e)
        for (int n = 0; n < EffectFrameCount(e); ++n)
            pack.AddSprite("Images/Effects/" + std::to_string(e) + " " + std::to_string(n + 1),
                           PaintEffectFrame(e, n));
    for (int s = 0; s < kCrackStages; ++s)
        pack.AddSprite("Images/Textures/Crack " + std::to_string(s + 1), PaintCrack(s));

    pack.AddSprite("Images/Textures/feather", PaintFeather());
    pack.AddSprite("Images/Textures/bloom", PaintBloom());
    pack.AddSprite("Images/Textures/sparkle", PaintSparkle());
    pack.AddSprite("Images/UI/voidvfx", PaintVoidVfx());
    pack.AddSprite("Images/UI/cyberswordeffect", PaintCyberSwordEffect());
    pack.AddSprite("Images/UI/tunda1", PaintThunderBolt(0));
    pack.AddSprite("Images/UI/tunda2", PaintThunderBolt(1));

    SpriteOptions nine;
    nine.border = Border(kFrameBorder);
    nine.ppu = 32;
    pack.AddSprite("Images/UI/panel", PaintPanel(false), nine);
    pack.AddSprite("Images/UI/panel_light", PaintPanel(true), nine);
    pack.AddSprite("Images/UI/button_0", PaintButton(0), nine);
    pack.AddSprite("Images/UI/button_1", PaintButton(1), nine);
    pack.AddSprite("Images/UI/slot", PaintSlot(), nine);
    // Copies the nine-slice options and widens the second border entry from 6 to 10, which keeps
    // the four extra rows out of the stretched middle.
    SpriteOptions bubble = nine;
    bubble.border =
        std::array<int, 4>{kFrameBorder, kFrameBorder + 4, kFrameBorder, kFrameBorder};  // tail rows
    pack.AddSprite("Images/UI/bubble", PaintBubble(), bubble);
    pack.AddSprite("Images/UI/trade_mask", PaintTradeMask());
    pack.AddSprite("Images/UI/logo", PaintLogo(4));
    pack.AddSprite("Images/UI/logo_small", PaintLogo(2));
    pack.AddSprite("Images/UI/put_marker", PaintPutMarker());
    pack.AddSprite("Images/UI/wrench_marker", PaintWrenchMarker());
    for (const char* c : {"left", "right", "jump", "punch"})
        pack.AddSprite(std::string("Images/UI/control_") + c, PaintControl(c));

    SpriteOptions icon;
    icon.ppu = 16;
    const auto defaults = DefaultSpriteSetNames();
    // The position in the name list is the icon index, so reordering the names changes which
    // picture each one gets.
    for (size_t i = 0; i < defaults.size(); ++i)
        pack.AddSprite(defaults[i], PaintTextIcon(static_cast<int>(i)), icon);
    pack.AddSpriteSet("default", defaults);
    std::vector<std::string> roles;
    // Sprites are named by role number, 0 to 8, and the set lists them in that order, so a role's
    // position in the set equals its number.
    for (int r = 0; r < kRoleCount; ++r) {
        roles.push_back("Images/UI/Roles/" + std::to_string(r));
        pack.AddSprite(roles.back(), PaintRoleBadge(r), icon);
    }
    pack.AddSpriteSet("roles", roles);
}

void AddPackData(ResourcePack& pack, const std::string& root) {
    AddData(pack, root, "Particles/WingsParticles", "WingsParticles.json", WingsParticleData());
    AddData(pack, root, "Data/PlayerAnimations", "PlayerAnimations.json", PlayerAnimationData());
    AddData(pack, root, "Data/Effects", "Effects.json", EffectData());
}

void WriteNewsPictures(const std::string& root) {
    // The picture name serves both as the file name and as the key that selects what is painted.
    for (const auto& n : News())
        WritePng(root + "/news/" + n.picture + ".png", PaintNewsPicture(n.picture));
}

}  // namespace tessera::assetgen
