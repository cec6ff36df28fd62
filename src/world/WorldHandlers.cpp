/*
 * Handles the server messages that build and change a world. GetWorldData unpacks a whole world in
 * one pass, filling WorldManager and then starting the parts that depend on it: placement markers,
 * background, reach markers and camera. The smaller handlers apply single edits, sign changes,
 * icons and background themes to the world already shown. Fields are read in the order they were
 * written, so reads must not be reordered or skipped.
 */
#include "world/WorldHandlers.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/LocalPlayer.h"
#include "protocol/Compress.h"
#include "world/CameraManager.h"
#include "world/ParallaxBackground.h"
#include "world/PutGridManager.h"
#include "world/SignToolTip.h"
#include "world/WorldData.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera {
namespace {

std::string AsText(const Packet::Bytes& bytes) {
    // The explicit length keeps zero bytes, which compressed data may contain.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Until a local player exists to follow, the camera looks at the spawn door
// (the silent block the server puts players on), or the world's centre.
void FocusCameraOnSpawn(WorldManager& wm) {
    CameraManager* cameras = CameraManager::instance;
    // Does nothing once a local player exists, so it does not take the camera away from them.
    if (cameras == nullptr || LocalPlayer::Get() != nullptr || !wm.worldLayers[0]) return;
    const WorldManager::Grid& g = *wm.worldLayers[0];
    for (const WorldManager::Block& cell : g.cells) {
        // The first match in storage order wins. A silent block without a tile object is passed
        // over, since there is nothing to follow.
        if (cell.id == WorldManager::kSilentBlock && cell.tileObject) {
            cameras->SetFollowObject(cell.tileObject.Get());
            return;
        }
    }
    // Integer halves: a 5 x 4 world uses column 2, row 2. If that cell has no tile object, the
    // camera's target is left alone.
    const WorldManager::Block& middle = g.At(g.width / 2, g.height / 2);
    if (middle.tileObject) cameras->SetFollowObject(middle.tileObject.Get());
}

}  // namespace

void ClientHandle::GetWorldData(Packet& _packet) {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) throw std::runtime_error("World data arrived without a world manager");
    // A world shown already (the server moved the player) goes first, so its
    // signs, tiles and markers are not kept beside the new ones.
    if (wm->worldDataFilled) WorldFlow::TearDown();
    WorldScreens& screens = WorldScreens::Current();

    screens.ShowLoadingScreen(true);
    screens.SetLoadingStatus("Loading... (Got World Data 1/6)");
    // Set before anything is read, so if a later step throws, the flag still marks a partly built
    // world and the next world data tears it down first.
    wm->worldDataFilled = true;

    wm->worldName = _packet.ReadString();
    screens.SetWorldNameLabel(wm->worldName);

    const int32_t width = _packet.ReadInt();
    const int32_t height = _packet.ReadInt();
    // Checked before the size reaches the border or the tile building. A refusal is logged and
    // leaves the rest of the packet unread.
    if (auto refusal = WorldData::CheckSize(width, height)) {
        engine::Log::Warning(*refusal);
        return;
    }
    wm->SetWorldBorder(width, height);

    // Both lengths come before both blocks, and they count compressed bytes, not the characters of
    // the unpacked lists.
    const int32_t foregroundLength = _packet.ReadInt();
    const int32_t backgroundLength = _packet.ReadInt();
    const std::string foreground = Compress::DecompressString(AsText(_packet.ReadBytes(foregroundLength)));
    const std::string background = Compress::DecompressString(AsText(_packet.ReadBytes(backgroundLength)));

    const std::string colour = _packet.ReadString();
    const std::string signList = _packet.ReadString();
    screens.SetEnterWorldInteractable(false);
    screens.ShowMainMenu(false);
    screens.ShowWorldMenu(false);
    // A colour that does not parse falls back to clear and does not stop the load.
    const engine::Color sky = engine::Color::ParseHex(colour).value_or(engine::Color::clear());
    if (engine::Camera* camera = engine::Camera::main()) camera->backgroundColor = sky;

    screens.SetLoadingStatus("Loading... (Loaded Background & UI OBjects' Data 2/6)");

