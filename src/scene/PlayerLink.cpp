/*
 * Connects the player code to the chat, the effects and the dropped items through the
 * PlayerServices interface, so that players need not know those parts. LinkPlayers installs the
 * implementation, which looks up the controller and the world on each call.
 */
#include <memory>

#include "effects/EffectTriggers.h"
#include "players/PlayerServices.h"
#include "scene/Screens.h"
#include "ui/UIController.h"
#include "world/DroppedItem.h"
#include "world/WorldManager.h"

namespace tessera::scene {

namespace {

// What the players ask of the chat, the world's pickups and the worn items' effects.
class WorldPlayerServices final : public PlayerServices {
public:
    // Without a controller the line is dropped, not kept for later.
    void AppendChatLine(const std::string& line) override {
        if (UIController* ui = UIController::instance) ui->AppendChatLine(line);
    }
    void RemoveChatBubble(int playerID) override {
        if (UIController* ui = UIController::instance) ui->RemoveChatBubble(playerID);
    }
    void ItemTrail(int itemID, bool moving, engine::Vector2 first, engine::Vector2 second) override {
        effects::PlayAura(itemID, moving, first, second);
    }
    void WeaponEffect(int itemID, engine::Vector2 from, engine::Vector2 to) override {
        effects::PlayWeapon(itemID, from, to);
    }
    bool HasDroppedItem(int droppedID) override {
        const WorldManager* wm = WorldManager::instance;
        return wm != nullptr && wm->droppedItems.contains(droppedID);
    }
    void TakeDroppedItem(int droppedID) override {
        const WorldManager* wm = WorldManager::instance;
        if (wm == nullptr) return;
        auto it = wm->droppedItems.find(droppedID);
        // An item no longer in the map sends no request. The value stored under its identifier
        // goes along with it.
        if (it != wm->droppedItems.end()) ClientSend::TakeDroppedItem(droppedID, it->second);
    }
};

}  // namespace

void LinkPlayers() {
    // Ownership passes to PlayerServices; nothing here keeps a pointer to the object.
    PlayerServices::Install(std::make_unique<WorldPlayerServices>());
}

}  // namespace tessera::scene
