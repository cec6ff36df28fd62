/*
 * Decodes the server's account and world-list packets and shows them through the current
 * UIController. A handler reads its fields in the order they were sent, then updates labels and
 * rebinds buttons with the new data. The login reply and the account update share
 * ShowAccountValues, while the active-world list is handed to the main thread before it touches
 * any widget. Missing labels and buttons are mostly skipped, but an unknown role, an unknown
 * player id or too many worlds throws.
 */
#include <array>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "net/ClientHandle.h"
#include "net/ClientSend.h"
#include "net/ThreadManager.h"
#include "protocol/ServerPackets.h"
#include "ui/Account.h"
#include "ui/CredentialStore.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera {

namespace {

// Indexed by role number, which is also the badge number, so entries must not be reordered. Roles
// 6 and 8 share a label and differ only in their badge.
constexpr std::array<const char*, 9> kRoleLabels = {
    "Beginner", "Player", "Supporter", "Content Creator", "Moderator", "Admin", "ZVK", "Developer", "ZVK"};

// Called only for failures, since AuthUser treats 0 as success. Codes without a case, such as 4,
// get the general message.
const char* ReplyText(int code) {
    switch (code) {
        case 1:
            return "Account already exists";
        case 2:
            return "Account doesn't exist";
        case 3:
            return "Password doesn't match";
        case 5:
            return "Inputs must be filled";
        case 6:
            return "This account is already in-game";
        default:
            return "An error occured";
    }
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.Get()) t->SetText(text);
}

// The sprite tag comes first here, so 250 becomes "<sprite index=0> 250"; the account panel's coin
// label puts its tag after the number.
std::string ShopCoinText(int64_t orbels) {
    return "<sprite index=0> " + std::to_string(orbels);
}

// Replaces whatever the button did before with `action`.
void Rebind(const engine::Ref<engine::Button>& button, std::function<void()> action) {
    engine::Button* b = button.Get();
    if (b == nullptr) return;
    // Without this, each update would add another listener and one click would open a dialog for
    // every update received so far.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(action));
}

// For world buttons, which are stored as objects. An object without a Button component is left
// alone.
void Rebind(engine::GameObject* go, std::function<void()> action) {
    if (go == nullptr) return;
    if (auto* b = go->GetComponent<engine::Button>())
        Rebind(engine::Ref<engine::Button>(b), std::move(action));
}

void ShowListDialog(const std::string& title, const std::string& emptyText, const std::string& heading,
                    const std::string& list) {
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    // Only a real list gets the heading and the wrapping at 75; an empty one is replaced by
    // emptyText as it stands.
    const std::string text = list.empty() ? emptyText : heading + ui->wrapString(list, 75);
    ui->CreateDialog(title, text, {"Ok"}, {0}, {std::function<void()>()});
}

// Role, coin and level labels and the two list buttons, as the login reply
// and the account update both set them.
void ShowAccountValues(int64_t orbels, int level, int role, const std::string& friends,
                       const std::string& ownedWorlds) {
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    // RoleText throws for an unknown role. As it runs first, none of these labels or buttons has
    // changed by then.
    SetText(ui->account.roleLabel, RoleText(role));
    SetText(ui->account.coinLabel, std::to_string(orbels) + " <sprite=0>");
    SetText(ui->account.levelLabel, "Level " + std::to_string(level) + " <sprite=1>");
    // The list is captured by value because the click comes long after the packet's strings are
    // gone. The next update replaces the listener along with its copy.
    Rebind(ui->account.ownedWorldsButton, [ownedWorlds] {
        ShowListDialog("Owned Worlds", "<b>You don't own any world!</b>\n", "<b>Worlds You Own</b>\n",
                       ownedWorlds);
    });
    Rebind(ui->account.friendsButton, [friends] {
        ShowListDialog("Friends", "<b>You don't have any friends!</b>\n", "<b>Friends You Have</b>\n",
                       friends);
    });
}

// The result has at least one element, so callers may take [0] unchecked. Empty parts are kept:
// "a||b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

// Works in passes that communicate through the button labels: spare buttons are reset to "null",
// listed worlds are written in, and the last pass hides or binds each button by its label.
// "START:3" becomes "START (3 <sprite=0>)".
void ShowActiveWorlds(const std::string& popular, const std::string& active) {
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    if (engine::GameObject* p = ui->popularWorld.Get()) {
        if (auto* label = p->GetComponentInChildren<engine::Text>(true)) label->SetText(popular);
    }
    std::vector<std::string> entries = Split(active, '|');
    // An empty list still splits into one entry. If that entry has no name, as in "" or ":0",
    // there are no worlds to show.
    if (entries.size() == 1 && entries[0].substr(0, entries[0].find(':')).empty()) entries.clear();

    // A shorter list than last time leaves buttons that still name old worlds;
    // they go back to "null" so the pass below hides them.
    for (size_t i = entries.size(); i < ui->activeWorlds.size(); ++i) {
        engine::GameObject* b = ui->activeWorlds[i].Get();
        if (b == nullptr) continue;
        if (auto* label = b->GetComponentInChildren<engine::Text>(true)) label->SetText("null");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Reached with more entries than buttons, or when a needed button no longer exists. The
        // exception skips the last pass, so no button is hidden or bound.
        if (i >= ui->activeWorlds.size() || !ui->activeWorlds[i]) {
            throw std::out_of_range("More active worlds than world buttons.");
        }
        const std::string& entry = entries[i];
        const size_t colon = entry.find(':');
        const std::string name = entry.substr(0, colon);
        // Takes only the text up to the next colon, so "START:3:x" counts "3". An entry without a
        // colon gets an empty count.
        const std::string count =
            colon == std::string::npos ? std::string() : Split(entry.substr(colon + 1), ':')[0];
        if (auto* label = ui->activeWorlds[i]->GetComponentInChildren<engine::Text>(true)) {
            label->SetText(name + " (" + count + " <sprite=0>)");
        }
    }

    if (engine::GameObject* p = ui->popularWorld.Get()) {
        // The world is read from the label at click time, so the button enters whatever it shows
        // then.
        const engine::Ref<engine::GameObject> ref = p;
        Rebind(p, [ref] { EnterWorldFromButton(ref.Get()); });
    }
    for (const auto& button : ui->activeWorlds) {
        engine::GameObject* b = button.Get();
        if (b == nullptr) continue;
        auto* label = b->GetComponentInChildren<engine::Text>(true);
        // A world actually called "null" is not hidden, because its label also carries the count,
        // as in "null (2 <sprite=0>)".
        if (label != nullptr && label->text() == "null") {
            b->SetActive(false);
            continue;
        }
        // A button that lists a world again after being hidden comes back.
        b->SetActive(true);
        const engine::Ref<engine::GameObject> ref = b;
        Rebind(b, [ref] { EnterWorldFromButton(ref.Get()); });
    }
}

}  // namespace

