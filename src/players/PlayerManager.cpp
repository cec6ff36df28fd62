/*
 * Runs one player's visible state: movement towards the server's position, ground contact,
 * nickname label, body and costume sprites, and worn-item effects. Update does the per-frame work
 * in a fixed order, since the take-off and landing check compares this frame with values saved at
 * the end of the last one. Animation runs beside it: ChangeAnimation starts a clock whose ticks
 * advance currentFrame and queue ApplyFrame on the main thread, where the sprites are set. The
 * clock's callback uses this object directly, so the clock has to be stopped before the object
 * goes.
 */
#include "players/PlayerManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/Resources.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/ItemEffectDatabase.h"
#include "net/Client.h"
#include "net/ThreadManager.h"
#include "players/AnimationSystem.h"
#include "players/FrameClock.h"
#include "players/NicknameText.h"

namespace tessera {

namespace {

constexpr int kEffectTakeOff = 0, kEffectLanding = 4;

// Ground top: the collided ground object's y plus its y scale.
float GroundTop(engine::Collider2D* ground) {
    engine::Transform* t = ground->transform();
    return t->position().y + t->localScale().y;
}

}  // namespace

// Stops the clock here as well as in OnDestroy, so its callback can't outlive the object either
// way. The second call does nothing because the handle is already 0.
PlayerManager::~PlayerManager() {
    StopFrameClock();
}

void PlayerManager::Awake() {
    // Compares the id once, so the id has to be set before Awake runs.
    isMine = id == Client::myId.load();
    const engine::Vector3 p = transform()->position();
    // Starting with the target at the player's own position keeps Update from pulling it elsewhere
    // before a first position packet arrives.
    destination = {p.x, p.y};
    position = destination;
    lastPosition = destination;
}

void PlayerManager::OnDestroy() {
    StopFrameClock();
    // The label and the effects are destroyed explicitly through their references; a reference
    // whose object is already gone yields null and is skipped.
    if (engine::GameObject* label = nicknameObject.Get()) engine::Destroy(label);
    for (auto& [itemID, effect] : activeEffects) {
        if (engine::GameObject* go = effect.Get()) engine::Destroy(go);
    }
    activeEffects.clear();
}

engine::SpriteRenderer* PlayerManager::bodyRenderer() const {
    AnimationSystem* body = animationSystem.Get();
    // Prefers the renderer held by the body's AnimationSystem and falls back to one on the player
    // object itself, so callers still have to handle null.
    if (body != nullptr && body->spriteRenderer) return body->spriteRenderer.Get();
    return GetComponent<engine::SpriteRenderer>();
}

engine::GameObject* PlayerManager::Layer(int layer) const {
    engine::Transform* t = transform();
    // Relies on the child order of the player object: child 1 is the nickname's anchor and child 2
    // holds the costume layers. With fewer than three children there are no layers, and callers
    // get null.
    if (t->childCount() < 3 || layer < 0) return nullptr;
    engine::Transform* container = t->GetChild(2);
    if (layer >= container->childCount()) return nullptr;
    return container->GetChild(layer)->gameObject();
}

AnimationSystem* PlayerManager::LayerAnimation(int layer) const {
    engine::GameObject* go = Layer(layer);
    return go ? go->GetComponent<AnimationSystem>() : nullptr;
}

void PlayerManager::SetSortingOrder(int bodyOrder) {
    if (engine::SpriteRenderer* body = bodyRenderer()) body->sortingOrder = bodyOrder;
    for (int layer = 0; layer < kCostumeLayers; ++layer) {
        engine::GameObject* go = Layer(layer);
        if (go == nullptr) continue;
        // Costume layers keep a fixed distance from the body's order, so moving the body's order
        // moves the whole figure without reshuffling it.
        if (auto* sr = go->GetComponent<engine::SpriteRenderer>())
            sr->sortingOrder = bodyOrder + kLayerOrderOffsets[static_cast<size_t>(layer)];
    }
}

int PlayerManager::sortingOrder() const {
    engine::SpriteRenderer* body = bodyRenderer();
    return body ? body->sortingOrder : 0;
}

void PlayerManager::CheckIsGrounded() {
    const engine::Vector3 p = transform()->position();
    const engine::Vector3 s = transform()->localScale();
    // Two short rays go down from the bottom edge, a fifth of the width to either side, so a
    // player half over a ledge still counts as grounded. At (10, 5) with scale (-1, 1) they start
    // at x 10.2 and 9.8, y 4.5; fabs keeps right and left apart from facing.
    const float dx = std::fabs(s.x) / 5.0f;
    const float footY = p.y - s.y * 0.5f;
    const engine::Object* self = gameObject();
    const engine::RaycastHit2D right =
        engine::Physics2D::Raycast({p.x + dx, footY}, {0.0f, -1.0f}, checkIsGroundedLength, self);
    const engine::RaycastHit2D left =
        engine::Physics2D::Raycast({p.x - dx, footY}, {0.0f, -1.0f}, checkIsGroundedLength, self);
    isGrounded = right || left;
    // When neither ray hits, collided keeps the last ground, because the take-off effect needs its
    // height just after the player has left it. If both hit, the left one wins.
    if (left) {
        collided = left.collider;
    } else if (right) {
        collided = right.collider;
    }
}

void PlayerManager::Update() {
    CheckIsGrounded();
    engine::Transform* t = transform();
    if (!isArrived) {
        // The clamp limits a long frame to landing exactly on the target instead of overshooting.
        // With a step of 0.25, x goes from 0 towards 8 as 2, then 3.5, ever more slowly.
        const float step = std::clamp(positionSmoothness * engine::Time::deltaTime, 0.0f, 1.0f);
        const engine::Vector3 current = t->position();
        position = {current.x + (destination.x - current.x) * step,
                    current.y + (destination.y - current.y) * step};
        t->SetPosition({position.x, position.y, 0.0f});
        const float dx = position.x - destination.x, dy = position.y - destination.y;
        // Compares squared distance, so the limit is about 0.00001 units. Easing alone would
        // approach without end; once arrived, this method stops writing the position until a new
        // target comes.
        if (dx * dx + dy * dy < 9.9999994e-11f) isArrived = true;
    }
    PlaceNickname();
    TakeOffAndLanding();
    // Saved only after TakeOffAndLanding has compared the old values with the new ones; moved any
    // earlier, no change would ever be seen.
    lastIsGrounded = isGrounded;
    const engine::Vector3 now = t->position();
    lastPosition = {now.x, now.y};
    HandleItemEffects();
}

void PlayerManager::PlaceNickname() {
    engine::GameObject* label = nicknameObject.Get();
    if (label == nullptr) return;
    engine::Transform* t = transform();
    if (t->childCount() > 1) label->transform()->SetPosition(t->GetChild(1)->position());
    // The text is rebuilt each frame because it depends on the time as well as on the name and
    // level.
    if (auto* text = label->GetComponentInChildren<engine::Text>(true))
        text->SetText(NicknameText(username, accountLevel, engine::Time::time));
}

void PlayerManager::TakeOffAndLanding() {
    GameManager* gm = GameManager::instance;
    engine::Collider2D* ground = collided.Get();
    if (gm == nullptr || ground == nullptr) return;
    const engine::Vector3 p = transform()->position();
    // Rising is required, so stepping off a ledge and falling shows no take-off effect. Landing
    // only needs the change from not grounded to grounded.
    if (lastIsGrounded && !isGrounded && p.y > lastPosition.y) {
        gm->CreateEffect(kEffectTakeOff, {p.x, GroundTop(ground)});
    } else if (!lastIsGrounded && isGrounded) {
        gm->CreateEffect(kEffectLanding, {p.x, GroundTop(ground)});
    }
}

void PlayerManager::StopFrameClock() {
    // A handle of 0 means no clock is running, which makes repeated calls harmless.
    if (currentThread == 0) return;
    FrameClock::Shared().Stop(currentThread);
    currentThread = 0;
}

void PlayerManager::ChangeAnimation(int _animationID) {
    AnimationSystem* body = animationSystem.Get();
    // An id the body has no animation for changes nothing.
    if (body != nullptr && (_animationID < 0 || _animationID >= static_cast<int>(body->animations.size())))
        return;
    currentAnimation = _animationID;
    if (body != nullptr) body->currentID = _animationID;
    // The old clock stops before the frame is reset; otherwise one of its ticks could move the new
    // animation off frame 0.
    StopFrameClock();
    currentFrame = 0;
    // A queued call may run after this player is gone, so it carries a Ref and does nothing when
    // that is empty. It also carries no frame number: ApplyFrame reads the current one when it
    // runs.
    const engine::Ref<PlayerManager> self = this;
    auto post = [self] {
        ThreadManager::ExecuteOnMainThread([self] {
            if (PlayerManager* player = self.Get()) player->ApplyFrame();
        });
    };
    // The first frame goes out now, then one every 200 ms. The frame count is
    // read here, on the main thread: the body's lists are scene data that
    // never change size, so the clock needs no other access. The tick runs
    // only while the clock is not stopped, and stopping happens before this
    // record goes, so `this` is alive whenever it runs.
    post();
    const int frames = body ? body->FrameCount(_animationID) : 0;
    currentThread = FrameClock::Shared().Start(kFrameSeconds, [this, frames, post] {
        int next = currentFrame.load() + 1;
        // Four frames run 0, 1, 2, 3, 0. With a count of 0 or 1 the index stays at 0.
        if (next >= frames) next = 0;
        currentFrame = next;
        post();
    });
}

void PlayerManager::ApplyFrame() {
    // Nothing is drawn for any player until the local player is in the table; later ticks try
    // again.
    if (!GameManager::players.contains(Client::myId.load())) return;
    engine::SpriteRenderer* body = bodyRenderer();
    AnimationSystem* bodyAnimation = animationSystem.Get();
    if (body == nullptr || bodyAnimation == nullptr) return;
    const int animation = currentAnimation.load();
    const int frame = currentFrame.load();
    body->SetSprite(bodyAnimation->Frame(animation, frame));
    // Layers get the same animation and frame numbers as the body, read once above, so clothes
    // stay in step even if a tick arrives meanwhile.
    for (int slot = 0; slot < kCostumeSlots; ++slot) {
        AnimationSystem* layer = LayerAnimation(LayerOfSlot(slot));
        if (layer == nullptr || !layer->spriteRenderer) continue;
        layer->spriteRenderer->SetSprite(layer->Frame(animation, frame));
    }
}

void PlayerManager::ApplyCostume(int itemID, int slot) {
    if (slot < 0 || slot >= kCostumeSlots) return;
    engine::GameObject* layerObject = Layer(LayerOfSlot(slot));
    if (layerObject == nullptr) return;
    GameManager* gm = GameManager::instance;
    if (auto* sr = layerObject->GetComponent<engine::SpriteRenderer>()) {
        // Stays null when the item is unknown to the GameManager, so the layer's previous picture
        // is replaced by none.
        std::shared_ptr<engine::Sprite> sprite;
        if (gm != nullptr && gm->HasItem(itemID)) sprite = gm->items[static_cast<size_t>(itemID)].texture;
        sr->SetSprite(sprite);
    }
    AnimationSystem* layer = layerObject->GetComponent<AnimationSystem>();
    if (layer == nullptr) return;
    const std::string prefix = "Images/Textures/Clothe Animations/" + std::to_string(itemID) + " ";
    for (size_t k = 0; k < layer->animations.size() && k < static_cast<size_t>(AnimationId::count); ++k) {
        auto& sprites = layer->animations[k].sprites;
        // Overwrites the sprites in place and keeps the list sizes, which ChangeAnimation's frame
        // count relies on. File names count frames from 1: item 12, animation 1, frame index 0
        // loads "Images/Textures/Clothe Animations/12 1 1".
        for (size_t n = 0; n < sprites.size(); ++n)
            sprites[n] =
                engine::Resources::LoadSprite(prefix + std::to_string(k) + " " + std::to_string(n + 1));
    }
}

// Matches the live effect objects to the worn items in two passes: the first creates or
// repositions what is worn, the second destroys the rest. Without a database nothing counts as
// worn, so all effects go.
void PlayerManager::HandleItemEffects() {
    const ItemEffectDatabase* db = ItemEffectDatabase::instance;
    // At most one entry per slot; kept on the stack since this runs every frame.
    std::array<int, kCostumeSlots> worn{};
    size_t wornCount = 0;
    if (db != nullptr) {
        for (int itemID : clothes) {
            if (itemID <= 0) continue;
            const ItemEffect* effect = db->GetEffect(itemID);
            if (effect == nullptr || !effect->effectTemplate) continue;
            // Recorded before the effect exists, so a failed creation is simply retried next
            // frame. An item worn in two slots is listed twice but shares one effect, since the
            // map is keyed by item id.
            worn[wornCount++] = itemID;
            auto it = activeEffects.find(itemID);
            engine::GameObject* live = it != activeEffects.end() ? it->second.Get() : nullptr;
            if (live != nullptr) {
                live->transform()->SetLocalPosition(effect->offset);
                continue;
            }
            engine::GameObject* created = effect->effectTemplate(transform());
            if (created == nullptr) continue;
            created->transform()->SetLocalPosition(effect->offset);
            if (auto* particles = created->GetComponent<engine::ParticleSystem>()) {
                // World space leaves particles already emitted where they are, so they trail
                // behind a moving player instead of moving along.
                particles->simulationSpace = engine::ParticleSystem::SimulationSpace::World;
                particles->gravityModifier = 0.2f;
                particles->trailsEnabled = true;
                particles->Clear();
                particles->Play();
            }
            activeEffects[itemID] = created;
        }
    }
    for (auto it = activeEffects.begin(); it != activeEffects.end();) {
        if (std::find(worn.begin(), worn.begin() + static_cast<std::ptrdiff_t>(wornCount), it->first) !=
            worn.begin() + static_cast<std::ptrdiff_t>(wornCount)) {
            ++it;
            continue;
        }
        if (engine::GameObject* go = it->second.Get()) engine::Destroy(go);
        // erase returns the next entry, so the loop only advances by itself when it keeps one.
        it = activeEffects.erase(it);
    }
}

}  // namespace tessera
