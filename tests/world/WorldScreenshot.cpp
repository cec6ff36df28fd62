// Draws a small world from the generated catalog, atlas and resource pack
// offscreen and writes one PNG: sky colour, parallax background, tiles with
// shadows, a crack, water with its overlay, a sign with a reach marker and a
// door. A look at the picture checks what the unit tests cannot.
//
//   world_screenshot [assets dir] [output.png]
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "game/LocalPlayer.h"
#include "protocol/Compress.h"
#include "world/CameraManager.h"
#include "world/ParallaxBackground.h"
#include "world/SignToolTip.h"
#include "world/WorldHandlers.h"
#include "world/WorldManager.h"

using namespace tessera;

namespace {

std::string Row(int width, int id, int health) {
    std::string s;
    for (int x = 0; x < width; ++x)
        s += "|" + std::to_string(id) + ":" + std::to_string(health);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string assets = argc > 1 ? argv[1] : TESSERA_DEFAULT_ASSETS_DIR;
    const std::string out = argc > 2 ? argv[2] : "world.png";
    engine::Engine engine;
    engine::RenderSystem::Install(engine);
    auto device = engine::RenderDevice::CreateOffscreen(1280, 720);
    engine::RenderSystem::SetOutput(device.get());
    engine::Resources::SetRoot(assets);

    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->AddComponent<engine::Camera>();
    auto* gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    std::ifstream in(assets + "/items.json");
    if (!in) {
        std::fprintf(stderr, "no items.json in %s\n", assets.c_str());
        return 1;
    }
    for (const auto& record : nlohmann::json::parse(in))
        gm->AppendItem(Item::FromJson(record.dump()));
    auto atlas = engine::Texture::LoadFile(assets + "/atlas.png");
    if (!atlas) return 1;
    atlas->SetFilterMode(engine::FilterMode::Point);
    atlas->SetWrapMode(engine::TextureWrapMode::Repeat);
    gm->InitializeTextures(atlas);
    for (int i = 1; i <= 4; ++i)
        gm->breakingAnimationSprites.push_back(
            engine::Resources::LoadSprite("Images/Textures/Crack " + std::to_string(i)));

    auto* wm = engine::GameObject::Create("WorldManager")->AddComponent<WorldManager>();
    engine::GameObject::Create("Background")->AddComponent<ParallaxBackground>();
    engine::GameObject::Create("SignToolTip")->AddComponent<SignToolTip>();
    auto* cameras = engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>();
    cameras->cameraDistance = 3.5f;

    // 30 x 16: bedrock, dirt, grass at y = 5, a pond, a door and a sign on the grass.
    const int w = 30, h = 16;
    std::string fg = Row(w, 3, 1000) + Row(w, 1, 3) + Row(w, 1, 3) + Row(w, 1, 3);
    const auto tile = [&](int id) {
        return "|" + std::to_string(id) + ":" + std::to_string(gm->items[id].health);
    };
    std::string row4, row5;
    for (int x = 0; x < w; ++x) {
        const bool pond = x >= 16 && x <= 20;
        row4 += pond ? tile(23) : (x == 9 ? "|1:1" : tile(1));  // (9, 4) is cracked
        row5 += x == 12 ? tile(428) : x == 7 ? tile(238) : x == 22 ? tile(357) : tile(0);
    }
    fg += row4 + row5;
    std::string bg = Row(w, 9, 3) + Row(w, 9, 3) + Row(w, 9, 3) + Row(w, 9, 3) + Row(w, 9, 3);
    const std::string fgc = Compress::CompressString(fg), bgc = Compress::CompressString(bg);
    Packet p;
    p.Write(std::string("SHOWCASE"));
    p.Write(int32_t{w});
    p.Write(int32_t{h});
    p.Write(static_cast<int32_t>(fgc.size()));
    p.Write(static_cast<int32_t>(bgc.size()));
    p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(fgc.data()), fgc.size()));
    p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bgc.data()), bgc.size()));
    p.Write(std::string("#7EC8F0"));
    p.Write(std::string("|7:5:^Welcome!"));
    p.Write(int32_t{0});
    p.Write(std::string("someone"));
    for (int i = 0; i < 3; ++i)
        p.Write(int32_t{0});
    p.Write(std::string("forest"));
    p.ToArray();
    ClientHandle::GetWorldData(p);

    // Until players exist, the camera looks at the door; a stand-in local player
    // with the wrench shows the sign's reach marker.
    auto* player = engine::GameObject::Create("Player");
    player->transform()->SetPosition({10, 5, 0});
    LocalPlayer::Set(player);
    wm->currentBlockToPlaceID = 8;
    auto* door = wm->GetBlock(0, 12, 5)->tileObject.Get();
    cameras->SetFollowObject(door);

    for (int i = 0; i < 30; ++i)
        engine.Step(1.0 / 60.0);
    engine::RenderSystem::RequestScreenshot(out);
    engine.Step(1.0 / 60.0);
    const auto written = engine::RenderSystem::TakeWrittenScreenshots();
    engine::RenderSystem::SetOutput(nullptr);
    if (written.empty()) return 1;
    std::printf("%s\n", written.front().c_str());
    return 0;
}
