// A static screen of 500 rich-text labels and 200 images: laying out and
// drawing it through the interface toolkit, next to submitting the same glyph
// and image quads straight to the render queue; and the same labels stacked in
// fifty columns by layout groups, whose passes an unchanged screen still pays.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"

namespace {

using namespace engine;

struct Screen {
    // Members are destroyed from the last to the first, so the device goes before the engine. The
    // render queue holds a plain pointer to that device, which is why each benchmark clears the
    // output before its screen goes out of scope.
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RenderDevice> device;
    std::vector<Text*> labels;
    std::vector<Image*> images;
    std::shared_ptr<Sprite> sprite;
};

std::shared_ptr<Sprite> SolidSprite() {
    // One value fills all four channels, alpha included, so the sprite is a uniform, slightly
    // translucent grey.
    std::vector<uint8_t> rgba(32 * 32 * 4, 200);
    return Sprite::Create(Texture::FromRGBA(32, 32, rgba), {0.5f, 0.5f}, 100.0f);
}

std::unique_ptr<Screen> BuildScreen(bool inColumns = false) {
    auto s = std::make_unique<Screen>();
    s->engine = std::make_unique<Engine>();
    s->device = RenderDevice::CreateNull(1920, 1080);
    RenderQueue::Instance().SetOutput(s->device.get());
    s->sprite = SolidSprite();
    // The set holds a single sprite, the one the labels' <sprite=0> tag refers to.
    SpriteSet::Register("default", {s->sprite});
    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<Canvas>();
    std::vector<Transform*> columns;
    if (inColumns) {
        // Ten columns across and five down: column 37 has c % 10 = 7 and c / 10 = 3, so it sits at
        // x = 1340, y = -673.
        for (int c = 0; c < 50; ++c) {
            auto* column = CreateUIRect("Column", canvasGo->transform());
            column->SetAnchors({0, 1}, {0, 1});
            column->SetPivot({0, 1});
            column->SetSizeDelta({180, 220});
            column->SetAnchoredPosition({10.0f + (c % 10) * 190.0f, -10.0f - (c / 10) * 221.0f});
            auto* group = column->gameObject()->AddComponent<VerticalLayoutGroup>();
            group->spacing = 1;
            group->childForceExpandHeight = false;
            columns.push_back(column->transform());
        }
    }
    for (int i = 0; i < 500; ++i) {
        // Ten labels go to each column: labels 0 to 9 to the first, 490 to 499 to the last.
        auto* rt =
            CreateUIRect("Label", inColumns ? columns[static_cast<size_t>(i / 10)] : canvasGo->transform());
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({180, 40});
        // Without columns the labels form ten across and fifty down: label 123 lands at x = 580, y
        // = -262. The rows are 21 apart while the rects are 40 high, so neighbouring rects
        // overlap.
        rt->SetAnchoredPosition({10.0f + (i % 10) * 190.0f, -10.0f - (i / 10) * 21.0f});
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->fontSize = 16;
        t->SetText("<b>Item " + std::to_string(i) + "</b> <color=yellow>" + std::to_string(i * 7 % 1000) +
                   "</color> <sprite=0>");
        s->labels.push_back(t);
    }
    for (int i = 0; i < 200; ++i) {
        auto* rt = CreateUIRect("Image", canvasGo->transform());
        rt->SetSizeDelta({40, 40});
        // Forty images to a row, five rows: image 85 has column 5 and row 2, giving x = -675, y =
        // -490.
        rt->SetAnchoredPosition({-900.0f + (i % 40) * 45.0f, -400.0f - (i / 40) * 45.0f});
        auto* image = rt->gameObject()->AddComponent<Image>();
        image->sprite = s->sprite;
        s->images.push_back(image);
    }
    return s;
}

// The order matters: canvases are updated before they are drawn, and drawing submits to the queue,
// so it has to fall between Begin and Flush. Returns the number of quads the canvases drew.
size_t Frame() {
    UpdateCanvases();
    RenderQueue::Instance().Begin();
    size_t quads = DrawCanvases();
    RenderQueue::Instance().Flush();
    return quads;
}

// Each label's count is a running total, so callers take a reading before and after and use the
// difference.
uint64_t Layouts(const Screen& s) {
    uint64_t n = 0;
    for (Text* t : s.labels)
        n += t->layoutCount();
    return n;
}

void StaticScreen(benchmark::State& state, bool inColumns) {
    auto screen = BuildScreen(inColumns);
    Frame();  // first frame shapes and rasterises everything
    // Both readings are taken after the warm-up frame, so the counters show only work repeated in
    // the timed frames. A screen whose labels are all laid out again every frame would report 500
    // shapings per frame; one that reuses its layouts reports 0.
    uint64_t layouts = Layouts(*screen);
    uint64_t glyphs = GlyphAtlas::Default().rasterizedCount();
    size_t quads = 0;
    for (auto _ : state)
        quads = Frame();
    state.counters["shapings_per_frame"] =
        static_cast<double>(Layouts(*screen) - layouts) / static_cast<double>(state.iterations());
    state.counters["glyphs_rasterised"] =
        static_cast<double>(GlyphAtlas::Default().rasterizedCount() - glyphs);
    state.counters["quads"] = static_cast<double>(quads);
    RenderQueue::Instance().SetOutput(nullptr);
}

void BM_ToolkitStaticScreen(benchmark::State& state) {
    StaticScreen(state, false);
}
BENCHMARK(BM_ToolkitStaticScreen)->Unit(benchmark::kMicrosecond);

void BM_ToolkitStaticScreenInColumns(benchmark::State& state) {
    StaticScreen(state, true);
}
BENCHMARK(BM_ToolkitStaticScreenInColumns)->Unit(benchmark::kMicrosecond);

// The baseline: the same glyph and image quads, computed once, submitted directly.
void BM_DirectQuads(benchmark::State& state) {
    auto screen = BuildScreen();
    // One toolkit frame is needed first, because the loop below reads each label's last layout and
    // placement.
    Frame();
    struct Quad {
        const Texture* texture;
        Vertex v[4];
    };
    std::vector<Quad> quads;
    GlyphAtlas& atlas = GlyphAtlas::Default();
    for (Text* t : screen->labels) {
        const Text::Placement& p = t->lastPlacement();
        for (const LaidGlyph& g : t->lastLayout().glyphs) {
            // Inline sprites are left out here because the second loop adds one image quad per
            // label for them; spaces have nothing to draw.
            if (g.spriteIndex >= 0 || g.codepoint == ' ') continue;
            const GlyphEntry& e = atlas.Get(FontStyle::Regular, g.px, 0, g.codepoint);
            const Texture* tex = GlyphPageTexture(e.page);
            if (!tex) continue;
            float x = p.origin.x + g.x + e.left, y = p.origin.y + g.y + e.top;
            // Turns the glyph's pixel rectangle into 0 to 1 texture coordinates, which holds only
            // while atlas pages are 1024 pixels on a side. A glyph at x = 256 that is 16 wide runs
            // from 0.25 to 0.265625.
            float u0 = e.x / 1024.0f, v0 = e.y / 1024.0f, u1 = (e.x + e.width) / 1024.0f,
                  v1 = (e.y + e.height) / 1024.0f;
            quads.push_back({tex,
                             {{{x, y}, {u0, v0}, Color::white()},
                              {{x + e.width, y}, {u1, v0}, Color::white()},
                              {{x + e.width, y + e.height}, {u1, v1}, Color::white()},
                              {{x, y + e.height}, {u0, v1}, Color::white()}}});
        }
    }
    // 200 images plus one inline sprite for each of the 500 labels make 700 quads, all 40 by 40
    // and forty to a row.
    for (size_t i = 0; i < screen->images.size() + screen->labels.size(); ++i) {
        float x = static_cast<float>(i % 40) * 45.0f, y = 700.0f + static_cast<float>(i / 40) * 45.0f;
        quads.push_back({screen->sprite->texture().get(),
                         {{{x, y}, {0, 0}, Color::white()},
                          {{x + 40, y}, {1, 0}, Color::white()},
                          {{x + 40, y + 40}, {1, 1}, Color::white()},
                          {{x, y + 40}, {0, 1}, Color::white()}}});
    }
    SortKey key{RenderPass::Overlay, 0, 0};
    // Textures, corners and coordinates are ready by now, so the timing covers only submitting and
    // flushing.
    for (auto _ : state) {
        RenderQueue::Instance().Begin();
        for (const Quad& q : quads)
            Graphics::DrawQuad(key, q.texture, BlendMode::Alpha, q.v);
        RenderQueue::Instance().Flush();
    }
    state.counters["quads"] = static_cast<double>(quads.size());
    // The queue outlives this function while the device does not, so the pointer is cleared before
    // the screen is destroyed.
    RenderQueue::Instance().SetOutput(nullptr);
}
BENCHMARK(BM_DirectQuads)->Unit(benchmark::kMicrosecond);

// Worst case: every label gets a new text each frame, so each is parsed and laid out again.
void BM_ToolkitAllTextsChanging(benchmark::State& state) {
    auto screen = BuildScreen();
    Frame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < screen->labels.size(); ++i) {
            // The number moves by one each frame, so no label gets the text it already has: label
            // 499 shows 999 in frame 500 and 0 in frame 501.
            screen->labels[i]->SetText("<b>Item " + std::to_string(i) + "</b> <color=yellow>" +
                                       std::to_string((frame + i) % 1000) + "</color> <sprite=0>");
        }
        Frame();
    }
    RenderQueue::Instance().SetOutput(nullptr);
}
BENCHMARK(BM_ToolkitAllTextsChanging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