std::string RoleText(int role) {
    // Must come before the cast to size_t below, which would turn a negative role into a huge
    // index.
    if (role < 0 || role >= static_cast<int>(kRoleLabels.size())) {
        throw std::out_of_range("Account role " + std::to_string(role) + " has no label.");
    }
    return std::string(kRoleLabels[static_cast<size_t>(role)]) + " <sprite=" + std::to_string(role) + ">";
}

namespace ClientHandle {

void AuthUser(Packet& _packet) {
    const std::string username = _packet.ReadString();
    const std::string password = _packet.ReadString();
    const int code = _packet.ReadInt();
    UIController* ui = UIController::instance;
    // The remaining fields follow only on success, so a refusal must return before they are read.
    if (code != 0) {
        if (ui != nullptr) ui->CreateNotificationFunction("<color=red>Warning", ReplyText(code), 3.0f);
        return;
    }
    const std::string bio = _packet.ReadString();
    const int level = _packet.ReadInt();
    const int role = _packet.ReadInt();
    const int64_t orbels = _packet.ReadLong();
    const std::string friends = _packet.ReadString();
    const std::string ownedWorlds = _packet.ReadString();
    // Without a controller the reply is read but nothing is kept, neither the user name nor the
    // credentials.
    if (ui == nullptr) return;

    SetText(ui->shopCoinLabel, ShopCoinText(orbels));
    SetText(ui->orbelsCount, ShopCoinText(orbels));
    if (GameManager::instance != nullptr) GameManager::instance->username = username;
    // Reached only after code 0, so a refused login leaves the saved pair as it was.
    CredentialStore::Set("username", username);
    CredentialStore::Set("password", password);
    if (engine::Text* label = ui->account.userNameLabel.Get()) {
        // The plain text is the fallback for a label without a RainbowStripper.
        if (!UIHooks::Current().ShowUserName(*label, username)) label->SetText(username);
    }
    if (engine::InputField* bioInput = ui->account.bioInput.Get()) bioInput->SetText(bio);
    ShowAccountValues(orbels, level, role, friends, ownedWorlds);
    const engine::Ref<engine::InputField> bioInput = ui->account.bioInput;
    // Reads the field when clicked, so it sends the edited bio and not the one received at login.
    Rebind(ui->account.saveBioButton, [bioInput] {
        if (const engine::InputField* f = bioInput.Get()) ClientSend::ChangeBio(f->text());
    });
    // Comes last so that the menu opens with its values already filled in.
    ui->OpenMenuScreen();
}

// The orbels come first here, whereas the login reply sends them after level and role, so the two
// reading sequences cannot be merged.
void GetAccountData(Packet& _packet) {
    const int64_t orbels = _packet.ReadLong();
    const int level = _packet.ReadInt();
    const int role = _packet.ReadInt();
    const std::string friends = _packet.ReadString();
    const std::string ownedWorlds = _packet.ReadString();
    ShowAccountValues(orbels, level, role, friends, ownedWorlds);
}

void GetOrbelCount(Packet& _packet) {
    const int64_t orbels = _packet.ReadLong();
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    SetText(ui->shopCoinLabel, ShopCoinText(orbels));
    SetText(ui->orbelsCount, ShopCoinText(orbels));
    SetText(ui->account.coinLabel, std::to_string(orbels) + "Orbel <sprite=0>");
}

// Role precedes level both in the packet and in UpdatePlayer. Both are ints, so swapping them
// would compile and silently mix them up.
void UpdateClientData(Packet& _packet) {
    const int id = _packet.ReadInt();
    const std::string bio = _packet.ReadString();
    const int role = _packet.ReadInt();
    const int level = _packet.ReadInt();
    if (!UIHooks::Current().UpdatePlayer(id, bio, role, level)) {
        throw std::out_of_range("No player with id " + std::to_string(id) + ".");
    }
}

void GetActiveWorlds(Packet& _packet) {
    std::string popular = _packet.ReadString();
    std::string active = _packet.ReadString();
    // The closure owns both strings because it runs after this handler has returned. An exception
    // from ShowActiveWorlds therefore surfaces where the queue is run, not here.
    ThreadManager::ExecuteOnMainThread(
        [popular = std::move(popular), active = std::move(active)] { ShowActiveWorlds(popular, active); });
}

}  // namespace ClientHandle

}  // namespace tessera
