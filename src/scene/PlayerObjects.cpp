/*
 * Supplies the objects that players are made of, and wires up the player menu and the sign editor.
 * BuildPlayerObjects adds missing player components, then installs a template factory and an
 * effect player; the effect player asks whichever factory is installed for the object it plays.
 * The body and effect frame tables come from JSON resources, read on first use and kept for the
 * rest of the run. The two menu builders work on panels already set on the UIController and do
 * nothing when theirs is null.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/platform/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "players/AnimationSystem.h"
#include "players/EffectSystem.h"
#include "players/GameInput.h"
#include "players/NameTagLayout.h"
#include "players/PetManager.h"
#include "players/PlayerHandlers.h"
#include "players/PlayerManager.h"
#include "players/PlayerTemplates.h"
#include "players/SignEditor.h"
#include "scene/ItemEffects.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "world/DropShadow.h"
#include "world/RainbowStripper.h"

namespace tessera::scene {

namespace {

// Frame lists of the body's five animations, from the resource pack's
// animation table; the layers' lists have the same sizes.
struct BodyFrames {
    // names[k][n] is the sprite path of frame n of animation k, both counted from 0. After loading
    // there are AnimationId::count lists and none of them is empty.
    std::vector<std::vector<std::string>> names;
};

// The static is filled by the first call and later calls return the same lists. The fallback is
// decided separately per animation, so a table that covers just some of them is completed with
// numbered default paths rather than rejected.
const BodyFrames& LoadBodyFrames() {
    static BodyFrames frames = [] {
        BodyFrames out;
        // Default frame counts in AnimationId order; the entries have to stay in step with kNames
        // in EmptyAnimations.
        static const int kFallback[AnimationId::count] = {4, 4, 2, 2, 4};
        out.names.resize(AnimationId::count);
        auto text = engine::Resources::LoadText("Data/PlayerAnimations");
        // With exceptions turned off, parse returns a discarded value for malformed JSON. That is
        // not an object, so the loop below handles it like a missing resource.
        nlohmann::json data = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        for (int k = 0; k < AnimationId::count; ++k) {
            const nlohmann::json* anim = nullptr;
            if (data.is_object() && data.contains("animations") && data["animations"].is_array() &&
                data["animations"].size() > static_cast<size_t>(k))
                anim = &data["animations"][static_cast<size_t>(k)];
            if (anim && anim->contains("bodyFrames") && (*anim)["bodyFrames"].is_array()) {
                // Entries that are not strings are dropped and later names move up, so a list of
                // A, 7, B gives two frames.
                for (const auto& name : (*anim)["bodyFrames"])
                    if (name.is_string())
                        out.names[static_cast<size_t>(k)].push_back(name.get<std::string>());
            }
            // Also reached when the list exists but holds no usable name. The animation number
            // counts from 0 and the frame number from 1: k = 2 gives "Images/Player/Body 2 1" and
            // "Images/Player/Body 2 2".
            if (out.names[static_cast<size_t>(k)].empty()) {
                for (int n = 0; n < kFallback[k]; ++n)
                    out.names[static_cast<size_t>(k)].push_back("Images/Player/Body " + std::to_string(k) +
                                                                " " + std::to_string(n + 1));
            }
        }
        return out;
    }();
    return frames;
}

// Gives the named animations with as many sprite slots as the body has frames, the slots
// themselves left empty. Body and costume layers both start from this, so one animation and frame
// index is valid in all of them.
std::vector<Animation> EmptyAnimations(const BodyFrames& frames) {
    static const char* kNames[AnimationId::count] = {"idle", "walking", "rising", "falling", "breaking"};
    std::vector<Animation> out(AnimationId::count);
    for (int k = 0; k < AnimationId::count; ++k) {
        out[static_cast<size_t>(k)].name = kNames[k];
        out[static_cast<size_t>(k)].sprites.resize(frames.names[static_cast<size_t>(k)].size());
    }
    return out;
}

struct EffectFrames {
    std::vector<Animation> animations;
};

// Loaded once, like the body frames, but without defaults: a missing or malformed resource gives
// an empty list.
const EffectFrames& LoadEffectFrames() {
    static EffectFrames frames = [] {
        EffectFrames out;
        auto text = engine::Resources::LoadText("Data/Effects");
        nlohmann::json data = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!data.is_object() || !data.contains("effects") || !data["effects"].is_array()) return out;
        for (const auto& effect : data["effects"]) {
            Animation animation;
            animation.updateFrameMS = effect.value("updateFrameMS", 60);
            if (effect.contains("frames") && effect["frames"].is_array()) {
                for (const auto& name : effect["frames"])
                    if (name.is_string()) animation.sprites.push_back(engine::Resources::LoadSprite(name));
            }
            // Appended even when no frames were found, so a position in this list equals the
            // position in the resource. If the second effect has no frames, the third is still at
            // index 2.
            out.animations.push_back(std::move(animation));
        }
        return out;
    }();
    return frames;
}

// Assembles a fresh object on every call instead of cloning a stored one, so changes made to one
// player or effect do not reach the next; the frame tables are the shared part.
class SceneTemplates final : public PlayerTemplates {
public:
    // Builds the root with the body, then the feet, the nickname anchor and the costume layers as
    // children. The object is returned inactive, and the caller has to activate it once it is set
    // up.
    engine::GameObject* CreatePlayer() override {
        const BodyFrames& frames = LoadBodyFrames();
        engine::GameObject* root = engine::GameObject::Create("Player");
        // Switched off before any component is added, so none of them runs while its fields are
        // still unset.
        root->SetActive(false);
        root->tag = "Player";
        auto* body = root->AddComponent<engine::SpriteRenderer>();
        auto* bodyAnimation = root->AddComponent<AnimationSystem>();
        bodyAnimation->spriteRenderer = body;
        bodyAnimation->animations = EmptyAnimations(frames);
        // Fills the slots EmptyAnimations sized from the same table, which is why k and n need no
        // bounds check here.
        for (size_t k = 0; k < frames.names.size(); ++k)
            for (size_t n = 0; n < frames.names[k].size(); ++n)
                bodyAnimation->animations[k].sprites[n] = engine::Resources::LoadSprite(frames.names[k][n]);
        // Shows the first idle frame until the animation picks another one. It exists because the
        // loader leaves no list empty.
        body->SetSprite(bodyAnimation->Frame(0, 0));
        root->AddComponent<PlayerManager>();
        root->AddComponent<DropShadow>();
        engine::GameObject::Create("Feet", root->transform());
        engine::GameObject* anchor = engine::GameObject::Create("Nickname Anchor", root->transform());
        anchor->transform()->SetLocalPosition({0.0f, 0.95f, 0.0f});
        engine::GameObject* layers = engine::GameObject::Create("Costume Layers", root->transform());
        for (int layer = 0; layer < PlayerManager::kCostumeLayers; ++layer) {
            engine::GameObject* go =
                engine::GameObject::Create("Layer " + std::to_string(layer), layers->transform());
            go->tag = "Costume";
            auto* sr = go->AddComponent<engine::SpriteRenderer>();
            auto* animation = go->AddComponent<AnimationSystem>();
            animation->spriteRenderer = sr;
            // The layer's slots stay empty here; what is worn decides their sprites later. Sizing
            // them by the body's table keeps a layer's frame n alongside the body's frame n.
            animation->animations = EmptyAnimations(frames);
            go->AddComponent<DropShadow>();
        }
        return root;
    }

    // The text component sits on the returned object itself, unlike the sign bar, where it is on a
    // child. It starts blank for the caller to fill.
    engine::GameObject* CreateNickname(engine::Transform* parent) override {
        engine::RectTransform* rt = Place("Nickname", parent, {0, 0}, {600, 60});
        // 15 canvas units: a third of a tile, legible above the head at 720 lines.
        engine::Text* text = AddLabel(rt->gameObject(), "", 15, engine::Color::white(),
                                      engine::TextAnchor::MiddleCenter, true);
        text->outlineWidth = 0.18f;
        return rt->gameObject();
    }

    // Makes an idle effect; nothing plays until PlayEffect is called on it. The frame table is
    // const, so assigning it leaves the shared list intact for the next effect.
    engine::GameObject* CreateEffect(engine::Transform* parent) override {
        engine::GameObject* go = engine::GameObject::Create("Effect", parent);
        auto* sr = go->AddComponent<engine::SpriteRenderer>();
        sr->sortingOrder = 1100;
        auto* effect = go->AddComponent<EffectSystem>();
        effect->spriteRenderer = sr;
        effect->animations = LoadEffectFrames().animations;
        return go;
    }

    // The backdrop is on the bar and the text on a child named "Text", so code that sets the text
    // has to look below the returned object.
    engine::GameObject* CreateSignBar(engine::Transform* parent) override {
        engine::RectTransform* rt = Place("Sign Bar", parent, {0, 0}, {420, 90});
        AddPanel(rt->gameObject(), engine::Color(0.08f, 0.06f, 0.04f, 0.8f));
        engine::RectTransform* label = Fill("Text", rt->transform(), 8);
        AddLabel(label->gameObject(), "", 20, engine::Color::white());
        return rt->gameObject();
    }
};

// One effect object from the player templates in the effects container,
// played once.
class SceneEffects final : public EffectPlayer {
public:
    explicit SceneEffects(engine::GameObject* container) : container_(container) {}
    // Goes through PlayerTemplates::Current() rather than SceneTemplates, so a factory installed
    // later is used as well. If the container is gone, the effect is made without a parent instead
    // of being lost.
    void Play(int id, engine::Vector2 position) override {
        engine::GameObject* parent = container_.Get();
        engine::GameObject* go =
            PlayerTemplates::Current().CreateEffect(parent ? parent->transform() : nullptr);
        if (go == nullptr) return;
        go->transform()->SetPosition({position.x, position.y, 0.0f});
        if (auto* effect = go->GetComponent<EffectSystem>()) effect->PlayEffect(id);
    }

private:
    // Held as a Ref and looked up on each Play, since the container can be destroyed while this
    // player stays installed.
    engine::Ref<engine::GameObject> container_;
};

// A descendant of `root` by the names of each level down.
engine::GameObject* Descendant(engine::GameObject* root, std::initializer_list<const char*> path) {
    engine::Transform* t = root ? root->transform() : nullptr;
    // A missing level ends the walk with null, as does a null root; an empty path returns the root
    // itself.
    for (const char* name : path) {
        if (t == nullptr) return nullptr;
        t = t->Find(name);
    }
    return t ? t->gameObject() : nullptr;
}

}  // namespace

// The component and PetManager checks avoid duplicates if this runs again on the same game. The
// effects container, the templates and the effect player are made anew on each call.
void BuildPlayerObjects(GameManager& game) {
    if (game.GetComponent<PlayerHooks>() == nullptr) game.gameObject()->AddComponent<PlayerHooks>();
    if (game.GetComponent<GameInput>() == nullptr) game.gameObject()->AddComponent<GameInput>();
    if (game.GetComponent<NameTagLayout>() == nullptr) game.gameObject()->AddComponent<NameTagLayout>();
    if (PetManager::instance == nullptr) engine::GameObject::Create("PetManager")->AddComponent<PetManager>();
    // The local body slides along walls: with friction, holding a direction
    // key into a wall presses it there hard enough to hold it up mid-jump.
    // It still stops on the ground, since the on-screen buttons' move zeroes
    // the horizontal speed every frame that no key sets it.
    if (game.physicsMaterial2D == nullptr)
        game.physicsMaterial2D =
            std::make_shared<engine::PhysicsMaterial2D>(engine::PhysicsMaterial2D{0.0f, 0.0f});
    // Installed ahead of the effect player, whose Play needs a current template factory.
    PlayerTemplates::Install(std::make_unique<SceneTemplates>());
    engine::GameObject* effects = engine::GameObject::Create("Effects");
    game.effects = effects;
    EffectPlayer::Install(std::make_unique<SceneEffects>(effects));
    BuildItemEffects();
}

// Lays out the panel from the top down (rank, name, level, bio) and puts the buttons along its
// bottom edge. The texts start blank.
void BuildPlayerMenu(UIController& ui) {
    engine::GameObject* menu = ui.playerMenu.Get();
    if (menu == nullptr) return;
    engine::Transform* t = menu->transform();
    // A panel that already has an image keeps it; a backdrop is added only when there is none.
    if (menu->GetComponent<engine::Image>() == nullptr) AddPanel(menu);
    struct Line {
        const char* name;
        float y, size;
    };
    // Offsets run down from the panel's top edge. The 60 units between lines leave 4 free between
    // rows 56 high.
    for (const Line& line : {Line{"Rank", -50, 30}, Line{"Name", -110, 40}, Line{"Level", -170, 28}}) {
        engine::RectTransform* rt = Place(line.name, t, {0, line.y}, {600, 56}, kTop);
        engine::Text* label =
            AddLabel(rt->gameObject(), "", line.size, Style::kText, engine::TextAnchor::MiddleCenter, true);
        // Compared as a string_view because == on two const char pointers would compare addresses,
        // not text. Only the name line gets the component that works on the player name's text.
        if (std::string_view(line.name) == "Name")
            rt->gameObject()->AddComponent<StripRainbowDisplay>()->playerNameText = label;
    }
    engine::RectTransform* bio = Place("Bio", t, {0, -260}, {580, 110}, kTop);
    AddLabel(bio->gameObject(), "", Style::kSmallSize, Style::kText);
    // The 200 units between button centres leave gaps of 20 between buttons 180 wide. No click
    // listeners are attached here.
    MakeButton("Friend", t, {-200, 60}, {180, 70}, "Add Friend", 0, Style::kSmallSize, {0.5f, 0.0f});
    MakeButton("Trade", t, {0, 60}, {180, 70}, "Trade", 0, Style::kSmallSize, {0.5f, 0.0f});
    MakeButton("Close", t, {200, 60}, {180, 70}, "Close", 1, Style::kSmallSize, {0.5f, 0.0f});
}

// Points the editor at widgets that already exist in the item action menu, finding them by object
// name. Renaming one of those objects leaves the matching field null without any error here.
void BuildSignEditor(UIController& ui) {
    engine::GameObject* panel = ui.itemActionMenu.Get();
    if (panel == nullptr) return;
    // The editor lives on an object of its own rather than on the panel, so hiding the panel does
    // not switch the editor off.
    auto* editor = engine::GameObject::Create("Sign Editor", ui.transform())->AddComponent<SignEditor>();
    // Searches the found object and its children, because a button's text sits below the button.
    // That lets one path, Buttons then Confirm, give both the first label and, through the other
    // lambda, the first button.
    auto text = [panel](std::initializer_list<const char*> path) -> engine::Ref<engine::Text> {
        engine::GameObject* go = Descendant(panel, path);
        return go ? go->GetComponentInChildren<engine::Text>(true) : nullptr;
    };
    auto button = [panel](std::initializer_list<const char*> path) -> engine::Ref<engine::Button> {
        engine::GameObject* go = Descendant(panel, path);
        return go ? go->GetComponent<engine::Button>() : nullptr;
    };
    editor->menu.title = text({"Title"});
    editor->menu.message = text({"Amount Row", "Preview"});
    editor->menu.firstLabel = text({"Buttons", "Confirm"});
    engine::GameObject* input = Descendant(panel, {"Amount Row", "Amount"});
    editor->menu.input = input ? input->GetComponent<engine::InputField>() : nullptr;
    editor->menu.first = button({"Buttons", "Confirm"});
    editor->menu.second = button({"Buttons", "Cancel"});
}

}  // namespace tessera::scene
