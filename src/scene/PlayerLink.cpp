#include <memory>

#include "players/PlayerServices.h"
#include "scene/Screens.h"
#include "ui/UIController.h"
#include "world/DroppedItem.h"
#include "world/WorldManager.h"

namespace tessera::scene {

namespace {

// What the players ask of the world's pickups.
class WorldPlayerServices final : public PlayerServices {
public:
    void AppendChatLine(const std::string& line) override {
        if (UIController* ui = UIController::instance) ui->AppendChatLine(line);
    }
    void RemoveChatBubble(int playerID) override {
        if (UIController* ui = UIController::instance) ui->RemoveChatBubble(playerID);
    }
    bool HasDroppedItem(int droppedID) override {
        const WorldManager* wm = WorldManager::instance;
        return wm != nullptr && wm->droppedItems.contains(droppedID);
    }
    void TakeDroppedItem(int droppedID) override {
        const WorldManager* wm = WorldManager::instance;
        if (wm == nullptr) return;
        auto it = wm->droppedItems.find(droppedID);
        if (it != wm->droppedItems.end()) ClientSend::TakeDroppedItem(droppedID, it->second);
    }
};

}  // namespace

void LinkPlayers() {
    PlayerServices::Install(std::make_unique<WorldPlayerServices>());
}

}  // namespace tessera::scene
