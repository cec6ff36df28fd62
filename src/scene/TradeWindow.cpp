#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/GameManager.h"
#include "inventory/TradeManager.h"
#include "players/PlayerManager.h"
#include "scene/Screens.h"
#include "scene/UiKit.h"
#include "ui/EscapeClosable.h"
#include "ui/UIController.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

constexpr float kSlotSize = 120.0f;
constexpr float kRowStep = 132.0f;

// One offer slot: child 0 the frame with the icon as its child, child 1 the
// count in the slot's lower right corner, large enough to read at 1280x720.
engine::GameObject* MakeOfferSlot(const std::string& name, engine::Transform* parent, Vector2 pos) {
    engine::RectTransform* rt = Place(name, parent, pos, {kSlotSize, kSlotSize});
    engine::RectTransform* frameRect = Fill("Frame", rt->transform());
    engine::Image* frame = AddPanel(frameRect->gameObject(), Style::kPanel);
    frame->sprite = RoundedSprite();
    frame->type = engine::Image::Type::Sliced;
    engine::RectTransform* iconRect = Fill("Icon", frameRect->transform(), kSlotSize * 0.16f);
    auto* icon = iconRect->gameObject()->AddComponent<engine::Image>();
    icon->preserveAspect = true;
    icon->raycastTarget = false;
    engine::RectTransform* countRect =
        Place("Count", rt->transform(), {-kSlotSize / 2.0f, 26}, {kSlotSize - 12.0f, 44}, {1.0f, 0.0f});
    engine::Text* count = AddLabel(countRect->gameObject(), "", Style::kBodySize, Style::kAccent,
                                   engine::TextAnchor::LowerRight, true);
    count->raycastTarget = false;
    return rt->gameObject();
}

}  // namespace

void BuildTradeWindow(UIController& ui) {
    engine::GameObject* screen = ui.tradeScreen.Get();
    if (screen == nullptr) return;
    screen->AddComponent<EscapeClosable>();
    // An empty slot shows this in place of an icon: the slot's own inner colour.
    if (!ui.UIMask) ui.UIMask = RoundedSprite(Style::kPanel);
    engine::Transform* t = screen->transform();
    engine::RectTransform* title = Place("Title", t, {0, -36}, {1000, 56}, kTop);
    AddLabel(title->gameObject(), "Trade", Style::kTitleSize, Style::kAccent,
             engine::TextAnchor::MiddleCenter, true);

    // On an object of its own that stays active, so the manager wakes with
    // the scene and not only once the window is first shown.
    engine::GameObject* root = engine::GameObject::Create("Trade");
    root->SetActive(false);
    auto* manager = root->AddComponent<TradeManager>();
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -260.0f : 260.0f;
        engine::RectTransform* column = Place(side == 0 ? "You" : "Them", t, {x, -10}, {480, 480});
        AddPanel(column->gameObject(), Style::kPanelInner);
        engine::RectTransform* heading = Place("Heading", column->transform(), {0, -36}, {460, 50}, kTop);
        engine::Text* label =
            AddLabel(heading->gameObject(), side == 0 ? "You" : TradeManager::PeerHeading(), Style::kBodySize,
                     Style::kText, engine::TextAnchor::MiddleCenter, true);
        if (side == 1) manager->peerTitle = label;
        for (int row = 0; row < TradeManager::kRows; ++row) {
            // Two by two, row 0 at the upper left.
            const Vector2 pos{(row % 2 == 0 ? -1.0f : 1.0f) * (kRowStep / 2.0f + 20.0f),
                              90.0f - static_cast<float>(row / 2) * (kRowStep + 20.0f)};
            engine::GameObject* slot = MakeOfferSlot("Slot " + std::to_string(row), column->transform(), pos);
            (side == 0 ? manager->selfTradeSlotObjects : manager->peerTradeSlotObjects)[row] = slot;
        }
    }
    UIController* controller = &ui;
    MakeButton("Accept", t, {-160, 60}, {260, 76}, "Accept", 0, Style::kBodySize, {0.5f, 0.0f})
        ->onClick.AddListener([controller] { controller->AcceptTrade(); });
    MakeButton("Cancel", t, {160, 60}, {260, 76}, "Cancel", 1, Style::kBodySize, {0.5f, 0.0f})
        ->onClick.AddListener([controller] { controller->CancelTrade(); });
    manager->nameOf = [](int clientID) -> std::string {
        auto it = GameManager::players.find(clientID);
        if (it == GameManager::players.end()) return "";
        const PlayerManager* player = it->second.Get();
        return player ? player->username : "";
    };
    root->SetActive(true);
}

}  // namespace tessera::scene
