/*
 * Builds the loading screen, hidden, with a logo, a tip line, a progress bar and a status line,
 * and stores in UIController the parts that change while loading.
 */
#include "scene/Screens.h"
#include "scene/UiKit.h"

namespace tessera::scene {

void BuildLoadingScreen(UIController& ui, engine::Transform* root) {
    engine::RectTransform* screen = FitScreen("Loading Screen", root, {1360, 560});
    auto* backdrop = screen->gameObject()->AddComponent<engine::Image>();
    backdrop->sprite = GradientSprite(engine::Color::FromBytes(0x10, 0x16, 0x2B), Style::kBackdropTop);
    MakeLogo("Loading Logo", screen->transform(), {0, 200}, 120);

    engine::RectTransform* tip = Place("Tip", screen->transform(), {0, 20}, {1300, 110});
    ui.loadingTip = AddLabel(tip->gameObject(), "", Style::kBodySize, Style::kText);

    engine::RectTransform* bar = Place("Loading Bar", screen->transform(), {0, -90}, {900, 40});
    AddPanel(bar->gameObject(), Style::kPanelInner);
    engine::RectTransform* fill = Fill("Fill", bar->transform(), 6);
    auto* fillImage = fill->gameObject()->AddComponent<engine::Image>();
    // A filled image draws only the given fraction of its width, so progress is set through
    // fillAmount from 0 to 1 without resizing. The bar is 900 wide with an inset of 6, so 0.5
    // shows 444 of 888 units.
    fillImage->type = engine::Image::Type::Filled;
    fillImage->fillMethod = engine::Image::FillMethod::Horizontal;
    fillImage->fillAmount = 0.0f;
    fillImage->color = Style::kAccent;
    ui.loadingBar = fillImage;

    engine::RectTransform* status = Place("Status", screen->transform(), {0, -160}, {1200, 60});
    ui.loadingStatus = AddLabel(status->gameObject(), "", Style::kSmallSize + 2, Style::kMuted);
    // Candidates for the tip label, which itself starts empty.
    ui.tips = {"Punch a block until it breaks to collect it.",
               "Pick a block in your inventory, then tap an empty tile to place it.",
               "Press Return to chat with everyone in the world.",
               "Claim a world to keep it yours.",
               "Open another player's menu to trade with them.",
               "Plant a seed and come back when it has grown."};
    // This reference is how the controller reaches the screen, which is left inactive here.
    ui.loadingScreen = screen->gameObject();
    screen->gameObject()->SetActive(false);
}

}  // namespace tessera::scene
