#include "app/AppOptions.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/ui/UiTree.h"
#include "net/NetSim.h"
#include "net/NetStats.h"
#include "net/Recording.h"
#include "scene/GameScene.h"

int main(int argc, char** argv) {
    tessera::AppOptions options;
    if (auto code = tessera::ParseAppOptions(argc, argv, options)) return *code;

    if (!options.logFile.empty() && !engine::Log::SetFile(options.logFile)) {
        engine::Log::Errorf("Could not open log file {}", options.logFile);
    }
    if (!options.configDir.empty()) engine::Prefs::SetDirectory(options.configDir);

    if (options.app.assetsRoot.empty()) options.app.assetsRoot = TESSERA_DEFAULT_ASSETS_DIR;

    engine::Engine engine;
    engine::App runner(options.app);
    if (!runner.Open(engine)) return 1;

    // F4 shows the outlines of the physics colliders (F3 is the frame-time overlay); F6 writes the
    // interface tree (to the --ui-tree file, else ui-tree.json in the working folder).
    engine::PhysicsDebugDraw::Install(engine);
    const std::string uiTreeFile = options.uiTreeFile.empty() ? "ui-tree.json" : options.uiTreeFile;
    engine.AddHook(engine::Phase::Update, "app.debug-keys", [uiTreeFile] {
        if (engine::Input::GetKeyDown(engine::KeyCode::F4)) engine::PhysicsDebugDraw::Toggle();
        if (engine::Input::GetKeyDown(engine::KeyCode::F6) && engine::UiTree::Write(uiTreeFile))
            engine::Log::Info("Interface tree written: " + uiTreeFile);
    });
    if (engine::InputScript* script = runner.script()) {
        script->locate = [](const std::string& label) { return engine::UiTree::Locate(label); };
        script->onUiTree = [](const std::string& path) { engine::UiTree::Write(path); };
    }

    // The main camera; the game's screens are built on top of it.
    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->backgroundColor = engine::Color::FromBytes(0x5B, 0xA8, 0xE6);

    engine::DebugOverlay::SetExtraLine(&tessera::NetStats::OverlayLine);
    if (options.netSim.Active()) {
        tessera::NetSim::Configure(options.netSim);
        engine::Log::Info("Network simulation: " + options.netSim.Describe());
    }

    // Both clocks start here, so a replay's messages fall on the frames they
    // reached in the recorded run.
    if (!options.recordFile.empty() && !tessera::Recorder::Start(options.recordFile)) return 1;
    if (!options.replayFile.empty()) {
        if (!tessera::Replay::Start(options.replayFile, options.replayFast)) return 1;
        options.scene.net.replay = true;
        engine.AddHook(engine::Phase::MainQueue, "net.replay", [] { tessera::Replay::Pump(); });
    }

    // The game: menus, login, the world and the connection to the server. Built
    // before any player exists, so the on-screen controls update first.
    tessera::BuildGameScene(options.scene);

    int code = runner.Run();
    tessera::Recorder::Stop();
    tessera::Replay::Stop();
    if (!options.uiTreeFile.empty() && !engine::UiTree::Write(options.uiTreeFile) && code == 0) code = 1;
    runner.Close();
    tessera::NetSim::Stop();
    engine::Prefs::Save();
    return code;
}
