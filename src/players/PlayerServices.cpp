/*
 * Holds the one installed PlayerServices, hands out a plain default instance while the slot is
 * empty, and implements the default chat and sound behaviour.
 */
#include "players/PlayerServices.h"

#include "audio/AudioManager.h"
#include "engine/ui/Text.h"
#include "ui/UIController.h"

namespace tessera {
namespace {

std::unique_ptr<PlayerServices>& Slot() {
    static std::unique_ptr<PlayerServices> slot;
    return slot;
}

}  // namespace

void PlayerServices::AppendChatLine(const std::string& line) {
    UIController* ui = UIController::instance;
    if (ui == nullptr || !ui->chat) return;
    const std::string& text = ui->chat->text();
    ui->chat->SetText(text.empty() ? line : text + "\n" + line);
}

void PlayerServices::PlayAudio(const std::string& name) {
    if (AudioManager* audio = AudioManager::instance) audio->PlayAudio(name);
}

PlayerServices& PlayerServices::Current() {
    static PlayerServices fallback;
    return Slot() ? *Slot() : fallback;
}

// Destroys the object installed before, so a reference taken earlier from Current must not be used
// after this call.
void PlayerServices::Install(std::unique_ptr<PlayerServices> services) {
    Slot() = std::move(services);
}

}  // namespace tessera
