// Its own executable: it replaces the global allocation functions to count the
// allocations made between two marks.
#include <string>

#include "WorldFixture.h"
#include "engine/input/Input.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFactory.h"
#include "support/CountingAllocator.h"

namespace tessera::test {
namespace {

class IdleFrameAllocationTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        device = engine::RenderDevice::CreateNull(1280, 720);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene.engine());
        engine::Input::Install(scene.engine());
        engine::EventSystem::Install(scene.engine());
    }
    void TearDown() override {
        engine::RenderSystem::SetOutput(nullptr);
        WorldFixture::TearDown();
    }

    // Allocations made while `frames` frames run.
    size_t CountOver(int frames) {
        g_allocations.store(0);
        g_counting.store(true);
        scene.Step(frames);
        g_counting.store(false);
        return g_allocations.load();
    }

    std::unique_ptr<engine::RenderDevice> device;
};

TEST_F(IdleFrameAllocationTest, ALoadedWorldWithAnInterfaceAllocatesNothingWhileIdle) {
    // A world of dirt and stone under air, with water, its shadows and colliders.
    WorldMessage m;
    m.width = 60;
    m.height = 40;
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            int id = ids::air;
            if (y < m.height / 2) id = (x + y) % 7 == 0 ? ids::stone : ids::dirt;
            if (y == m.height / 2 - 1 && x % 10 < 4) id = ids::water;
            m.foreground += "|" + std::to_string(id) + ":100";
            m.background += "|9:100";
        }
    }
    auto p = Encode(m);
    ClientHandle::GetWorldData(p);
    camera->transform()->SetPosition({30, 20, -10});

    // A screen of labels and images over it.
    auto* canvasGo = engine::GameObject::Create("Canvas");
    canvasGo->AddComponent<engine::Canvas>();
    for (int i = 0; i < 20; ++i) {
        auto* rt = engine::CreateUIRect("Label", canvasGo->transform());
        rt->SetSizeDelta({200, 40});
        rt->SetAnchoredPosition({0.0f, -300.0f + 30.0f * static_cast<float>(i)});
        auto* text = rt->gameObject()->AddComponent<engine::Text>();
        text->SetText("<b>Label " + std::to_string(i) + "</b> <color=yellow>" + std::to_string(i * 7) +
                      "</color>");
        auto* imageRt = engine::CreateUIRect("Image", canvasGo->transform());
        imageRt->SetSizeDelta({40, 40});
        imageRt->gameObject()->AddComponent<engine::Image>();
    }

    // The first frames lay out, rasterise glyphs, build the physics shapes and let the
    // still renderers settle into the culling grid.
    scene.Step(60);
    ASSERT_GT(engine::RenderSystem::lastFrameStats().renderersDrawn, 400);
    EXPECT_EQ(CountOver(60), 0u);
}

}  // namespace
}  // namespace tessera::test
