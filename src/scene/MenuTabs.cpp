/*
 * Builds the tab bar of the menu and the pages behind its tabs. The controller's menuButtons and
 * scenes are parallel lists: entry i of one belongs to entry i of the other, so both must be
 * filled in the order of the tab labels. TabHighlight reads the two lists to colour the tabs from
 * the pages' active state. The world menu is not built here, so ui.worldMenu has to be set before
 * BuildMenuTabs runs.
 */
#include <string>

#include "scene/Screens.h"
#include "scene/UiKit.h"

namespace tessera::scene {

using engine::Vector2;

namespace {

// Shows which page is open: the tab of the shown page gets the gold look.
class TabHighlight final : public engine::Component {
public:
    engine::Ref<UIController> ui;

    // The look is worked out again on each call from the pages themselves, so code that opens or
    // closes a page need not tell the tabs. The loop ends with the shorter list, which keeps it in
    // range if the lists differ in length.
    void LateUpdate() override {
        UIController* c = ui.Get();
        if (c == nullptr) return;
        for (size_t i = 0; i < c->menuButtons.size() && i < c->scenes.size(); ++i) {
            engine::GameObject* tab = c->menuButtons[i].Get();
            engine::GameObject* page = c->scenes[i].Get();
            // Skipping a missing tab or page, instead of stopping, keeps the later pairs up to
            // date.
            if (tab == nullptr || page == nullptr) continue;
            if (auto* image = tab->GetComponent<engine::Image>()) {
                // Look 2 is the style the tabs are made with in BuildMenuTabs; change both
                // together, or the tabs lose their first look at the first update.
                image->sprite = page->activeSelf() ? SelectedLook() : ButtonLook(2);
            }
        }
    }

private:
    static std::shared_ptr<engine::Sprite> SelectedLook() {
        // Made once on first use and then shared, as LateUpdate would otherwise create a new
        // sprite for the open tab each time.
        static std::shared_ptr<engine::Sprite> look =
            RoundedSprite(engine::Color::FromBytes(0xE0, 0xA8, 0x2E));
        return look;
    }
};

// Pages start hidden, so that none covers the menu until it is opened.
engine::RectTransform* Page(const char* name, engine::Transform* menu) {
    engine::RectTransform* page = Fill(name, menu);
    page->gameObject()->SetActive(false);
    return page;
}

// What a page shows, laid out across the reference screen: it shrinks as a whole when the interface
// scale cannot hold that, inside the page, which pops in and out by its own scale.
engine::Transform* Content(engine::RectTransform* page) {
    return FitScreen("Content", page->transform(), {1920, 1080})->transform();
}

// The height y is measured from the parent's top edge to the middle of the 40-unit line: -130 puts
// the line between 110 and 150 below the top.
engine::Text* Caption(engine::Transform* parent, float y, float width, const std::string& text) {
    engine::RectTransform* rt = Place("Caption", parent, {0, y}, {width, 40}, kTop);
    return AddLabel(rt->gameObject(), text, Style::kSmallSize, Style::kMuted, engine::TextAnchor::MiddleLeft,
                    true);
}

void BuildAccountPage(UIController& ui, engine::Transform* page) {
    UIController* controller = &ui;
    // The two panels mirror each other: 620 wide and centred at -340 and 340, they leave a gap of
    // 60 between them.
    engine::RectTransform* pw =
        TitledPanel("Change Password", page, {-340, -50}, {620, 520}, "Change Password");
    Caption(pw->transform(), -130, 520, "CURRENT PASSWORD");
    ui.changePasswordPassword =
        MakeField("Password", pw->transform(), {0, -186}, {520, 76}, "Password", true, kTop);
    Caption(pw->transform(), -256, 520, "NEW PASSWORD");
    ui.changePasswordNewPassword =
        MakeField("New Password", pw->transform(), {0, -312}, {520, 76}, "New password", true, kTop);
    // The argument tells the controller which form was sent: 0 for this one, 1 for the e-mail
    // form.
    MakeButton("Save", pw->transform(), {0, -420}, {520, 76}, "Change Password", 0, Style::kBodySize, kTop)
        ->onClick.AddListener([controller] { controller->ChangeAuthData(0); });

    engine::RectTransform* mail = TitledPanel("Change E-mail", page, {340, -50}, {620, 520}, "Change E-mail");
    Caption(mail->transform(), -130, 520, "PASSWORD");
    ui.changeEmailPassword =
        MakeField("Password", mail->transform(), {0, -186}, {520, 76}, "Password", true, kTop);
    Caption(mail->transform(), -256, 520, "NEW E-MAIL");
    ui.changeEmailNewEmail =
        MakeField("New E-mail", mail->transform(), {0, -312}, {520, 76}, "New e-mail address", false, kTop);
    MakeButton("Save", mail->transform(), {0, -420}, {520, 76}, "Change E-mail", 0, Style::kBodySize, kTop)
        ->onClick.AddListener([controller] { controller->ChangeAuthData(1); });
}

}  // namespace

void BuildMenuTabs(UIController& ui, engine::Transform* menu) {
    // The bar spans the reference width; it shrinks with its area when the scale cannot hold it.
    engine::Transform* area = FitScreen("Menu Tabs Area", menu, {1920, 1080})->transform();
    // The offset is half the height, which puts the bar's upper edge flush with the top of the
    // area.
    engine::RectTransform* bar = Place("Menu Tabs", area, {0, -56}, {1920, 112}, kTop);
    AddPanel(bar->gameObject(), engine::Color(Style::kPanel.r, Style::kPanel.g, Style::kPanel.b, 0.85f));
    ui.logos.push_back(MakeLogo("Logoo", bar->transform(), {-760, 0}, 64));
    const char* labels[] = {"Worlds", "Account", "Shop", "Settings", "News"};
    for (int i = 0; i < 5; ++i) {
        // Tabs stand 225 apart and are 210 wide, so 15 stays free between them. The last one is
        // centred at 470 and ends at 575, while the coin label starts at 592: a sixth tab would
        // not fit without moving something.
        engine::Button* tab = MakeButton(labels[i], bar->transform(), {-430.0f + 225.0f * i, 0}, {210, 68},
                                         labels[i], 2, Style::kBodySize);
        ui.menuButtons.push_back(tab->gameObject());
    }
    engine::RectTransform* coins = Place("Orbels", bar->transform(), {-48, 0}, {320, 60}, {1.0f, 0.5f});
    coins->SetPivot({1.0f, 0.5f});
    ui.orbelsCount = AddLabel(coins->gameObject(), "<sprite index=0> 0", 34, Style::kAccent,
                              engine::TextAnchor::MiddleRight, true);
    bar->gameObject()->AddComponent<TabHighlight>()->ui = &ui;
    ui.menuTabs = bar->gameObject();
    bar->gameObject()->SetActive(false);

    // The world menu goes first because "Worlds" is the first label; the pushes below follow the
    // remaining labels in order.
    ui.scenes.push_back(ui.worldMenu);
    engine::RectTransform* account = Page("Account Page", menu);
    BuildAccountPage(ui, Content(account));
    ui.scenes.push_back(account->gameObject());
    engine::RectTransform* shop = Page("Shop Page", menu);
    BuildShopPage(ui, Content(shop));
    ui.shop = shop->gameObject();
    ui.scenes.push_back(shop->gameObject());
    engine::RectTransform* settings = Page("Settings Page", menu);
    // Unlike the other pages, this one is handed over without a Content wrapper, so any fitting to
    // the screen is up to BuildSettingsPage.
    BuildSettingsPage(ui, settings->transform());
    ui.scenes.push_back(settings->gameObject());
    engine::RectTransform* news = Page("News Page", menu);
    BuildNewsPage(ui, Content(news));
    ui.scenes.push_back(news->gameObject());
}

}  // namespace tessera::scene
