/*
 * Builds the client's scene in code and hands back its controller. World links, the game manager
 * and the world, pickup and player objects come first; then one Canvas object receives
 * UIController and passes through the screen builders, which hang their objects below it and
 * record parts of them in the controller. Their order matters: later builders take parents and
 * panels that earlier ones left behind. The canvas is switched on after the last builder, and the
 * network objects or a plain ThreadManager follow.
 */
#include "scene/GameScene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SpriteSet.h"
#include "game/GameManager.h"
#include "net/HandlerTable.h"
#include "net/NetworkObjects.h"
#include "net/ThreadManager.h"
#include "scene/MessageTable.h"
#include "scene/Screens.h"
#include "scene/WorldLink.h"
#include "ui/Account.h"
#include "ui/UIController.h"

namespace tessera {

UIController* BuildGameScene(const SceneOptions& options) {
    if (engine::Engine* engine = engine::Engine::Current()) engine::EventSystem::Install(*engine);
    // Rich-text icons (coin, level star, role badges) come from the resource pack.
    engine::SpriteSet::SetLoader(
        [](const std::string& name) { return engine::Resources::LoadSpriteSet(name); });
    scene::LinkWorld();
    // A manager that already exists is kept; otherwise adding the component has to set instance,
    // because the builders below dereference it.
    if (GameManager::instance == nullptr)
        engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    scene::BuildWorldObjects(*GameManager::instance);
    scene::BuildPickupObjects();
    scene::LinkPlayers();
    scene::BuildPlayerObjects(*GameManager::instance);

    // Built inactive so the controller wakes with every field filled in.
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    root->SetActive(false);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 10;
    auto* ui = root->AddComponent<UIController>();
    ui->touchControls = options.touchControls;

    engine::Transform* t = root->transform();
    // Has to run before the panel builders: it sets darkScreen, whose parent, the game screen,
    // they use as their own parent, and it reserves the item menus that BuildInventoryHud fills.
    scene::BuildInGameScreen(*ui, t);
    scene::BuildInventoryHud(*ui, ui->darkScreen->transform()->parent());
    scene::BuildCraftingPanel(ui->darkScreen->transform()->parent());
    scene::BuildVendingPanel(ui->darkScreen->transform()->parent());
    scene::BuildStorageBoxPanel(ui->darkScreen->transform()->parent());
    scene::BuildDonationBoxPanel(ui->darkScreen->transform()->parent());
    scene::BuildDisplayBlockPanel(ui->darkScreen->transform()->parent());
    scene::BuildBlockCollectorPanel(ui->darkScreen->transform()->parent());
    scene::BuildSmokehousePanel(ui->darkScreen->transform()->parent());
    scene::BuildQuestPanel(ui->darkScreen->transform()->parent());
    scene::BuildNPCTradePanel(ui->darkScreen->transform()->parent());
    scene::BuildSeedStationPanel(ui->darkScreen->transform()->parent());
    scene::BuildEventWorldPanel(ui->darkScreen->transform()->parent());
    scene::BuildPlayerMenu(*ui);
    scene::BuildTradeWindow(*ui);
    scene::BuildFishingObjects(ui->darkScreen->transform()->parent());
    scene::BuildSignEditor(*ui);
    scene::BuildOnScreenControls(*ui, t);
    // The login screen, world menu and tabs are built under the transform returned here, so the
    // menu screen comes before them.
    engine::Transform* menu = scene::BuildMenuScreen(*ui, t);
    scene::BuildLoginScreen(*ui, menu);
    scene::BuildWorldMenu(*ui, menu);
    scene::BuildMenuTabs(*ui, menu);
    scene::BuildLoadingScreen(*ui, t);
    scene::BuildDialogTemplates(*ui, t);
    scene::BuildNotificationTemplate(*ui, t);
    scene::BuildAudio(*ui);
    root->SetActive(true);

    if (options.connect) {
        AddNetworkObjects(options.net, options.handlers ? options.handlers : scene::GameMessageTable());
    } else {
        // Deferred work (the world list) still runs through the main-thread queue.
        engine::GameObject::Create("ThreadManager")->AddComponent<ThreadManager>();
    }
    return ui;
}

}  // namespace tessera
