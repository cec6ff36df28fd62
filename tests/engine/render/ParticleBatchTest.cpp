// A particle batch must draw what the same particles drew as one sprite renderer each.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleBatch.h"

namespace tessera::test {
namespace {

using engine::Color;
using engine::ParticleBatch;

// Supplies the same picture and particle list to both ways of drawing. Nothing here is random, so
// two calls to Particles give equal lists and the pictures can be compared byte for byte.
class ParticleBatchDrawing : public RenderFixture {
protected:
    // Translucent texels on a smooth and a blocky picture, so blending and sampling both show.
    static std::shared_ptr<engine::Sprite> Picture(engine::FilterMode filter) {
        // Alpha is 120 where x + y divides by 3, as at (1, 2), and 255 elsewhere, so translucent
        // texels lie between solid ones.
        auto t = engine::Texture::Create(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                t->SetPixel(x, y,
                            Color::FromBytes(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(30 * y), 200,
                                             static_cast<uint8_t>((x + y) % 3 ? 255 : 120)));
        t->SetFilterMode(filter);
        // 8 pixels at 8 per unit make the sprite one unit wide, so a particle's size can serve
        // directly as the scale of its sprite renderer.
        return engine::Sprite::Create(t, {0.5f, 0.5f}, 8);
    }

    // The steps 4, 5, 7, 9 and 11 mix order, size, height, tint and visibility in many
    // combinations. Positions run from x = -9 to about 8.7, so the particles spread over most of
    // the view.
    static std::vector<ParticleBatch::Particle> Particles() {
        std::vector<ParticleBatch::Particle> out;
        for (int i = 0; i < 24; ++i) {
            ParticleBatch::Particle p;
            p.position = {-9.0f + 0.77f * static_cast<float>(i), -4.0f + 0.35f * static_cast<float>(i % 7)};
            p.size = 0.6f + 0.13f * static_cast<float>(i % 5);
            // Every third particle is turned, by 51 degrees for i = 3; the rest stay upright, so
            // both turned and upright quads get drawn.
            p.rotation = i % 3 == 0 ? 17.0f * static_cast<float>(i) : 0.0f;
            p.color = Color(1, 0.4f + 0.05f * static_cast<float>(i % 9), 0.7f,
                            0.3f + 0.03f * static_cast<float>(i));
            p.order = i % 4 == 0 ? 5 : 7;
            // Hides particles 10 and 21.
            p.visible = i % 11 != 10;
            out.push_back(p);
        }
        out[3].color.a = 0.0f;  // faded out: drawn by neither
        return out;
    }

    // A wall between the two orders: what sorts below 6 is under it, what sorts above is over it.
    void AddWall() {
        // Half transparent, so particles of order 5 still show through it and a wrong order
        // changes the blended colour.
        auto* wall = AddSprite("Wall", Square(Color(0.2f, 0.9f, 0.3f, 0.5f)), {0, 0, 0});
        wall->transform()->SetLocalScale({6, 6, 1});
        wall->sortingOrder = 6;
    }
};

// Draws the particles as separate sprite renderers, keeps that picture, swaps them for one batch
// and draws again, for both blend modes and both filters.
TEST_F(ParticleBatchDrawing, OneBatchDrawsWhatOneRendererPerParticleDrew) {
    for (const bool additive : {false, true}) {
        for (const engine::FilterMode filter : {engine::FilterMode::Point, engine::FilterMode::Bilinear}) {
            SCOPED_TRACE(std::string(additive ? "additive" : "alpha") +
                         (filter == engine::FilterMode::Point ? ", point" : ", bilinear"));
            const auto sprite = Picture(filter);
            // Null means the default material is left in place on both sides, which covers alpha
            // blending.
            const auto material = additive
                                      ? std::make_shared<engine::Material>(
                                            "Add", engine::BlendFactor::SrcAlpha, engine::BlendFactor::One)
                                      : nullptr;
            AddWall();
            std::vector<engine::GameObject*> made;
            for (const ParticleBatch::Particle& p : Particles()) {
                auto* sr = AddSprite("P", sprite, {p.position.x, p.position.y, 0});
                sr->transform()->SetLocalEulerZ(p.rotation);
                sr->transform()->SetLocalScale({p.size, p.size, 1});
                sr->color = p.color;
                sr->sortingOrder = p.order;
                if (material) sr->SetMaterial(material);
                // An inactive object stands in for a particle whose visible flag is off.
                sr->gameObject()->SetActive(p.visible);
                made.push_back(sr->gameObject());
            }
            // Two frames each: the second draws upright quads from the stretched copies the first made.
            Frame();
            Frame();
            // A copy is needed, as the batch's frames overwrite pixels.
            const std::vector<uint8_t> oneByOne = pixels;
            for (engine::GameObject* go : made)
                engine::Destroy(go);
            // The separate renderers must be gone before the batch draws, or their particles would
            // be blended twice. The wall stays for both pictures.
            scene.Step(1);

            auto* batch = engine::GameObject::Create("Batch")->AddComponent<ParticleBatch>();
            batch->sprite = sprite;
            batch->particles = Particles();
            if (material) batch->SetMaterial(material);
            Frame();
            Frame();
            // Of 24 particles, 10 and 21 are hidden and 3 has zero alpha, which leaves 21.
            EXPECT_EQ(batch->drawnCount(), 21u);
            size_t differing = 0;
            for (size_t i = 0; i < pixels.size(); ++i)
                differing += pixels[i] != oneByOne[i];
            // No tolerance: the batch has to round and blend exactly as the sprite renderers do.
            EXPECT_EQ(differing, 0u);
            // Something was drawn at all: the lit pixels outnumber the wall's.
            size_t lit = 0;
            for (size_t i = 0; i + 3 < pixels.size(); i += 4)
                lit += pixels[i] > 0;
            EXPECT_GT(lit, 1000u);
            // Clears the wall and the batch before the next combination but keeps the camera,
            // which the later frames still need. A leftover wall would darken or tint the next
            // pictures.
            for (const auto& go : engine::Scene::Current()->objects()) {
                if (go && go->name != "Main Camera") engine::Destroy(go.get());
            }
            scene.Step(1);
        }
    }
}

TEST_F(ParticleBatchDrawing, BoundsCoverEveryVisibleParticleAndNothingElse) {
    auto* batch = engine::GameObject::Create("Batch")->AddComponent<ParticleBatch>();
    batch->sprite = Square(Color::white());
    // An empty batch must give an empty rectangle, even with a sprite set.
    EXPECT_EQ(batch->worldBounds().width, 0.0f) << "no particles";
    batch->particles.resize(3);
    batch->particles[0] = {{2, 1}, 2.0f, 45.0f, Color::white(), 0, true};
    batch->particles[1] = {{-3, -1}, 1.0f, 0.0f, Color::white(), 0, true};
    batch->particles[2] = {{40, 40}, 1.0f, 0.0f, Color::white(), 0, false};
    const engine::Rect r = batch->worldBounds();
    // A turned square of size 2 reaches sqrt(2) from its centre; the hidden one counts for nothing.
    EXPECT_LE(r.xMin(), -3.5f);
    // The upright particle at (-3, -1) reaches half its size of 1 outwards, to -3.5 and -1.5, and
    // sets the lower left corner.
    EXPECT_LE(r.yMin(), -1.5f);
    // The turned particle at (2, 1) reaches about 3.41 and 2.41; the small allowance is for float
    // rounding. The bounds may be larger than this but not smaller, since a particle outside them
    // could be culled while in view.
    EXPECT_GE(r.xMax(), 2.0f + std::sqrt(2.0f) - 1e-4f);
    EXPECT_GE(r.yMax(), 1.0f + std::sqrt(2.0f) - 1e-4f);
    // Leaves room for loose bounds while still ruling out the hidden particle at (40, 40).
    EXPECT_LT(r.xMax(), 10.0f);
    EXPECT_LT(r.yMax(), 10.0f);
}

}  // namespace
}  // namespace tessera::test
