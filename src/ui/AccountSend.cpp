/*
 * Sends the requests that take a player from the account form into a world. AuthUser writes the
 * login or the register fields, as isLogin says, while SendIntoGameRequest puts up the loading
 * screen and asks for the world name held by UIHooks. EnterWorldFromButton stores that name first
 * and then calls SendIntoGameRequest, which reads it back.
 */
#include "engine/platform/DeviceInfo.h"
#include "game/GameManager.h"
#include "net/Client.h"
#include "net/ClientSend.h"
#include "protocol/ClientPackets.h"
#include "ui/Account.h"
#include "ui/UIController.h"
#include "ui/UIHooks.h"

namespace tessera {

namespace {

// Gives empty text when the reference holds no field, so the value is still written and the fields
// after it keep their places in the packet.
std::string TextOf(const engine::Ref<engine::InputField>& field) {
    const engine::InputField* f = field.Get();
    return f ? f->text() : std::string();
}

std::string ClientVersion() {
    return Client::instance ? Client::instance->version : std::string("KRV16");
}

}  // namespace

namespace ClientSend {

void AuthUser() {
    UIController* ui = UIController::instance;
    if (ui == nullptr) return;
    Packet packet(ClientPackets::authUser);
    if (ui->isLogin) {
        packet.Write(TextOf(ui->loginUserNameInputField));
        packet.Write(TextOf(ui->loginPasswordInputField));
        // A login has no email, so this takes its place and both forms keep the same field order
        // up to the closing flag.
        packet.Write("null");
        packet.Write(true);
    } else {
        packet.Write(TextOf(ui->registerUserNameInputField));
        packet.Write(TextOf(ui->registerPasswordInputField));
        packet.Write(TextOf(ui->registerEmailInputField));
        packet.Write(false);
    }
    packet.Write(ClientVersion());
    packet.Write(engine::DeviceInfo::deviceUniqueIdentifier());
    SendTCPData(packet);
    packet.Dispose();
}

}  // namespace ClientSend

void SendIntoGameRequest() {
    // A true result means the hook has dealt with the request, so nothing is shown or sent here.
    if (UIHooks::Current().SendIntoGame()) return;
    if (UIController* ui = UIController::instance) {
        ui->ShowLoadingScreen(true);
        ui->SetLoadingTip(ui->RandomTip());
        ui->SetLoadingStatus("Loading... (Waiting For Response 0/6)");
        if (ui->worldMenu) ui->worldMenu->SetActive(false);
    }
    const std::string username = GameManager::instance ? GameManager::instance->username : std::string();
    Packet packet(ClientPackets::welcomeReceived);
    packet.Write(Client::myId.load());
    packet.Write(username);
    packet.Write(UIHooks::Current().WorldName());
    packet.Write(engine::DeviceInfo::cultureName());
    ClientSend::SendTCPData(packet);
    packet.Dispose();
}

void EnterWorldFromButton(engine::GameObject* worldButton) {
    UIController* ui = UIController::instance;
    if (ui == nullptr || worldButton == nullptr) return;
    ui->SetLoadingTip(ui->RandomTip());
    ui->SetLoadingStatus("Loading... (Waiting For Response 0/6)");
    ui->SetActive(ui->worldMenu.Get(), false);
    std::string label;
    if (auto* text = worldButton->GetComponentInChildren<engine::Text>(true)) label = text->text();
    // Keeps the text before the first space: "Forest 12" gives "Forest". Without a space, find
    // returns npos and the whole label is used.
    UIHooks::Current().SetWorldName(label.substr(0, label.find(' ')));
    SendIntoGameRequest();
}

}  // namespace tessera
