/*
 * Sends tile edits through the client's packet handler and checks what follows from them: sprite,
 * sorting order, collider, crack overlay, sound, fragments, shadow, water animation and door
 * state. The usual path is Apply, then some simulated frames, then a look at the tile through Fg
 * or Bg. Some results must be there as soon as the edit returns, while destroyed objects are
 * counted only after a frame. The recorded sounds and effects pile up during a test, so they are
 * cleared before the edit under test. Water frames are derived from the global clock, which
 * several tests set to zero first.
 */
#include <limits>
#include <set>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "world/BlockAnimator.h"
#include "world/BlockBurstEffect.h"
#include "world/DoorBlock.h"
#include "world/DropShadow.h"
#include "world/PlatformUtility.h"
#include "world/WorldFixture.h"

namespace tessera::test {
namespace {

using engine::Vector2;

// Starts each test from a 10 by 10 world that has already run one frame, so valid coordinates run
// from 0 to 9.
class BlockEditingTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        BuildWorld(10, 10);
        scene.Step();
    }
    // Takes the same route as an edit from the server. Layer 0 is the foreground and layer 1 the
    // background.
    void Apply(int id, int health, Vector2 p, int layer = 0) {
        auto packet = Edit(id, health, p, layer);
        ClientHandle::EditWorldData(packet);
    }
    // Finds fragments by object name. Those already marked for destruction are skipped, so a count
    // is right even before the frame that removes them. The pointers are good only until the
    // fragments expire, so don't keep them across long runs.
    std::vector<engine::GameObject*> Fragments() {
        std::vector<engine::GameObject*> out;
        for (const auto& go : engine::Scene::Current()->objects())
            if (go && !go->IsPendingDestroy() && go->name == "BlockBurstFragment") out.push_back(go.get());
        return out;
    }
};

TEST_F(BlockEditingTest, ARowOfBlocksHoldsABodyAndBreakingOneOpensAGap) {
    // The row covers x 1 to 8, which gives both end blocks with an open side and inner blocks with
    // a neighbour on each side.
    for (int x = 1; x <= 8; ++x)
        Apply(ids::dirt, 100, Vector2(static_cast<float>(x), 2));
    auto* body = engine::GameObject::Create("Body");
    body->transform()->SetPosition({4.0f, 5.0f, 0.0f});
    auto* rb = body->AddComponent<engine::Rigidbody2D>();
    // Without rotation the box stays flat, so its resting centre is exactly half its height above
    // the ground.
    rb->SetFreezeRotation(true);
    body->AddComponent<engine::BoxCollider2D>()->SetSize({0.6f, 0.6f});
    scene.Step(100, engine::Time::fixedDeltaTime);
    // The top of the row is at 2.5 and the box is 0.6 high, so it rests at 2.8. The tolerance
    // leaves room for the physics contact.
    ASSERT_NEAR(body->transform()->position().y, 2.5f + 0.3f, 0.03f);
    // Inside the row a block keeps only its top and bottom; each still spans its whole tile.
    EXPECT_EQ(Fg(4, 2).collider->shapeCount(), 2);
    // The first block has no neighbour on its left, so it keeps that side as well as its top and
    // bottom.
    EXPECT_EQ(Fg(1, 2).collider->shapeCount(), 3);
    const engine::Rect bounds = Fg(4, 2).collider->bounds();
    EXPECT_NEAR(bounds.x, 3.5f, 1e-5f);
    EXPECT_NEAR(bounds.width, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.height, 1.0f, 1e-5f);

    Apply(ids::air, 0, Vector2(4, 2));
    scene.Step(100, engine::Time::fixedDeltaTime);
    EXPECT_LT(body->transform()->position().y, 1.0f);  // through the gap
    // The edit changes the neighbours too: each gets back the side that now faces the gap, going
    // from 2 shapes to 3. Without it a body could enter a block from the side.
    EXPECT_EQ(Fg(3, 2).collider->shapeCount(), 3);
    EXPECT_EQ(Fg(5, 2).collider->shapeCount(), 3);
    EXPECT_FALSE(Fg(4, 2).collider->enabled());

    // Placing it back closes the gap for the next body.
    Apply(ids::stone, 100, Vector2(4, 2));
    body->transform()->SetPosition({4.0f, 5.0f, 0.0f});
    // The body has been falling, and its old speed would otherwise carry over into the second
    // drop.
    rb->SetVelocity({});
    scene.Step(100, engine::Time::fixedDeltaTime);
    EXPECT_NEAR(body->transform()->position().y, 2.5f + 0.3f, 0.03f);
    // Closing the gap takes the inner side away again, so neighbours are rebuilt on placing as
    // well as on breaking.
    EXPECT_EQ(Fg(3, 2).collider->shapeCount(), 2);
}

