/*
 * Puts together a small side-on scene whose textures are all painted in code, so it needs no image
 * files. Two helpers make the sprites, and BuildDemoScene places them on game objects along with a
 * line, a camera and the camera's border. Once the scene runs, Mover changes the player's position
 * at each update and CameraFollow is set to track that transform within the confiner. The player
 * therefore has to exist before the camera is wired to it.
 */
#include "DemoScene.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraConfiner.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"

namespace tessera::test {

using namespace engine;

namespace {
// Colour b fills only the first two columns and the first two rows. Neighbouring tiles thus share
// one grid line instead of showing a double one, and the uneven border makes mirroring and
// rotation visible.
std::shared_ptr<Sprite> Tile(Color a, Color b) {
    auto t = Texture::Create(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            t->SetPixel(x, y, (x < 2 || y < 2) ? b : a);
    // Point filtering keeps the two-pixel border sharp when the sprite is drawn larger than its
    // texture.
    t->SetFilterMode(FilterMode::Point);
    return Sprite::Create(t, {0.5f, 0.5f}, 32);
}

std::shared_ptr<Sprite> Glow() {
    auto t = Texture::Create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float d = std::hypot(x - 8.0f, y - 8.0f);
            // Opacity falls from 1 at the centre to 0 at a distance of 8, and squaring softens the
            // rim: at distance 4 the value 0.5 becomes 0.25. In the corners the difference is
            // negative, hence the clamp.
            float a = std::clamp(1.0f - d / 8.0f, 0.0f, 1.0f);
            t->SetPixel(x, y, Color(1, 1, 1, a * a));
        }
    return Sprite::Create(t, {0.5f, 0.5f}, 32);
}

// Walks with the horizontal axis, and bobs on its own otherwise.
class Mover : public Component {
public:
    void Update() override {
        Vector3 p = transform()->position();
        // Scaling by the frame time gives 4 units a second at any frame rate.
        p.x += Input::GetAxisRaw("Horizontal") * 4.0f * Time::deltaTime;
        // The height is computed afresh from the clock, not added up, so it stays between 2.5 and
        // 3.5 and replaces whatever y the object started with.
        p.y = 3.0f + 0.5f * std::sin(static_cast<float>(Time::time) * 2.0f);
        transform()->SetPosition(p);
    }
};
}  // namespace

void BuildDemoScene() {
    // Layers are declared before any sprite is put on one by name, as the player is further down.
    SortingLayer::Define({"Background", "Default", "Foreground"});
    auto floor = Tile(Color(0.35f, 0.6f, 0.3f), Color(0.2f, 0.4f, 0.2f));
    auto stone = Tile(Color(0.55f, 0.55f, 0.6f), Color(0.35f, 0.35f, 0.4f));
    for (int x = 0; x < 40; ++x) {
        for (int y = 0; y < 3; ++y) {
            auto* go = GameObject::Create("Tile");
            go->transform()->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
            // The 120 tiles share two sprites: the top row of 40 uses the floor sprite and the 80
            // below it the stone one.
            go->AddComponent<SpriteRenderer>(y == 2 ? floor : stone);
        }
    }
    auto* mover = GameObject::Create("Player");
    mover->transform()->SetPosition({6, 3, 0});
    auto* body = mover->AddComponent<SpriteRenderer>(Tile(Color(0.9f, 0.3f, 0.2f), Color(0.5f, 0.1f, 0.1f)));
    body->SetSortingLayerName("Foreground");
    mover->AddComponent<Mover>();

    auto* mirrored = GameObject::Create("Mirrored");
    mirrored->transform()->SetPosition({8, 4, 0});
    // The negative x scale does the mirroring, so the border painted on the sprite's left appears
    // on its right.
    mirrored->transform()->SetLocalScale({-1.5f, 1.5f, 1});
    mirrored->AddComponent<SpriteRenderer>(Tile(Color(0.2f, 0.4f, 0.9f), Color(1, 1, 1)));
    auto* rotated = GameObject::Create("Rotated");
    rotated->transform()->SetPosition({4, 4.5f, 0});
    rotated->transform()->SetLocalEulerZ(30);
    rotated->AddComponent<SpriteRenderer>(Tile(Color(0.9f, 0.8f, 0.2f), Color(0.5f, 0.4f, 0.1f)));

    auto glow = Glow();
    for (int i = 0; i < 5; ++i) {
        auto* g = GameObject::Create("Glow");
        // Each glow is 0.5 units wide before scaling and 1.5 after. At a spacing of 1.2 neighbours
        // overlap by 0.3, where the additive material can be seen to brighten.
        g->transform()->SetPosition({3.0f + i * 1.2f, 5.5f, 0});
        g->transform()->SetLocalScale({3, 3, 1});
        auto* r = g->AddComponent<SpriteRenderer>(glow);
        r->color = Color(0.3f, 0.7f, 1.0f, 0.8f);
        r->SetMaterial(Material::Find("Particles/Additive"));
        r->sortingOrder = 10;
    }
    auto* lineObject = GameObject::Create("Line");
    auto* line = lineObject->AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    for (int i = 0; i < 20; ++i) {
        // Twenty points have nineteen gaps, so dividing by 19 makes the last t exactly 1 and the
        // line ends at x = 10.
        float t = i / 19.0f;
        // The term 4t(1 - t) is 0 at both ends and 1 in the middle, so the line hangs from 6.5
        // down to about 5.3.
        points.push_back({2 + t * 8, 6.5f - 1.2f * 4 * t * (1 - t), 0});
    }
    line->SetPositions(points);
    line->startWidth = 0.12f;
    line->endWidth = 0.06f;
    line->sortingOrder = 20;

    auto* cameraObject = GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->orthographicSize = 3;
    camera->backgroundColor = Color(0.45f, 0.7f, 0.95f, 1);
    auto* confiner = GameObject::Create("Border")->AddComponent<CameraConfiner>();
    // The sides lie on the outer edges of the first and last tile columns, centred at 0 and 39, so
    // a confined view does not run past the floor.
    confiner->SetPoints({{-0.5f, -0.5f}, {39.5f, -0.5f}, {39.5f, 20}, {-0.5f, 20}});
    auto* follow = cameraObject->AddComponent<CameraFollow>();
    follow->SetFollow(mover->transform());
    follow->SetConfiner(confiner);
}

}  // namespace tessera::test
