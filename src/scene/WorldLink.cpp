/*
 * Implements the two interfaces between the world and the screens. ControllerScreens turns the
 * world's calls into changes on the current UIController, and WorldModelHooks answers the screens
 * from WorldManager and Players. Neither adapter holds state: what they need is looked up during
 * the call, and when it is missing the call does nothing or returns an empty value, zero, null or
 * false. LinkWorld installs one of each.
 */
#include "scene/WorldLink.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "game/GameManager.h"
#include "players/PlayerManager.h"
#include "players/Players.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"
#include "world/RainbowStripper.h"
#include "world/WorldFlow.h"
#include "world/WorldManager.h"
#include "world/WorldScreens.h"

namespace tessera::scene {

namespace {

// Looks the button up by object names, "Buttons" and then "Claim World", so renaming either in the
// menu makes this return null and the button is no longer updated. A missing menu gives null as
// well.
engine::GameObject* InGameClaimButton(UIController& ui) {
    if (!ui.inGameMenu) return nullptr;
    engine::Transform* buttons = ui.inGameMenu->transform()->Find("Buttons");
    engine::Transform* claim = buttons ? buttons->Find("Claim World") : nullptr;
    return claim ? claim->gameObject() : nullptr;
}

bool OwnedByLocalPlayer() {
    const WorldManager* wm = WorldManager::instance;
    const GameManager* gm = GameManager::instance;
    // An empty owner name means no match, even while the local user name is empty too.
    if (wm == nullptr || gm == nullptr || wm->ownerName.empty()) return false;
    // Compares byte by byte without regard to case. The form with both end iterators also requires
    // equal lengths, so "Ann" does not match "Anna".
    return std::equal(wm->ownerName.begin(), wm->ownerName.end(), gm->username.begin(), gm->username.end(),
                      [](char a, char b) {
                          // The cast is required: tolower is undefined for negative values, which
                          // a plain char can hold for non-ASCII bytes.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

class ControllerScreens final : public WorldScreens {
public:
    // Read on each call rather than stored, so a controller that appears later or replaces another
    // is picked up.
    static UIController* Ui() { return UIController::instance; }

    void ShowLoadingScreen(bool shown) override {
        if (UIController* ui = Ui()) ui->ShowLoadingScreen(shown);
    }
    void SetLoadingStatus(const std::string& text) override {
        if (UIController* ui = Ui()) ui->SetLoadingStatus(text);
    }
    void SetLoadingTip(const std::string& tip) override {
        if (UIController* ui = Ui()) ui->SetLoadingTip(tip);
    }
    void SetWorldNameLabel(const std::string& name) override {
        if (UIController* ui = Ui(); ui && ui->worldName) ui->worldName->SetText(name);
    }
    // Drives two separate buttons. With shown true in a world the local player owns, the in-game
    // menu's entry is hidden while claimButton is shown. The label goes to claimButton alone.
    void SetClaimButton(bool shown, const std::string& label) override {
        UIController* ui = Ui();
        if (ui == nullptr) return;
        // The in-game menu offers the claim only while the world can be
        // claimed, and never to the world's own owner.
        if (engine::GameObject* claim = InGameClaimButton(*ui))
            claim->SetActive(shown && !OwnedByLocalPlayer());
        // Checked only now, so the in-game entry is updated even when there is no claimButton.
        if (!ui->claimButton) return;
        ui->claimButton->SetActive(shown);
        if (auto* text = ui->claimButton->GetComponentInChildren<engine::Text>(true)) text->SetText(label);
    }
    void SetEnterWorldInteractable(bool interactable) override {
        UIController* ui = Ui();
        if (ui == nullptr) return;
        // Both fields may hold the same button, as BuildWorldList sets them; writing the value
        // twice is harmless.
        if (ui->enterWorldButton) ui->enterWorldButton->interactable = interactable;
        if (ui->enterButton) ui->enterButton->interactable = interactable;
    }
    void ShowMainMenu(bool shown) override {
        if (UIController* ui = Ui(); ui && ui->MenuScreen) ui->MenuScreen->SetActive(shown);
    }
    void ShowWorldMenu(bool shown) override {
        UIController* ui = Ui();
        if (ui == nullptr || !ui->worldMenu) return;
        // A menu hidden a moment ago is still active on its way out (a refused
        // world answers within a frame or two): showing it must undo the hide.
        const bool leaving = ui->IsHiding(ui->worldMenu.Get());
        // Showing a menu that is active and staying does nothing, while showing one that is active
        // but leaving goes through. Hiding one that is already inactive is skipped.
        if (ui->worldMenu->activeSelf() != shown || (shown && leaving))
            ui->SetActive(ui->worldMenu.Get(), shown);
        // The tabs are switched on with the menu, but hiding the menu does not switch them off
        // here.
        if (shown && ui->menuTabs) ui->menuTabs->SetActive(true);
    }
    void ShowInGameMenu(bool shown) override {
        UIController* ui = Ui();
        if (ui == nullptr || !ui->inGameMenu) return;
        if (ui->inGameMenu->activeSelf() != shown) ui->SetActive(ui->inGameMenu.Get(), shown);
    }
    void ClearChatText() override {
        if (UIController* ui = Ui()) ui->ClearChat();
    }
    std::vector<std::string> Tips() const override {
        UIController* ui = Ui();
        return ui ? ui->tips : std::vector<std::string>{};
    }
};

// The screens' questions, answered by the world model and the players.
class WorldModelHooks final : public UIHooks {
public:
    std::string WorldName() const override {
        return WorldManager::instance ? WorldManager::instance->worldName : std::string();
    }
    // Without a world model the name is dropped, and WorldName goes on returning an empty string.
    void SetWorldName(const std::string& name) override {
        if (WorldManager::instance) WorldManager::instance->worldName = name;
    }
    int WorldValue() const override {
        return WorldManager::instance ? WorldManager::instance->worldValue : 0;
    }
    // Without a world model the screens send the request themselves.
    bool SendIntoGame() override {
        if (WorldManager::instance == nullptr) return false;
        ClientSend::SendIntoGame();
        return true;
    }
    // Role and level are separate numbers, and the role is stored in accountLevel. False means
    // that no player has this id, which ClientHandle::UpdateClientData turns into an exception.
    bool UpdatePlayer(int id, const std::string& bio, int role, int level) override {
        PlayerManager* player = Players::Find(id);
        if (player == nullptr) return false;
        player->bio = bio;
        player->accountLevel = role;
        player->level = level;
        return true;
    }
    // False tells the caller to write the name itself. The account panel's name label carries a
    // RainbowStripper, so there the name goes through the component.
    bool ShowUserName(engine::Text& label, const std::string& name) override {
        RainbowStripper* stripper = label.GetComponent<RainbowStripper>();
        if (stripper == nullptr) return false;
        stripper->Show(name);
        return true;
    }
    engine::GameObject* PlayerAnchor(int id) const override {
        PlayerManager* player = Players::Find(id);
        if (player == nullptr) return nullptr;
        engine::Transform* t = player->transform();
        // The first child is the anchor, so placing another child before it moves whatever is
        // attached. A player without children is its own anchor.
        return t->childCount() > 0 ? t->GetChild(0)->gameObject() : player->gameObject();
    }
    float BubbleLift(int id) const override {
        const PlayerManager* player = Players::Find(id);
        return player ? player->bubbleLift : 0.0f;
    }
};

}  // namespace

// Can run before a controller or a world exists, because constructing the adapters touches
// neither. Ownership of both passes to the interfaces.
void LinkWorld() {
    WorldScreens::Install(std::make_unique<ControllerScreens>());
    UIHooks::Install(std::make_unique<WorldModelHooks>());
}

}  // namespace tessera::scene