TEST_F(BlockEditingTest, CrackStageFollowsRemainingHealth) {
    // The stages match the lost health divided by 25 and rounded down: 99 has lost 1 and gives 0,
    // 75 has lost 25 and gives 1, and 1 has lost 99 and gives 3. The health goes up and down
    // between cases, so the stage must come from the value itself and not from a count of hits.
    const struct {
        int health;
        int stage;  // -1: no overlay
    } cases[] = {{75, 1}, {99, 0}, {1, 3}, {50, 2}, {100, -1}};
    Apply(ids::dirt, 100, {3, 3});
    for (const auto& c : cases) {
        Apply(ids::dirt, c.health, {3, 3});
        WorldManager::BreakingAnimationFrame* frame = wm->FindBreakingAnimation({3, 3});
        if (c.stage < 0) {
            EXPECT_EQ(frame, nullptr) << c.health;
            EXPECT_TRUE(wm->breakingAnimations.empty());
            continue;
        }
        ASSERT_NE(frame, nullptr) << c.health;
        EXPECT_EQ(frame->frame, c.stage) << c.health;
        engine::GameObject* overlay = frame->overlayObject.Get();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->name, "Animation");
        auto* sr = overlay->GetComponent<engine::SpriteRenderer>();
        EXPECT_EQ(sr->sprite(), gm->breakingAnimationSprites[static_cast<size_t>(c.stage)]) << c.health;
        EXPECT_EQ(sr->sortingOrder, 9);
        EXPECT_EQ(wm->breakingAnimations.size(), 1u);  // one overlay per tile, reused
    }
    // The list is already empty at this point, but the overlay object is only counted as gone
    // after a frame.
    scene.Step();
    EXPECT_EQ(CountNamed("Animation"), 0);
}

TEST_F(BlockEditingTest, BackgroundCrackDrawsBelowTheForegroundOne) {
    Apply(9, 100, {2, 2}, 1);
    // Placing at full health leaves no overlay, so the single entry checked below comes from this
    // damaging edit. Its order of 8 puts it one below the 9 used in the foreground.
    Apply(9, 40, {2, 2}, 1);
    ASSERT_EQ(wm->breakingAnimations.size(), 1u);
    EXPECT_EQ(wm->breakingAnimations[0].overlayObject->GetComponent<engine::SpriteRenderer>()->sortingOrder,
              8);
}

TEST_F(BlockEditingTest, CatalogHealthZeroShowsNoCrackStage) {
    // Such an item offers no full health to measure the remaining 5 against, so no stage can be
    // worked out. The id and health must still be stored.
    Apply(ids::soft, 5, {1, 1});
    EXPECT_TRUE(wm->breakingAnimations.empty());
    EXPECT_EQ(Fg(1, 1).id, ids::soft);
    EXPECT_EQ(Fg(1, 1).health, 5.0f);
}

TEST_F(BlockEditingTest, NonZeroIdWithHealthZeroKeepsTheOverlay) {
    Apply(ids::dirt, 100, {1, 1});
    Apply(ids::dirt, 30, {1, 1});
    ASSERT_EQ(wm->breakingAnimations.size(), 1u);
    const int stage = wm->breakingAnimations[0].frame;
    // Health 0 alone does not break a block. The id is still dirt, so the overlay stays at the
    // stage of the last damage, and it takes an edit to air to remove the block.
    Apply(ids::dirt, 0, {1, 1});
    ASSERT_EQ(wm->breakingAnimations.size(), 1u);
    EXPECT_EQ(wm->breakingAnimations[0].frame, stage);
}

TEST_F(BlockEditingTest, BreakingABlockGivesFeedbackAndFollowsAir) {
    Apply(ids::dirt, 100, {4, 5});
    scene.RunFor(1.0);  // the placement's own fragments are gone
    // Placing the block made a sound and an effect of its own, so both lists are emptied to leave
    // only what the next edits add.
    sounds.clear();
    effects.clear();
    Apply(ids::dirt, 40, {4, 5});  // damaged: crack and a small burst
    EXPECT_EQ(Fragments().size(), 4u);
    // Lets the 4 fragments of the damage burst expire, so that the 8 counted later all belong to
    // the break.
    scene.RunFor(1.0);
    ASSERT_EQ(gm->dropShadows.size(), 1u);
    EXPECT_TRUE(Fg(4, 5).collider->enabled());

    Apply(ids::air, 0, {4, 5});
    EXPECT_TRUE(wm->breakingAnimations.empty());
    EXPECT_EQ(sounds, std::vector<std::string>{"Break"});
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].first, 1);
    EXPECT_EQ(effects[0].second, Vector2(4, 5));
    const auto fragments = Fragments();
    ASSERT_EQ(fragments.size(), 8u);
    for (auto* f : fragments) {
        auto* sr = f->GetComponent<engine::SpriteRenderer>();
        // The fragments show the broken block although the tile itself already has the air sprite,
        // so the old sprite must be picked up before the tile is redrawn.
        EXPECT_EQ(sr->sprite(), gm->blockSprites[ids::dirt]);
        EXPECT_EQ(sr->sortingOrder, 500);
        const float s = f->transform()->localScale().x;
        EXPECT_GE(s, 0.25f);
        EXPECT_LE(s, 0.45f);
    }
    // The list entry and the component must be gone as soon as the edit returns. The shadow's own
    // object is checked after the next step.
    EXPECT_TRUE(gm->dropShadows.empty());
    EXPECT_EQ(Fg(4, 5).tileObject->GetComponent<DropShadow>(), nullptr);
    EXPECT_EQ(SpriteOf(Fg(4, 5)), gm->blockSprites[0]);
    EXPECT_FALSE(Fg(4, 5).collider->enabled());  // air is not solid
    scene.Step();
    EXPECT_EQ(CountNamed("Shadow"), 0);
    // Fragments fly for 0.45 s and are gone after it.
    scene.RunFor(0.6);
    EXPECT_TRUE(Fragments().empty());
}

