// Shows the menu scene in a window, or headless with --headless, at one of its
// screens: --screen login|register|worlds|dialog|loading|game|notify|account|shop|settings; also takes
// --window WxH, --frames N, --screenshot PNG, --input-script FILE and --assets DIR.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SceneFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/platform/App.h"
#include "engine/platform/Resources.h"
#include "engine/ui/SpriteSet.h"
#include "scene/GameScene.h"
#include "ui/Account.h"
#include "ui/UIController.h"

// Command line options are read first, then the engine, window and scene are set up, and last the
// chosen screen is reached by calling the controller and feeding made-up server replies to
// ClientHandle. Arguments that match no option are skipped without a message.
int main(int argc, char** argv) {
    engine::AppOptions options;
    options.title = "Tessera menu preview";
    options.frames = 90;
    std::string screen = "login";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it: for "--frames
        // 30" i ends on "30" and the loop goes on after it. An option at the very end yields an
        // empty string instead of reading past argv.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--frames") {
            // atoi gives 0 for a missing or non-numeric value, which then replaces the default of
            // 90.
            options.frames = std::atoi(next().c_str());
        } else if (a == "--screenshot") {
            options.screenshotPath = next();
        } else if (a == "--input-script") {
            options.inputScriptPath = next();
        } else if (a == "--window") {
            engine::App::ParseWindowSize(next(), options.width, options.height);
        } else if (a == "--assets") {
            options.assetsRoot = next();
        } else if (a == "--screen") {
            screen = next();
        }
    }
    // The preview's logins are make-believe: keep them out of the user's settings.
    engine::Prefs::SetDirectory(std::filesystem::temp_directory_path() / "tessera-scene-preview");
    // Declared before app, so it is destroyed after it; app is opened on this engine.
    engine::Engine engine;
    engine::App app(options);
    if (!app.Open(engine)) return 1;
    tessera::SceneOptions sceneOptions;
    sceneOptions.connect = false;
    tessera::UIController* ui = tessera::BuildGameScene(sceneOptions);
    using tessera::test::SceneDriver;
    if (screen == "register") {
        ui->OnClickRLButton();
    } else if (screen != "login") {
        // Any screen name other than login and register comes through here, a misspelt one
        // included, and that one stays wherever the login and world list replies lead.
        tessera::Packet reply = SceneDriver::LoginReply("BUILDER", "secret", "I build castles.", 12, 3, 250,
                                                        "ALICE BOB", "CASTLE");
        tessera::ClientHandle::AuthUser(reply);
        tessera::Packet worlds =
            SceneDriver::ActiveWorlds("START", "START:12|CASTLE:5|PARKOUR:3|MARKET:2|ISLAND:1");
        tessera::ClientHandle::GetActiveWorlds(worlds);
        if (screen == "dialog") ui->account.friendsButton->Press();
        if (screen == "loading") {
            // GoToGame takes the world name from this field, so the text has to be set first.
            ui->worldNameInputField->SetText("START");
            ui->GoToGame();
        }
        if (screen == "game") {
            // The game screen is put together by switching objects directly; no world is entered.
            ui->MenuScreen->SetActive(false);
            ui->claimButton->SetActive(true);
            ui->inGameMenu->SetActive(true);
            ui->ShowNotification("Welcome to START!");
        }
        if (screen == "account") ui->OpenTab(1);
        if (screen == "shop") ui->OpenTab(2);
        if (screen == "settings") ui->OpenTab(3);
        if (screen == "notify")
            ui->CreateNotificationFunction("<color=red>Warning", "Password doesn't match", 30);
    }
    // The exit code is kept so that the app can be closed before main returns it.
    int code = app.Run();
    app.Close();
    return code;
}
