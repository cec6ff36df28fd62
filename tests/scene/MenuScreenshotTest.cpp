/*
 * Builds the menu scene offline, renders it into an offscreen device at two window sizes and
 * checks the result in two ways: by geometry and by pixels. Layout boxes come from the interface
 * rectangles converted to image coordinates, and the same boxes then mark where colours are
 * counted in the saved shot. Two of the three tests first feed server packets straight to the
 * client handlers to get past the login form. Messages and presses have to come before the shot,
 * because taking it is what advances the frames that lay out and draw them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "WorldScreenshotFixture.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "scene/GameScene.h"
#include "support/PixelBoxes.h"
#include "support/TestScene.h"
#include "ui/Account.h"
#include "ui/CredentialStore.h"
#include "ui/UIHooks.h"

namespace tessera::test {
namespace {

// Takes the spread between the largest and smallest channel, so greys, black and white score 0 at
// any brightness. A pixel of (200, 120, 60) spreads 140 and counts.
bool Saturated(const uint8_t* p) {
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi - lo > 90;
}
bool White(const uint8_t* p) {
    return p[0] > 235 && p[1] > 235 && p[2] > 235;
}
// The upper limit on blue keeps white lettering out, which would pass the red and green tests.
bool Gold(const uint8_t* p) {
    return p[0] > 190 && p[1] > 130 && p[2] < 100;
}

// Reports itself unavailable and finds nothing, so a login remembered on the machine cannot fill
// the form; the login test relies on an empty user name.
class NoSecrets final : public CredentialStore::Backend {
public:
    bool Available() override { return false; }
    bool Store(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
};

class MenuScreenshot : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        // The fit and lettering checks need real glyphs. A skip here leaves out the test body, but
        // TearDown still runs, so TearDown must not use the device.
        if (!engine::Font::Default().Available()) GTEST_SKIP() << "no interface font installed";
        auto [w, h] = GetParam();
        width = w;
        height = h;
        engine::Resources::SetRoot(TESSERA_TEST_ASSETS_DIR);
        // Nothing remembered: the form shows its placeholders.
        // A folder of each test's own, as tests run side by side.
        std::string own = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash before the size, which would otherwise
        // split the folder name into two path levels.
        for (char& c : own)
            if (c == '/') c = '_';
        engine::Prefs::SetDirectory(std::filesystem::path(::testing::TempDir()) /
                                    ("menu_screenshot_prefs_" + own));
        // The directory is switched before the preferences are dropped and cleared, so the
        // clearing is aimed at this test's folder and not at one used earlier.
        engine::Prefs::Unload();
        engine::Prefs::DeleteAll();
        CredentialStore::SetBackend(std::make_unique<NoSecrets>());
        UIHooks::Install(nullptr);
        device = engine::RenderDevice::CreateOffscreen(w, h);
        // A fatal failure in SetUp keeps the test body from running, so Shot can dereference the
        // device without a check.
        ASSERT_NE(device, nullptr);
        engine::RenderSystem::SetOutput(device.get());
        engine::RenderSystem::Install(scene.engine());
        engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        SceneOptions options;
        // With no connection, the only server messages are the packets a test hands to
        // ClientHandle itself.
        options.connect = false;
        ui = BuildGameScene(options);
        canvas = ui->GetComponent<engine::Canvas>();
    }
    void TearDown() override {
        // The render system was given a raw pointer to a device this fixture owns, so it is
        // detached here, before the members are destroyed.
        engine::RenderSystem::SetOutput(nullptr);
        CredentialStore::SetBackend(nullptr);
    }

    Pixels Shot(const std::string& name) {
        scene.Step(90);
        return SaveShot(*device, name, width, height);
    }

    // Corners 0 and 2 are opposite ones, the low and the high. Canvas y grows upwards while image
    // rows grow downwards, so the two swap roles: in a 720 high window, y from 600 to 700 becomes
    // rows 20 to 120.
    Box BoxOf(const engine::GameObject* go) const {
        engine::Vector2 c[4];
        engine::RectTransform::Of(go)->GetWorldCorners(c);
        const engine::Vector2 lo = canvas->CanvasToScreenPoint(c[0]), hi = canvas->CanvasToScreenPoint(c[2]);
        return {static_cast<int>(lo.x), static_cast<int>(height - hi.y), static_cast<int>(hi.x),
                static_cast<int>(height - lo.y)};
    }
    Box BoxOf(const engine::Component* c) const { return BoxOf(c->gameObject()); }
    Box Screen() const { return {0, 0, width, height}; }

    // The label's drawn lines fit in the box it is drawn in.
    static void ExpectFits(const engine::Text* text, const Box& box) {
        // The extra pixel makes up for the box edges being cut to whole numbers: 10.2 to 130.8 is
        // 120.6 wide but becomes 10 to 130, only 120.
        EXPECT_LE(text->lastLayout().width, box.x1 - box.x0 + 1) << text->text();
        EXPECT_EQ(text->lastLayout().lines.size(), 1u) << text->text();
    }

    TestScene scene;
    // Members are destroyed in reverse order, so the device goes before the scene.
    std::unique_ptr<engine::RenderDevice> device;
    UIController* ui = nullptr;
    engine::Canvas* canvas = nullptr;
    int width = 0, height = 0;
};

TEST_P(MenuScreenshot, LoginScreenShowsLogoFormAndSwitchWithoutOverlaps) {
    Pixels shot = Shot("login");
    const Box logo = BoxOf(ui->logos[0].Get());
    // The form has no lookup of its own here; it is reached as the parent of the user name field.
    const Box form = BoxOf(ui->loginUserNameInputField->transform()->parent()->gameObject());
    const Box user = BoxOf(ui->loginUserNameInputField.Get());
    const Box password = BoxOf(ui->loginPasswordInputField.Get());
    const Box button = BoxOf(engine::GameObject::Find("Login Button"));
    const Box switcher = BoxOf(ui->rlButton.Get());
    for (const Box& b : {logo, form, switcher})
        EXPECT_TRUE(Inside(b, Screen()));
    for (const Box& b : {user, password, button})
        EXPECT_TRUE(Inside(b, form));
    EXPECT_FALSE(Overlap(logo, form));
    EXPECT_FALSE(Overlap(form, switcher));
    EXPECT_FALSE(Overlap(user, password));
    EXPECT_FALSE(Overlap(password, button));
    // A colourful title over the plain backdrop, light fields, a green button.
    EXPECT_GT(Count(shot, logo, Saturated), logo.Area() / 8);
    EXPECT_GT(Count(shot, user, [](const uint8_t* p) { return p[0] > 215 && p[2] > 225; }), user.Area() / 2);
    // Green has to lead both other channels, so neither the white label nor a grey counts: (60,
    // 180, 90) passes with leads of 120 and 90.
    EXPECT_GT(Count(shot, button, [](const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 20; }),
              button.Area() / 2);
    // Lettering limits grow with the window width: 15 pixels at 1280 become 22 at 1920, after
    // integer division.
    EXPECT_GT(Count(shot, button, White), 15 * width / 1280);
    EXPECT_GT(Count(shot, switcher, White), 30 * width / 1280);
    // With no text in the field, the mid-grey pixels counted next are put down to the placeholder.
    EXPECT_TRUE(ui->loginUserNameInputField->text().empty());
    EXPECT_GT(Count(shot, user, [](const uint8_t* p) { return p[0] < 160 && p[0] > 100; }),
              20 * width / 1280);
    // Checks the whole parent chain, so the register field counts as hidden when just its form is
    // switched off.
    EXPECT_FALSE(ui->registerUserNameInputField->gameObject()->activeInHierarchy());
}

TEST_P(MenuScreenshot, WorldMenuListsWorldsBesideTheAccountPanel) {
    Packet reply =
        SceneDriver::LoginReply("BUILDER", "pw", "I build castles.", 12, 3, 250, "ALICE", "CASTLE");
    ClientHandle::AuthUser(reply);
    // Entries are name and number pairs parted by bars; the five of them are the five buttons
    // expected below.
    Packet worlds = SceneDriver::ActiveWorlds("START", "START:12|CASTLE:5|PARKOUR:3|MARKETPLACE:2|ISLAND:1");
    ClientHandle::GetActiveWorlds(worlds);
    Pixels shot = Shot("worlds");

    const Box list = BoxOf(engine::GameObject::Find("Worlds"));
    const Box account = BoxOf(engine::GameObject::Find("Account"));
    const Box tabs = BoxOf(ui->menuTabs.Get());
    const Box beta = BoxOf(ui->beta4Dialog.Get());
    for (const Box& b : {list, account, tabs, beta})
        EXPECT_TRUE(Inside(b, Screen()));
    EXPECT_FALSE(Overlap(list, account));
    EXPECT_FALSE(Overlap(tabs, list));
    EXPECT_FALSE(Overlap(beta, list));
    EXPECT_FALSE(Overlap(beta, account));

    int shown = 0;
    for (const auto& b : ui->activeWorlds) {
        // The button list may hold inactive entries, which have no place in the layout and are not
        // counted.
        if (!b->activeSelf()) continue;
        ++shown;
        const Box box = BoxOf(b.Get());
        EXPECT_TRUE(Inside(box, list));
        const engine::Text* label = b->GetComponentInChildren<engine::Text>();
        ExpectFits(label, BoxOf(label));
        EXPECT_GT(Count(shot, box, White), 20 * width / 1280) << label->text();
    }
    EXPECT_EQ(shown, 5);
    for (const engine::Text* label : {ui->account.userNameLabel.Get(), ui->account.roleLabel.Get(),
                                      ui->account.levelLabel.Get(), ui->account.coinLabel.Get()}) {
        EXPECT_TRUE(Inside(BoxOf(label), account));
        ExpectFits(label, BoxOf(label));
    }
    for (const auto& tab : ui->menuButtons)
        EXPECT_TRUE(Inside(BoxOf(tab.Get()), tabs));
    // The balance is drawn in the bar (with the coin when the pack has it).
    EXPECT_GT(Count(shot, BoxOf(ui->orbelsCount.Get()), Gold), 20 * width / 1280);
}

TEST_P(MenuScreenshot, SettingsPageLaysOutItsRowsWithoutOverlapsAtEveryScale) {
    Packet reply = SceneDriver::LoginReply("BUILDER", "pw", "hi", 12, 3, 250, "ALICE", "CASTLE");
    ClientHandle::AuthUser(reply);
    // Gives the menu frames to appear after the login before its tab is pressed.
    scene.Step(30);
    SceneDriver::Press(ui->menuButtons[3].Get());
    Pixels shot = Shot("settings");
    const Box tabs = BoxOf(ui->menuTabs.Get());
    const Box strip = BoxOf(engine::GameObject::Find("Interface Scale Strip"));
    const Box general = BoxOf(engine::GameObject::Find("Settings Panel"));
    const Box controls = BoxOf(engine::GameObject::Find("Controls Panel"));
    for (const Box& b : {tabs, strip, general, controls})
        EXPECT_TRUE(Inside(b, Screen()));
    EXPECT_FALSE(Overlap(tabs, strip));
    EXPECT_FALSE(Overlap(strip, general));
    EXPECT_FALSE(Overlap(strip, controls));
    EXPECT_FALSE(Overlap(general, controls));
    // Starts with the slider, so each button is compared with it and with the buttons before it.
    std::vector<Box> display{BoxOf(ui->musicVolumeSlider.Get())};
    for (const char* name : {"Fullscreen", "VSync", "Window Size", "Frame Rate"}) {
        engine::GameObject* button = engine::GameObject::Find(name);
        ASSERT_NE(button, nullptr) << name;
        const Box box = BoxOf(button);
        for (const Box& other : display)
            EXPECT_FALSE(Overlap(box, other)) << name;
        const engine::Text* label = button->GetComponentInChildren<engine::Text>();
        ExpectFits(label, BoxOf(label));
        // Added only after the comparisons, or the box would be found overlapping itself.
        display.push_back(box);
    }
    for (const Box& b : display)
        EXPECT_TRUE(Inside(b, general));

    const char* actions[] = {"Move Left", "Move Right", "Jump", "Chat", "Inventory", "Menu"};
    std::vector<Box> keys;
    for (const char* action : actions) {
        // The suffix is a std::string so that adding it to the action's char pointer joins text,
        // giving names such as "Move Left Key 2".
        for (const std::string suffix : {" Key", " Key 2"}) {
            engine::GameObject* button = engine::GameObject::Find(action + suffix);
            ASSERT_NE(button, nullptr) << action << suffix;
            const Box box = BoxOf(button);
            EXPECT_TRUE(Inside(box, controls)) << action << suffix;
            for (const Box& other : keys)
                EXPECT_FALSE(Overlap(box, other)) << action << suffix;
            const engine::Text* label = button->GetComponentInChildren<engine::Text>();
            ExpectFits(label, BoxOf(label));
            // Six actions with two keys each give twelve boxes. Index 1, used for the lettering
            // count below, is "Move Left Key 2".
            keys.push_back(box);
        }
    }
    // Key names in white on the blue buttons.
    EXPECT_GT(Count(shot, keys[1], White), 20 * width / 1280);
    EXPECT_TRUE(Inside(BoxOf(engine::GameObject::Find("Reset Keys")), controls));

    // At the largest scale the scale control itself stays on screen, so a
    // player can always turn it back.
    engine::Canvas::SetInterfaceScale(engine::Canvas::kMaxInterfaceScale);
    scene.Step(2);
    const Box bigStrip = BoxOf(engine::GameObject::Find("Interface Scale Strip"));
    // The scale is static and outlives this scene, so it is put back before the checks; a later
    // test in the same process would otherwise start enlarged.
    engine::Canvas::SetInterfaceScale(1.0f);
    EXPECT_TRUE(Inside(bigStrip, Screen()));
    // The limit is one and a half times the normal width, which leaves room for rounding: a strip
    // 300 wide must come out above 450.
    EXPECT_GT(bigStrip.x1 - bigStrip.x0, (strip.x1 - strip.x0) * 3 / 2) << "drawn twice as large";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, MenuScreenshot,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             // The size becomes the end of the test name, such as 1280x720, and so
                             // also part of the preferences folder made in SetUp.
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace tessera::test