TEST_F(BlockEditingTest, FragmentsRiseFadeAndShrink) {
    // A fixed seed makes the random start values repeatable, so the comparisons below can't fail
    // by chance.
    engine::Random::InitState(7);
    BlockBurstEffect::Spawn(gm->blockSprites[5], {2, 2}, 1);
    auto* f = Fragments().at(0);
    const float startScale = f->transform()->localScale().x;
    // Six frames make 0.1 s, well within the 0.45 s a fragment lives, so the pointer is still good
    // and the fade is only partly done.
    scene.Step(6, 1.0 / 60.0);
    EXPECT_GT(f->transform()->position().y, 2.0f);
    EXPECT_LT(f->transform()->localScale().x, startScale);
    const float alpha = f->GetComponent<engine::SpriteRenderer>()->color.a;
    EXPECT_LT(alpha, 1.0f);
    EXPECT_GT(alpha, 0.0f);
}

TEST_F(BlockEditingTest, BurstParticlesDriftFadeAndEndWithTheirLifetime) {
    auto* go = engine::GameObject::Create("Particle");
    auto* sr = go->AddComponent<engine::SpriteRenderer>(gm->blockSprites[1]);
    auto* particle = go->AddComponent<BurstParticle>();
    // Fixed values replace the random ones, so one step can be worked out exactly.
    particle->velocity = {6, 0};
    particle->lifetime = 1.0f;
    particle->initialSize = 2.0f;
    scene.Step(1, 0.1);
    // The move uses the speed from before damping, 6 x 0.1 = 0.6, and only then does x slow to
    // 5.28. If damping came first, the distance would be 0.528. The y speed falls by 0.8 in the
    // same step, and the size shrinks with the time left to 2 x 0.9 = 1.8.
    EXPECT_NEAR(go->transform()->position().x, 0.6f, 1e-4f);
    EXPECT_NEAR(particle->velocity.x, 6 * 0.88f, 1e-4f);
    EXPECT_NEAR(particle->velocity.y, -0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(sr->color.a, 1.0f);  // 0.9 x 1.5 clamps to 1
    EXPECT_NEAR(go->transform()->localScale().x, 1.8f, 1e-4f);
    scene.Step(6, 0.1);
    // After seven steps 0.7 s have passed, so alpha is 0.3 x 1.5 = 0.45, now below the clamp.
    EXPECT_NEAR(sr->color.a, (1.0f - particle->elapsed) * 1.5f, 1e-4f);
    EXPECT_LT(sr->color.a, 1.0f);
    // This goes past the lifetime of 1 s, after which the particle and its object no longer exist.
    // That is why the check counts by name and leaves the old pointers alone.
    scene.Step(4, 0.1);
    EXPECT_EQ(CountNamed("Particle"), 0);
}

TEST_F(BlockEditingTest, BlockFourNeverGivesBreakFeedback) {
    // The silent block mutes an edit from either side, as the old block or as the new one, and
    // also when it is placed on an empty tile.
    const std::pair<int, int> changes[] = {
        {ids::silent, ids::dirt}, {ids::dirt, ids::silent}, {ids::air, ids::silent}};
    for (auto [from, to] : changes) {
        Apply(from, 100, {6, 6});
        // Waits until the fragments from setting up the first block are gone, since they would be
        // counted below.
        scene.RunFor(1.0);
        sounds.clear();
        effects.clear();
        Apply(to, 100, {6, 6});
        EXPECT_TRUE(sounds.empty()) << from << "->" << to;
        EXPECT_TRUE(effects.empty()) << from << "->" << to;
        EXPECT_TRUE(Fragments().empty()) << from << "->" << to;
    }
    // Placing on an empty tile does count, and bursts with the empty tile's sprite.
    Apply(ids::air, 0, {7, 7});
    Apply(ids::stone, 100, {7, 7});
    EXPECT_EQ(sounds, std::vector<std::string>{"Break"});
    ASSERT_EQ(Fragments().size(), 8u);
    EXPECT_EQ(Fragments()[0]->GetComponent<engine::SpriteRenderer>()->sprite(), gm->blockSprites[0]);
}

TEST_F(BlockEditingTest, WaterAnimatesInStepWithEveryWaterTile) {
    // Starts the clock at a known point, as the expected frame is worked out from absolute time.
    engine::Time::time = 0.0;
    scene.Step();
    Apply(ids::water, 100, {1, 1});
    scene.RunFor(0.4);  // a second water tile joins later, mid-cycle
    Apply(ids::water, 100, {8, 2});
    const std::vector<int> expected{22, 425, 428, 429};
    for (int i = 0; i < 8; ++i) {
        scene.RunFor(0.3 / 4);
        const double t = engine::Time::time;
        // Each frame lasts 0.3 s and four make a cycle. At t = 0.7 the division gives 2, so sprite
        // 428 is due. The time of placement plays no part, which is why both tiles agree although
        // one was added 0.4 s later.
        const int frame = static_cast<int>(t / 0.3) % 4;
        EXPECT_EQ(SpriteOf(Fg(1, 1)),
                  gm->blockSprites[static_cast<size_t>(expected[static_cast<size_t>(frame)])])
            << t;
        EXPECT_EQ(SpriteOf(Fg(1, 1)), SpriteOf(Fg(8, 2))) << t;
    }
    // Liquid: drawn at 7 with a translucent overlay above everything.
    EXPECT_EQ(Fg(1, 1).renderer->sortingOrder, 7);
    engine::Transform* overlay = Fg(1, 1).tileObject->transform()->Find("WaterOverlay");
    ASSERT_NE(overlay, nullptr);
    auto* osr = overlay->gameObject()->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(osr->sortingOrder, 9000);
    EXPECT_FLOAT_EQ(osr->color.a, 0.6f);
    EXPECT_EQ(osr->sprite(), gm->blockSprites[ids::water]);
    EXPECT_FALSE(Fg(1, 1).collider->enabled());
    // Replacing the water stops the animation and hides the overlay.
    Apply(ids::dirt, 100, {1, 1});
    scene.Step();
    EXPECT_EQ(Fg(1, 1).tileObject->GetComponent<BlockAnimator>(), nullptr);
    // The overlay object is kept and only deactivated, so the pointer taken before the edit can
    // still be used.
    EXPECT_FALSE(overlay->gameObject()->activeSelf());
    EXPECT_EQ(Fg(1, 1).renderer->sortingOrder, 0);
    // One second covers more than three frame lengths, enough to show that nothing writes a water
    // sprite over the dirt any more.
    scene.RunFor(1.0);
    EXPECT_EQ(SpriteOf(Fg(1, 1)), gm->blockSprites[ids::dirt]);
}

// One water tile drives the shared clock for all of them; whichever it is,
// disabling or replacing it must leave the others animating in step.
TEST_F(BlockEditingTest, WaterKeepsAnimatingWhenTheTileDrivingItGoes) {
    engine::Time::time = 0.0;
    scene.Step();
    const std::vector<Vector2> tiles{{1, 1}, {4, 1}, {7, 1}};
    for (Vector2 p : tiles)
        Apply(ids::water, 100, p);
    scene.Step();
    auto animatorAt = [&](Vector2 p) {
        return Fg(static_cast<int>(p.x), static_cast<int>(p.y)).tileObject->GetComponent<BlockAnimator>();
    };
    // Finds the tile whose animator is registered for updates, which must be exactly one. If there
    // is none it returns the number of tiles, so callers have to check the index before using it.
    auto driver = [&]() -> size_t {
        size_t found = tiles.size();
        int updating = 0;
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (animatorAt(tiles[i])->InUpdatePhase(engine::UpdatePhase::Update)) {
                found = i;
                ++updating;
            }
        }
        // A fatal assertion can't be used in a lambda that returns a value, so the check on the
        // caller's side does the stopping.
        EXPECT_EQ(updating, 1);
        return found;
    };
    const std::vector<int> expected{22, 425, 428, 429};
    // Samples six times, a quarter of a frame apart. The samples span 0.375 s, longer than one
    // frame of 0.3 s, so at least one frame change is always seen.
    auto expectFrames = [&](const std::vector<size_t>& shown, const char* when) {
        for (int i = 0; i < 6; ++i) {
            scene.RunFor(0.3 / 4);
            const double t = engine::Time::time;
            const auto& sprite =
                gm->blockSprites[static_cast<size_t>(expected[static_cast<size_t>(t / 0.3) % 4])];
            for (size_t k : shown) {
                const Vector2 p = tiles[k];
                EXPECT_EQ(SpriteOf(Fg(static_cast<int>(p.x), static_cast<int>(p.y))), sprite)
                    << when << " " << k << " " << t;
            }
        }
    };
    expectFrames({0, 1, 2}, "all");

    // The driver is looked up and not assumed to be the first tile placed, so the test doesn't
    // depend on how it is chosen.
    const size_t first = driver();
    ASSERT_LT(first, tiles.size());
    animatorAt(tiles[first])->SetEnabled(false);
    std::vector<size_t> others;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (i != first) others.push_back(i);
    expectFrames(others, "driver disabled");
    // Enabled again, it shows the current frame at once.
    animatorAt(tiles[first])->SetEnabled(true);
    scene.Step();
    expectFrames({0, 1, 2}, "enabled again");

    // Asked again because disabling the first driver may have passed the role to another tile.
    const size_t second = driver();
    ASSERT_LT(second, tiles.size());
    const Vector2 gone = tiles[second];
    // This time the driver's tile turns into another block, so its animator goes away for good and
    // another water tile has to take over.
    Apply(ids::dirt, 100, gone);
    scene.Step();
    std::vector<size_t> left;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (i != second) left.push_back(i);
    expectFrames(left, "driver replaced");
    EXPECT_EQ(SpriteOf(Fg(static_cast<int>(gone.x), static_cast<int>(gone.y))), gm->blockSprites[ids::dirt]);
    // Counted by hand over the remaining tiles, because the helper above would dereference the
    // animator that the replaced tile no longer has.
    int updating = 0;
    for (size_t k : left)
        updating += animatorAt(tiles[k])->InUpdatePhase(engine::UpdatePhase::Update) ? 1 : 0;
    EXPECT_EQ(updating, 1);
}

