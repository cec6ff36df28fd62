/*
 * Gives rendering tests a scene, a camera and an offscreen device, and lets them read back single
 * pixels. SetUp connects the three, a test adds objects, Frame steps the scene and copies the
 * output into pixels, and At looks up a colour there, so At needs a Frame before it. Near and the
 * stream operator serve the checks and their failure messages.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "support/TestScene.h"

namespace tessera::test {

// Channels are int so that they print as numbers; a uint8_t would stream as a character.
struct Rgb {
    int r, g, b;
};

// A scene drawn to a 200 x 100 offscreen output by a camera at the origin with orthographic size 5,
// so one world unit is 10 pixels and world (0, 0) is pixel (100, 50) from the top-left.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        device = engine::RenderDevice::CreateOffscreen(200, 100);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use device without
        // checking it.
        ASSERT_NE(device, nullptr);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene.engine());
        auto* go = engine::GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        camera = go->AddComponent<engine::Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = engine::Color::black();
    }
    // The output is a raw pointer to the device. It is cleared here because the members are
    // destroyed after TearDown, device before scene.
    void TearDown() override { engine::RenderSystem::SetOutput(nullptr); }

    static std::shared_ptr<engine::Texture> Solid(int w, int h, engine::Color c) {
        auto t = engine::Texture::Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel(x, y, c);
        // Point filtering keeps texel edges hard, so probes near a border read a pure colour.
        t->SetFilterMode(engine::FilterMode::Point);
        return t;
    }

    // A one-unit square sprite (10 px at 10 px per unit) of one colour.
    static std::shared_ptr<engine::Sprite> Square(engine::Color c) {
        return engine::Sprite::Create(Solid(10, 10, c), {0.5f, 0.5f}, 10);
    }

    engine::SpriteRenderer* AddSprite(const char* name, std::shared_ptr<engine::Sprite> sprite,
                                      engine::Vector3 position) {
        auto* go = engine::GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go->AddComponent<engine::SpriteRenderer>(std::move(sprite));
    }

    // Draws one frame and reads it back.
    void Frame() {
        scene.Step(1);
        int w = 0, h = 0;
        // The ASSERT macros need a function returning void, so the pixels go to a member instead
        // of being returned.
        ASSERT_TRUE(device->ReadPixels(pixels, w, h));
        ASSERT_EQ(w, 200);
        ASSERT_EQ(h, 100);
    }

    Rgb At(int x, int y) const {
        // Four bytes per pixel, rows from the top: At(100, 50) starts at byte (50 * 200 + 100) * 4
        // = 40400. Nothing checks the range, so x must be 0 to 199 and y 0 to 99.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * 200 + x) * 4];
        return {p[0], p[1], p[2]};
    }

    TestScene scene;
    std::unique_ptr<engine::RenderDevice> device;
    engine::Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
};

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace tessera::test
