/*
 * Turns pointer, menu key and punch button input into world edits, panels and menus. Update runs
 * the stages in a fixed order: menu key, held punch button, then the pointer, where the interface
 * comes first, a player under the pointer second and the world last. HoldOnWorld covers pressing
 * and holding, with Wrench as its branch for the wrench, while WorldPressRules runs on the press
 * alone. World edits are sent as requests through ClientSend, and nextTime spaces out pointer
 * edits and the wrench's lure box clicks.
 */
#include "players/GameInput.h"

#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "net/ClientSend.h"
#include "players/InputPanels.h"
#include "players/MovementManager.h"
#include "players/PlayerManager.h"
#include "players/PlayerServices.h"
#include "players/Players.h"
#include "ui/EscapeClosable.h"
#include "ui/KeyBindings.h"
#include "ui/UIController.h"
#include "world/RainbowStripper.h"
#include "world/WorldManager.h"

namespace tessera {

namespace {

constexpr int kEffectPunch = 5;
constexpr int kLureBox = 220, kWater = 23, kLure = 211;
constexpr std::array<int, 3> kFishingRods{210, 212, 213};
// Worn weapons add their effect to every punch and place, in this order.
constexpr std::array<int, 11> kWeapons{423, 499, 531, 536, 550, 568, 575, 627, 630, 683, 604};

// Gives the tile whose centre is nearest. Floor of the coordinate plus 0.5 agrees with it except
// on exact ties, where this one picks the even number: 2.5 gives 2, while Floor(3.0) gives 3.
int Round(float v) {
    return static_cast<int>(std::nearbyint(v));
}

int Floor(float v) {
    return static_cast<int>(std::floor(v));
}

bool Wears(const PlayerManager& player, int itemID) {
    for (int worn : player.clothes) {
        if (worn == itemID) return true;
    }
    return false;
}

// −1 stands for no world manager or no block entry. An id of 0 is passed through, so callers must
// not use the result as an index unchecked.
int ForegroundID(int x, int y) {
    WorldManager* wm = WorldManager::instance;
    const WorldManager::Block* block = wm ? wm->GetBlock(0, x, y) : nullptr;
    return block ? block->id : -1;
}

bool PointerOverInterface() {
    return engine::EventSystem::Current().IsPointerOverUIElement();
}

engine::Text* TextNamed(engine::GameObject* root, const char* name) {
    engine::Transform* t = root ? root->transform()->Find(name) : nullptr;
    return t ? t->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}

engine::Button* ButtonNamed(engine::GameObject* root, const char* name) {
    engine::Transform* t = root ? root->transform()->Find(name) : nullptr;
    return t ? t->gameObject()->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void GameInput::Awake() {
    engine::ClaimInstance(instance, this);
}

void GameInput::OnDestroy() {
    engine::ReleaseInstance(instance, this);
}

// Both timers start one delay ahead, so a click carried over from the previous screen does not act
// at once.
void GameInput::Start() {
    nextTime = engine::Time::time + delay;
    playerClickNextTime = engine::Time::time + playerClickDelay;
}

engine::Vector2 GameInput::PointerWorld(engine::Vector2 screen) {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return screen;
    const engine::Vector3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    return {w.x, w.y};
}

std::string GameInput::RankName(int accountLevel) {
    static const char* kRanks[] = {"Beginner",  "Player", "Supporter", "Content Creator",
                                   "Moderator", "Admin",  "ZVK",       "Developer",
                                   "ZVK"};
    // The bounds match the nine entries of kRanks, 0 to 8; any other level gives an empty name, so
    // a new rank needs both changed.
    if (accountLevel < 0 || accountLevel > 8) return {};
    return kRanks[accountLevel];
}

void GameInput::Update() {
    using engine::Input;
    const double now = engine::Time::time;
    UIController* ui = UIController::instance;
    // The menu key (Escape) closes what is open on top; with nothing open in a
    // world, it brings up the in-game menu. While the chat is open its field
    // has the keyboard: a menu key bound to a letter is typed text there, and
    // only Escape closes the chat.
    const bool menuKey = ui && ui->isChatOn ? Input::GetKeyDown(engine::KeyCode::Escape)
                                            : KeyBindings::Pressed(GameAction::Menu);
    // CloseTopmost acts as well as answers: it runs only when the menu key was pressed, and the
    // in-game menu opens only if it closed nothing and the menu screen is not showing.
    if (menuKey && ui && !CloseTopmost(*ui) && ui->inGameMenu &&
        !(ui->MenuScreen && ui->MenuScreen->activeInHierarchy()))
        ui->SetActive(ui->inGameMenu.Get());
    // Stands before the pointer checks because the returns below, such as the one for a pointer
    // over the interface, would otherwise stop the repeated punches.
    if (isHoldingPunchButton && now > punchNextTime) {
        PunchBlock();
        punchNextTime = now + delay;
    }
    const bool pressed = Input::GetPointerDown();
    const bool held = Input::GetPointer();
    if (!pressed && !held) return;
    if (PointerOverInterface()) return;
    const engine::Vector2 point = PointerWorld(Input::pointerPosition());
    if (pressed && PressOnPlayer(point, now)) return;
    // HoldOnWorld uses the local player without a null check, so this test must stay ahead of it.
    if (Players::Local() == nullptr) return;
    HoldOnWorld(point, pressed, now);
    if (pressed) WorldPressRules(point);
}

// Opens a player's menu on a double press. The first press stores the name and opens a time
// window; a second one inside it on the same name opens the menu. With a 0.5 s window, presses at
// 10.0 and 10.3 open it, while presses at 10.0 and 10.6 count as two first presses. Returns true
// whenever a player was hit, so that press does not reach the world.
bool GameInput::PressOnPlayer(engine::Vector2 point, double now) {
    const PlayerManager* hit = nullptr;
    for (const auto& [id, ref] : GameManager::players) {
        const PlayerManager* player = ref.Get();
        if (player == nullptr) continue;
        const engine::Vector3 p = player->transform()->position();
        const engine::Vector3 s = player->transform()->localScale();
        // A player facing left has a negative x scale; without fabs the box would be inside out
        // and never hit.
        const float hx = std::fabs(s.x) * 0.5f, hy = std::fabs(s.y) * 0.5f;
        if (point.x > p.x - hx && point.x < p.x + hx && point.y > p.y - hy && point.y < p.y + hy) {
            hit = player;
            break;
        }
    }
    if (hit == nullptr) return false;
    if (playerClickNextTime < now) {
        lastUsername = hit->username;
        playerClickNextTime = now + playerClickDelay;
        return true;
    }
    if (lastUsername && *lastUsername == hit->username) OpenPlayerMenu(*hit);
    lastUsername.reset();
    return true;
}

// Applies the selected item at the pointer for as long as it is held, at most once per delay.
// Tiles the player's own body covers are refused first, for the wrench as well.
void GameInput::HoldOnWorld(engine::Vector2 point, bool pressed, double now) {
    PlayerManager* local = Players::Local();
    const int tx = Round(point.x), ty = Round(point.y);
    const engine::Vector3 p = local->transform()->position();
    const engine::Vector3 s = local->transform()->localScale();
    // Four sample points of the body, low and high on either side. At x 10.4 with scale 1 the
    // sides are 10.15 and 10.65, so columns 10 and 11 are both taken. A mirrored scale merely
    // swaps the sides.
    const std::array<std::array<int, 2>, 4> body{{
        {Round(p.x - 0.25f * s.x), Round(p.y - 0.5f * s.y)},
        {Round(p.x - 0.25f * s.x), Round(p.y + s.y / 3.0f)},
        {Round(p.x + 0.25f * s.x), Round(p.y + s.y / 3.0f)},
        {Round(p.x + 0.25f * s.x), Round(p.y - 0.5f * s.y)},
    }};
    for (const auto& tile : body) {
        if (tile[0] == tx && tile[1] == ty) return;
    }
    WorldManager* wm = WorldManager::instance;
    const int selected = wm ? wm->currentBlockToPlaceID : kFist;
    if (selected == kWrench) {
        // Once per press: held on a panel block, it would toggle the panel
        // open and shut every frame.
        if (pressed) Wrench(tx, ty, point, now);
        return;
    }
    if (now <= nextTime) return;
    UIController* ui = UIController::instance;
    // Holding an on-screen movement button also counts as a held pointer, so a finger that slides
    // off it must not edit the world.
    if (ui && (ui->isHoldingLeftButton || ui->isHoldingRightButton || ui->isHoldingJumpButton)) return;
    PlayerServices& services = PlayerServices::Current();
    services.PlayAudio("Punch");
    // Whole coordinates are tile centres: a point at 3.7 becomes 4.2 and then 4, so effects land
    // in the middle of the tile.
    const engine::Vector2 centre{static_cast<float>(Floor(point.x + 0.5f)),
                                 static_cast<float>(Floor(point.y + 0.5f))};
    if (GameManager* gm = GameManager::instance) gm->CreateEffect(kEffectPunch, centre);
    const float facing = s.x < 0 ? -1.0f : 1.0f;
    for (int weapon : kWeapons) {
        if (!Wears(*local, weapon)) continue;
        engine::Vector2 from{p.x, p.y};
        if (weapon == 423) from = {p.x + 0.6f * facing, p.y - 0.1f};
        if (weapon == 604) from = {p.x + 0.7f * facing, p.y - 0.1f};
        services.WeaponEffect(weapon, from, centre);
    }
    // Sends the unfloored point shifted by 0.5, so that flooring it yields the tile index.
    // PunchBlock sends its target in the same form.
    ClientSend::EditWorldData(selected, {point.x + 0.5f, point.y + 0.5f});
    nextTime = now + delay;
}

// The foreground block decides what opens: a sign gets the editor, a lure box sends a click, and
// any other id is left to InputPanels. The first match returns, so a sign never reaches the later
// branches.
void GameInput::Wrench(int tx, int ty, engine::Vector2 point, double now) {
    WorldManager* wm = WorldManager::instance;
    GameManager* gm = GameManager::instance;
    if (wm == nullptr || gm == nullptr || !wm->InWorld(tx, ty)) return;
    const int id = ForegroundID(tx, ty);
    // HasItem has to be asked first: the id can be −1, which as size_t would index far outside
    // items.
    if (gm->HasItem(id) && gm->items[static_cast<size_t>(id)].isSign) {
        const engine::Vector2 edit{point.x + 0.5f, point.y + 0.5f};
        // Signs are looked up by the tile's whole coordinates, while the editor receives the
        // unfloored point.
        const engine::Vector2 key{static_cast<float>(Floor(edit.x)), static_cast<float>(Floor(edit.y))};
        auto sign = wm->signs.find(key);
        std::string text = sign != wm->signs.end() ? sign->second : std::string();
        // Changes only this local copy, so the stored sign keeps its line breaks until something
        // else alters it.
        for (char& c : text) {
            if (c == '\n') c = ' ';
        }
        InputPanels::OpenSignEditor(edit, text);
        return;
    }
    if (id == kLureBox) {
        if (now > nextTime) {
            ClientSend::LureBoxClick(Floor(point.x + 0.5f), Floor(point.y + 0.5f));
            nextTime = now + delay;
        }
        return;
    }
    InputPanels::Open(id, tx, ty);
}

void GameInput::WorldPressRules(engine::Vector2 point) {
    WorldManager* wm = WorldManager::instance;
    if (wm == nullptr) return;
    const int x = Floor(point.x), y = Floor(point.y);
    if (!wm->InWorld(x, y)) return;
    const int id = ForegroundID(x, y);
    if (id == kLureBox) ClientSend::LureBoxClick(x, y);
    PlayerManager* local = Players::Local();
    // A fishing request needs three things together: water under the press, the lure as the
    // selected item and one of the rods among the worn clothes.
    if (id == kWater && wm->currentBlockToPlaceID == kLure && local != nullptr) {
        bool rod = false;
        for (int r : kFishingRods)
            rod = rod || Wears(*local, r);
        if (rod) ClientSend::SendFishingRequest(kWater, x, y, kLure);
    }
}

// Punches the neighbouring tile on the side the player faces, whatever item is selected, since
// kFist is sent. At x 10.4 facing right the target is 11.9, so tile 11; facing left it is 9.9, so
// tile 9. Update spaces the repeats with punchNextTime.
void GameInput::PunchBlock() {
    PlayerManager* local = Players::Local();
    if (local == nullptr) return;
    const engine::Vector3 p = local->transform()->position();
    const float facing = local->transform()->localScale().x < 0 ? -1.0f : 1.0f;
    const engine::Vector2 target{p.x + facing + 0.5f, p.y + 0.5f};
    PlayerServices::Current().PlayAudio("Punch");
    if (GameManager* gm = GameManager::instance)
        gm->CreateEffect(kEffectPunch, {std::floor(target.x), std::floor(target.y)});
    if (auto* movement = local->GetComponent<MovementManager>()) movement->KeepBreaking();
    ClientSend::EditWorldData(kFist, target);
}

// Fills the shared menu object for one player. Texts and buttons are found by child name and
// skipped when absent, so renaming a child in the scene silently leaves its row unfilled.
void GameInput::OpenPlayerMenu(const PlayerManager& player) {
    UIController* ui = UIController::instance;
    if (ui == nullptr || !ui->playerMenu) return;
    engine::GameObject* menu = ui->playerMenu.Get();
    if (ui->darkScreen) ui->SetActive(ui->darkScreen.Get());
    ui->SetActive(menu);
    const std::string icon = " <sprite=" + std::to_string(player.accountLevel) + ">";
    if (auto* t = TextNamed(menu, "Rank")) t->SetText(RankName(player.accountLevel) + icon);
    if (auto* t = TextNamed(menu, "Name")) {
        if (auto* display = t->GetComponent<StripRainbowDisplay>())
            display->Show(player.username, icon);
        else
            t->SetText(player.username + icon);
    }
    if (auto* t = TextNamed(menu, "Bio")) t->SetText(player.bio);
    if (auto* t = TextNamed(menu, "Level"))
        t->SetText("Level " + std::to_string(player.level) + " <sprite=0>");
    // The button actions outlive this call and the player may leave while the menu is open, so
    // they hold a copy of the name and a Ref to the menu, not the player.
    const std::string name = player.username;
    const engine::Ref<engine::GameObject> menuRef = menu;
    auto hide = [menuRef] {
        UIController* c = UIController::instance;
        if (c == nullptr) return;
        if (c->darkScreen) c->SetActive(c->darkScreen.Get(), false);
        if (menuRef) c->SetActive(menuRef.Get(), false);
    };
    const std::pair<const char*, std::string> rows[] = {
        {"Friend", "/friend "}, {"Trade", "/trade "}, {"Close", ""}};
    for (const auto& [button, command] : rows) {
        engine::Button* b = ButtonNamed(menu, button);
        if (b == nullptr) continue;
        // The same buttons serve each player in turn. Without this, a press would also send the
        // commands added for players opened earlier.
        b->onClick.RemoveAllListeners();
        const std::string line = command.empty() ? std::string() : command + name;
        // For a player named Bob the Friend button sends "/friend Bob"; Close has an empty
        // command, so it just hides the menu.
        b->onClick.AddListener([hide, line] {
            hide();
            if (!line.empty()) ClientSend::SendChatMessage(line);
        });
    }
}

}  // namespace tessera