// A water tile whose animator is disabled, deactivated with its object or
// removed on its own keeps the frame it showed, and so does its shadow, while
// the other water tiles go on animating; enabled again, it follows them again.
TEST_F(BlockEditingTest, WaterTilesTakenOutOfTheAnimationKeepTheirFrame) {
    engine::Time::time = 0.0;
    scene.Step();
    // The first tile stays untouched for comparison. The second has its animator disabled, the
    // third its whole object deactivated, and the fourth its animator destroyed.
    const std::vector<Vector2> tiles{{1, 1}, {3, 1}, {5, 1}, {7, 1}};
    for (Vector2 p : tiles)
        Apply(ids::water, 100, p);
    scene.Step();
    auto cellAt = [&](Vector2 p) -> WorldManager::Block& {
        return Fg(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    auto shadowSprite = [&](Vector2 p) {
        return cellAt(p).tileObject->GetComponent<DropShadow>()->shadowSpriteRenderer->sprite();
    };
    BlockAnimator* disabled = cellAt(tiles[1]).tileObject->GetComponent<BlockAnimator>();
    BlockAnimator* removed = cellAt(tiles[3]).tileObject->GetComponent<BlockAnimator>();
    ASSERT_NE(disabled, nullptr);
    ASSERT_NE(removed, nullptr);
    engine::GameObject* hidden = cellAt(tiles[2]).tileObject.Get();
    // Water tiles show the same frame at any moment, so one sprite serves as the expected value
    // for all three.
    const auto kept = SpriteOf(cellAt(tiles[1]));
    disabled->SetEnabled(false);
    hidden->SetActive(false);
    engine::Destroy(removed);
    scene.Step();
    std::set<const engine::Sprite*> animated;
    // Sixteen samples of 0.075 s make 1.2 s, one full cycle of four frames. Collecting the sprites
    // of the untouched tile proves that the animation was running; if everything had stopped, the
    // checks on the kept frames would pass as well.
    for (int i = 0; i < 16; ++i) {
        scene.RunFor(0.3 / 4);
        animated.insert(SpriteOf(cellAt(tiles[0])).get());
        for (size_t k = 1; k < tiles.size(); ++k) {
            EXPECT_EQ(SpriteOf(cellAt(tiles[k])), kept) << k << " " << engine::Time::time;
            EXPECT_EQ(shadowSprite(tiles[k]), kept) << k << " " << engine::Time::time;
        }
    }
    EXPECT_EQ(animated.size(), 4u) << "the tile left animating went through every frame";
    disabled->SetEnabled(true);
    hidden->SetActive(true);
    for (int i = 0; i < 8; ++i) {
        scene.RunFor(0.3 / 4);
        for (size_t k : {size_t{1}, size_t{2}}) {
            EXPECT_EQ(SpriteOf(cellAt(tiles[k])), SpriteOf(cellAt(tiles[0])))
                << k << " " << engine::Time::time;
            EXPECT_EQ(shadowSprite(tiles[k]), SpriteOf(cellAt(tiles[0]))) << k << " " << engine::Time::time;
        }
        // A destroyed animator can't be enabled again, so this tile keeps its frame while the
        // other two are back in step.
        EXPECT_EQ(SpriteOf(cellAt(tiles[3])), kept) << engine::Time::time;
    }
}

TEST_F(BlockEditingTest, PlantedSeedsUseTheirOverrideSprite) {
    Apply(ids::seed, 100, {2, 2});
    // The planted tile takes its picture from another index than the item's own id.
    EXPECT_EQ(SpriteOf(Fg(2, 2)), gm->blockSprites[567]);
}

TEST_F(BlockEditingTest, BackgroundEditsNeverTouchCollidersDoorsPlatformsOrLiquids) {
    // A solid foreground block is in place first, so a background edit that reached the wrong
    // layer would show up, for example by switching off this collider for air or water.
    Apply(ids::dirt, 100, {3, 3});
    // Door, water and platform each get special treatment in the foreground, and air would turn
    // the collider off. In the background they may only change the picture.
    for (int id : {ids::door, ids::water, ids::platform, ids::air, ids::stone}) {
        Apply(id, 100, {3, 3}, 1);
        engine::GameObject* bg = Bg(3, 3).tileObject.Get();
        EXPECT_EQ(bg->GetComponent<DoorBlock>(), nullptr) << id;
        EXPECT_EQ(bg->GetComponent<engine::EdgeCollider2D>(), nullptr) << id;
        EXPECT_EQ(bg->transform()->Find("WaterOverlay"), nullptr) << id;
        EXPECT_EQ(bg->GetComponent<DropShadow>(), nullptr) << id;
        EXPECT_EQ(Bg(3, 3).renderer->sortingOrder, -2) << id;
        EXPECT_TRUE(Fg(3, 3).collider->enabled()) << id;
        EXPECT_EQ(Fg(3, 3).tileObject->GetComponent<DoorBlock>(), nullptr) << id;
    }
}

TEST_F(BlockEditingTest, PlatformsLeaveTheirColliderToTheMovementController) {
    EXPECT_TRUE(PlatformUtility::IsPlatform(202));
    EXPECT_FALSE(PlatformUtility::IsPlatform(5));
    Apply(ids::platform, 100, {5, 5});
    auto* edge = Fg(5, 5).collider.Get();
    edge->SetEnabled(false);  // as the movement controller does from below
    // Damaging a platform must not switch its collider back on, or a player passing up through it
    // would suddenly be inside a solid block.
    Apply(ids::platform, 80, {5, 5});
    EXPECT_FALSE(edge->enabled());
    EXPECT_FALSE(edge->usedByEffector());
    EXPECT_EQ(edge->pointCount(), 5);
    // Once the tile is no longer a platform, the edit takes control of the collider again and
    // turns it on.
    Apply(ids::dirt, 100, {5, 5});
    EXPECT_TRUE(edge->enabled());
}

TEST_F(BlockEditingTest, MakePlatformStripsEffectorAndBoxAndRestoresTheRing) {
    engine::GameObject* tile = Fg(4, 4).tileObject.Get();
    // Puts the tile into a bad state by hand: two extra components, an edge with only two points,
    // and the effector flag set. An ordinary edit has to repair all of it.
    tile->AddComponent<engine::PlatformEffector2D>();
    tile->AddComponent<engine::BoxCollider2D>();
    Fg(4, 4).collider->SetPoints({{0, 0}, {1, 0}});
    Fg(4, 4).collider->SetUsedByEffector(true);
    Apply(ids::stone, 100, {4, 4});
    // No frame is run in between, so the components must no longer be found as soon as the edit
    // returns.
    EXPECT_EQ(tile->GetComponent<engine::PlatformEffector2D>(), nullptr);
    EXPECT_EQ(tile->GetComponent<engine::BoxCollider2D>(), nullptr);
    EXPECT_EQ(Fg(4, 4).collider->points(), PlatformUtility::fullRing());
    EXPECT_FALSE(Fg(4, 4).collider->usedByEffector());
    EXPECT_TRUE(Fg(4, 4).collider->enabled());
}

TEST_F(BlockEditingTest, EditsOutsideTheCatalogOrWorldChangeNothing) {
    Apply(ids::dirt, 100, {2, 2});
    // Counted after the valid placement, so anything a refused edit creates would raise the
    // number.
    const size_t objects = engine::Scene::Current()->ObjectCount();
    Apply(9999, 100, {2, 2});
    Apply(-1, 100, {2, 2});
    // The coordinates 10 and -1 lie just outside the valid range of 0 to 9 on either side.
    Apply(ids::stone, 100, {10, 2});
    Apply(ids::stone, 100, {-1, 2});
    Apply(ids::stone, 100, {2, 2}, 2);
    // NaN compares false with everything, so a check that only looks for values too small or too
    // large would let it through.
    Apply(ids::stone, 100, {std::numeric_limits<float>::quiet_NaN(), 2});
    EXPECT_EQ(Fg(2, 2).id, ids::dirt);
    EXPECT_EQ(engine::Scene::Current()->ObjectCount(), objects);
    EXPECT_EQ(sounds.size(), 1u);  // only the first placement made a sound
}

TEST_F(BlockEditingTest, TileShadowsCopyTheirTileAndItsSpriteChanges) {
    Apply(ids::dirt, 100, {2, 3});
    DropShadow* shadow = Fg(2, 3).tileObject->GetComponent<DropShadow>();
    ASSERT_NE(shadow, nullptr);
    engine::GameObject* copy = shadow->shadowObject.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Shadow");
    // The copy hangs under the game manager and not under its tile, so it doesn't move or
    // disappear along with the tile by itself.
    EXPECT_EQ(copy->transform()->parent(), gm->transform());
    auto* sr = copy->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sr->sortingOrder, -1);
    EXPECT_FLOAT_EQ(sr->color.a, 80.0f / 255.0f);
    EXPECT_EQ(sr->color.r, 0.0f);
    EXPECT_EQ(sr->sprite(), gm->blockSprites[ids::dirt]);
    // The offset is 0.1 to the right and 0.1 down, which takes tile (2, 3) to (2.1, 2.9).
    EXPECT_NEAR(copy->transform()->position().x, 2.1f, 1e-5f);
    EXPECT_NEAR(copy->transform()->position().y, 2.9f, 1e-5f);
    Apply(ids::stone, 100, {2, 3});
    // The same renderer is read after the second edit, so the existing shadow must be updated in
    // place and not replaced or doubled.
    EXPECT_EQ(sr->sprite(), gm->blockSprites[ids::stone]);
    EXPECT_EQ(Fg(2, 3).tileObject->GetComponents<DropShadow>().size(), 1u);
    // An animated tile's shadow shows the frame the tile shows.
    Apply(ids::water, 100, {2, 3});
    scene.RunFor(0.7);
    EXPECT_EQ(sr->sprite(), SpriteOf(Fg(2, 3)));
}

// Every water tile's shadow shows its tile's frame on every frame change, also
// after a shadow is removed and another added by code other than an edit.
TEST_F(BlockEditingTest, AnimatedTileShadowsFollowEveryFrameChange) {
    engine::Time::time = 0.0;
    scene.Step();
    const std::vector<Vector2> tiles{{1, 1}, {4, 1}, {7, 2}};
    for (Vector2 p : tiles)
        Apply(ids::water, 100, p);
    auto cellAt = [&](Vector2 p) -> WorldManager::Block& {
        return Fg(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Runs one full cycle of 1.2 s and compares shadow and tile at every sample. A failed
    // assertion in here leaves only this lambda, not the whole test.
    auto expectInStep = [&](const std::vector<Vector2>& shadowed, const char* when) {
        std::set<const engine::Sprite*> shown;
        for (int i = 0; i < 16; ++i) {
            scene.RunFor(0.3 / 4);
            for (Vector2 p : shadowed) {
                auto* shadow = cellAt(p).tileObject->GetComponent<DropShadow>();
                ASSERT_NE(shadow, nullptr) << when;
                ASSERT_NE(shadow->shadowSpriteRenderer.Get(), nullptr) << when;
                EXPECT_EQ(shadow->shadowSpriteRenderer->sprite(), SpriteOf(cellAt(p)))
                    << when << " " << p.x << " " << engine::Time::time;
                shown.insert(SpriteOf(cellAt(p)).get());
            }
        }
        EXPECT_EQ(shown.size(), 4u) << when;  // the checks spanned every frame of the cycle
    };
    expectInStep(tiles, "placed");

    // Replaced within one frame: the object has as many components as before.
    engine::GameObject* second = cellAt(tiles[1]).tileObject.Get();
    // The swap leaves the component count unchanged, so code that spots a new shadow by counting
    // components would go on using the removed one.
    second->GetComponent<DropShadow>()->Remove();
    second->AddComponent<DropShadow>(Vector2{0.1f, -0.1f}, true, cellAt(tiles[1]).renderer.Get());
    // Removed, animated without one for a while, then added back.
    engine::GameObject* third = cellAt(tiles[2]).tileObject.Get();
    third->GetComponent<DropShadow>()->Remove();
    // More than two frame lengths pass without a shadow, so the animation has to cope with there
    // being none.
    scene.RunFor(0.7);
    EXPECT_EQ(third->GetComponent<DropShadow>(), nullptr);
    third->AddComponent<DropShadow>(Vector2{0.1f, -0.1f}, true, cellAt(tiles[2]).renderer.Get());
    expectInStep(tiles, "replaced");
}

TEST_F(BlockEditingTest, MovingOwnersAreFollowedEveryFrame) {
    auto* owner = engine::GameObject::Create("Player");
    owner->tag = "Player";
    auto* osr = owner->AddComponent<engine::SpriteRenderer>(gm->blockSprites[3]);
    osr->sortingOrder = 20;
    auto* shadow = owner->AddComponent<DropShadow>(Vector2{0.2f, -0.3f});
    auto* sr = shadow->shadowSpriteRenderer.Get();
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->sortingOrder, -1);  // people draw their shadow at -1 whatever their own order
    // Position, scale and sprite are all changed after the shadow was made, so they can only be
    // right if the shadow reads them again in the next step.
    owner->transform()->SetLocalPosition({5, 5, 0});
    owner->transform()->SetLocalScale({-1, 1, 1});
    osr->SetSprite(gm->blockSprites[9]);
    scene.Step();
    // The offset is added as it stands, 5 + 0.2 = 5.2. If the mirrored scale also turned the
    // offset around, x would be 4.8.
    EXPECT_NEAR(shadow->shadowObject->transform()->position().x, 5.2f, 1e-5f);
    EXPECT_NEAR(shadow->shadowObject->transform()->position().y, 4.7f, 1e-5f);
    EXPECT_EQ(shadow->shadowObject->transform()->localScale().x, -1.0f);
    EXPECT_EQ(sr->sprite(), gm->blockSprites[9]);
    // Destroying the owner must also remove the separate shadow object and its entry in the
    // manager's list.
    engine::Destroy(owner);
    scene.Step();
    EXPECT_EQ(CountNamed("Shadow"), 0);
    EXPECT_TRUE(gm->dropShadows.empty());
}

// Adds a door at (5, 5) and a local player named Alice. The owner name is left to each test,
// because it decides whether the door opens or blocks.
class DoorTest : public BlockEditingTest {
protected:
    engine::GameObject* player = nullptr;
    void SetUp() override {
        BlockEditingTest::SetUp();
        Apply(ids::door, 100, {5, 5});
        player = engine::GameObject::Create("Player");
        LocalPlayer::Set(player);
        gm->username = "Alice";
    }
    // Keeps the player on the door's row, so the distance is simply x minus 5 either way, then
    // runs one frame for the door to react.
    void PlaceAt(float x) {
        player->transform()->SetPosition({x, 5, 0});
        scene.Step();
    }
    bool Blocks() { return Fg(5, 5).collider->enabled(); }
    // This and the closed check can both be false, namely when the tile shows some other picture,
    // so tests ask for the one they expect.
    bool ShowsOpen() { return SpriteOf(Fg(5, 5)) == gm->blockSprites[WorldManager::kDoorOpenSprite]; }
    bool ShowsClosed() { return SpriteOf(Fg(5, 5)) == gm->blockSprites[WorldManager::kDoorClosedSprite]; }
};

TEST_F(DoorTest, WithoutOwnerTheDoorOpensForEveryoneNearAndNeverBlocks) {
    wm->ownerName = "";
    // At 6.5 the player is 1.5 away and the door opens; at 7.0 the distance is 2 and it shows
    // closed. Without an owner, neither state blocks.
    PlaceAt(6.5f);
    EXPECT_TRUE(ShowsOpen());
    EXPECT_FALSE(Blocks());
    PlaceAt(7.0f);
    EXPECT_TRUE(ShowsClosed());
    EXPECT_FALSE(Blocks());
}

TEST_F(DoorTest, OwnerWalksThroughAndOthersAreBlocked) {
    wm->ownerName = "aLiCe";  // compared ignoring case
    PlaceAt(4.0f);
    EXPECT_TRUE(ShowsOpen());
    EXPECT_FALSE(Blocks());
    auto* shadow = Fg(5, 5).tileObject->GetComponent<DropShadow>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->shadowSpriteRenderer->sprite(), SpriteOf(Fg(5, 5)));  // the shadow shows the open door
    // Out of range the door only looks closed. It stays passable for its owner, so picture and
    // collider must be checked separately.
    PlaceAt(8.0f);
    EXPECT_TRUE(ShowsClosed());
    EXPECT_FALSE(Blocks());

    // The owner changes while the door stands, so the name has to be read again as the door runs.
    // Even at a distance of 0.2 it stays shut for a player who isn't the owner.
    wm->ownerName = "Bob";
    PlaceAt(5.2f);
    EXPECT_TRUE(ShowsClosed());
    EXPECT_TRUE(Blocks());
}

TEST_F(DoorTest, ReplacingTheDoorRemovesItAtOnce) {
    ASSERT_NE(Fg(5, 5).tileObject->GetComponent<DoorBlock>(), nullptr);
    Apply(ids::water, 100, {5, 5});
    // The door must be gone within the edit itself; if it ran for one more frame, it could draw
    // its own picture over the water or turn the collider on.
    EXPECT_EQ(Fg(5, 5).tileObject->GetComponent<DoorBlock>(), nullptr);
    EXPECT_FALSE(Blocks());
    // An empty owner name accepts anyone, while a name that is only the beginning of the owner's
    // is refused.
    EXPECT_TRUE(DoorBlock::IsOwner("", "anyone"));
    EXPECT_FALSE(DoorBlock::IsOwner("Alice", "Alic"));
}

TEST_F(DoorTest, ADamagingEditKeepsTheDoorShowingItsState) {
    wm->ownerName = "Alice";
    PlaceAt(4.5f);
    ASSERT_TRUE(ShowsOpen());
    // The owner punches the open door: the edit redraws the tile with the
    // item's own picture, and the door must show itself open again.
    Apply(ids::door, 60, {5, 5});
    // The player hasn't moved, so the door is still open and its state doesn't change. A door that
    // redrew only on a change of state would keep the item's picture here.
    scene.Step();
    EXPECT_TRUE(ShowsOpen());
    // The same check for the closed state: moving away closes the door before the next damaging
    // edit redraws the tile.
    PlaceAt(9.0f);
    Apply(ids::door, 30, {5, 5});
    scene.Step();
    EXPECT_TRUE(ShowsClosed());
}

}  // namespace
}  // namespace tessera::test