    wm->worldValue = _packet.ReadInt();
    wm->ownerName = _packet.ReadString();
    // Zero means no claim offer. A value of 50 gives the label "Claim for 50 <sprite=0>".
    if (wm->worldValue != 0)
        screens.SetClaimButton(true, "Claim for " + std::to_string(wm->worldValue) + " <sprite=0>");
    else
        screens.SetClaimButton(false, "");

    WorldData::ForEachSign(signList, [wm](WorldData::SignEntry sign) {
        // emplace does not overwrite, so a repeated position is detected and ends the load with an
        // exception; the signs before it are already stored.
        if (!wm->signs.emplace(sign.position, std::move(sign.text)).second)
            throw std::runtime_error("Sign listed twice in world data");
    });
    screens.SetLoadingStatus("Loading... (Loaded Signs Data 3/6)");

    wm->SetWorldData(foreground, background, width, height);

    using IconSetter = void (WorldManager::*)(engine::Vector2, int);
    // Three lists follow in this fixed order, each a count and then that many pairs of position
    // and item. Changing the order of the setters would put icons on the wrong kind of block.
    for (IconSetter setter : {&WorldManager::SetVendingIcon, &WorldManager::SetDisplayIcon,
                              &WorldManager::SetBlockCollectorIcon}) {
        // A negative count lists nothing; the rest of the load still follows.
        const int32_t count = _packet.ReadInt();
        for (int32_t i = 0; i < count; ++i) {
            const engine::Vector2 position = _packet.ReadVector2();
            const int32_t item = _packet.ReadInt();
            (wm->*setter)(position, item);
        }
    }

    const std::string theme = _packet.ReadString();
    if (PutGridManager* grid = PutGridManager::instance) grid->CreateGrid(7);
    if (ParallaxBackground* bg = ParallaxBackground::instance) bg->SetBackground(theme, false);
    // Has to follow SetWorldData, because it collects block positions from the foreground grid.
    if (SignToolTip* tips = SignToolTip::instance) tips->RefreshBlockCollectors();
    // Listeners run after the tiles, signs and icons are in place, but before the camera is given
    // a target.
    WorldFlow::WorldLoaded().Emit();
    FocusCameraOnSpawn(*wm);
}

void ClientHandle::EditWorldData(Packet& _packet) {
    const int32_t id = _packet.ReadInt();
    const int32_t health = _packet.ReadInt();
    const engine::Vector2 position = _packet.ReadVector2();
    const int32_t layer = _packet.ReadInt();
    _packet.ReadInt();
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    wm->EditBlockData(id, static_cast<float>(health), layer, position, false, -1);
    // Layer 0 is the grid the reach markers are collected from. Id 357 is one of the interactable
    // ids and asks for a refresh on any layer. The refresh normally reads just the cells changed
    // since the last one.
    if (layer == 0 || id == 357) {
        if (SignToolTip* tips = SignToolTip::instance) tips->RefreshBlockCollectors();
    }
}

void ClientHandle::SignData(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    std::string text = _packet.ReadString();
    const int32_t mode = _packet.ReadInt();
    WorldManager* wm = WorldManager::instance;
    // A position that is not a number cannot be ordered among the others.
    if (wm == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y)) return;
    // 0 and 2 both add the sign or replace its text, and 1 removes it; other modes change nothing.
    // Reach markers need no call here, since SignToolTip::Update reads the sign map directly.
    switch (mode) {
        case 0:
        case 2:
            wm->signs[position] = std::move(text);
            break;
        case 1:
            wm->signs.erase(position);
            break;
        default:
            break;
    }
}

void ClientHandle::VendingMachineIcon(Packet& _packet) {
    const engine::Vector2 position = _packet.ReadVector2();
    const int32_t item = _packet.ReadInt();
    // Uses the same setter as the vending list in GetWorldData, so loaded and later icons take one
    // path.
    if (WorldManager* wm = WorldManager::instance) wm->SetVendingIcon(position, item);
}

void ClientHandle::WeatherMachine(Packet& _packet) {
    const std::string theme = _packet.ReadString();
    // Passes true where the initial load in GetWorldData passes false; keep the two calls
    // distinct.
    if (ParallaxBackground* bg = ParallaxBackground::instance) bg->SetBackground(theme, true);
}

}  // namespace tessera
