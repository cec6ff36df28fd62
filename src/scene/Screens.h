#pragma once

#include "engine/core/Transform.h"
#include "ui/UIController.h"

namespace tessera {
class GameManager;
}

// The builders of the scene's screens and templates, one file each. Each fills
// the controller fields of what it builds; BuildGameScene calls them in
// drawing order (later ones draw on top).
namespace tessera::scene {

void BuildInGameScreen(UIController& ui, engine::Transform* root);
// The chat log, its input row and open position at the lower left, the
// bubble template, and the bubbles' part in leaving a world.
void BuildChatHud(UIController& ui, engine::Transform* hud);
// The inventory manager and its HUD inside the in-game screen: the quickbar,
// the inventory panel and its toggle, the selection frame, and the contents of
// the item info panel and the amount dialog.
void BuildInventoryHud(UIController& ui, engine::Transform* hud);
// The crafting manager and its panel (two ingredient slots, Craft, Clear and
// Close), hidden until a crafting block is used.
void BuildCraftingPanel(engine::Transform* hud);
// The vending machine's controller and its panel (empty, add item, listed,
// earnings and add stock views), hidden until a vending machine is used.
void BuildVendingPanel(engine::Transform* hud);
// The container panels' controllers and panels, hidden until their block is
// used: the storage box (five slots), the donation box (donor and owner
// views), the display block, the block collector (add and info views) and
// the smokehouse (add and cooking views).
void BuildStorageBoxPanel(engine::Transform* hud);
void BuildDonationBoxPanel(engine::Transform* hud);
void BuildDisplayBlockPanel(engine::Transform* hud);
void BuildBlockCollectorPanel(engine::Transform* hud);
void BuildSmokehousePanel(engine::Transform* hud);
// The quest giver's panel (start; the quest's text with submit and skip),
// the NPC trader's recipe cards, the seed station's recipe rows and the
// event world name panel, each hidden until its block or command opens it.
void BuildQuestPanel(engine::Transform* hud);
void BuildNPCTradePanel(engine::Transform* hud);
void BuildSeedStationPanel(engine::Transform* hud);
void BuildEventWorldPanel(engine::Transform* hud);
// The trade window inside the reserved trade screen: the two sides, their
// four offer slots each, Accept and Cancel, and the trade manager.
void BuildTradeWindow(UIController& ui);
// The fishing manager with its status panel (hidden) and the renderer of
// every player's line, bobber and splashes.
void BuildFishingObjects(engine::Transform* hud);
void BuildOnScreenControls(UIController& ui, engine::Transform* root);
// The menu screen's backdrop and container; the login, world menu and tab
// builders fill it.
engine::Transform* BuildMenuScreen(UIController& ui, engine::Transform* root);
void BuildLoginScreen(UIController& ui, engine::Transform* menu);
void BuildWorldMenu(UIController& ui, engine::Transform* menu);
void BuildMenuTabs(UIController& ui, engine::Transform* menu);
// The shop tab's page: categories, a page of pack cards per category, the
// confirmation box, back; and the pack template.
void BuildShopPage(UIController& ui, engine::Transform* page);
// The settings tab's page: music volume, interface scale, frame-rate display
// and the key bindings. Applies the stored settings first.
void BuildSettingsPage(UIController& ui, engine::Transform* page);
// Puts the stored interface scale, frame-rate display and key bindings in force.
void ApplyStoredSettings();
// The news tab's page: the strip of news cards and the card template.
void BuildNewsPage(UIController& ui, engine::Transform* page);
void BuildLoadingScreen(UIController& ui, engine::Transform* root);
void BuildDialogTemplates(UIController& ui, engine::Transform* root);
void BuildNotificationTemplate(UIController& ui, engine::Transform* root);
// The audio manager with the named clips and the music; after the screens,
// so every scene button is there to click, and it binds the volume slider.
void BuildAudio(UIController& ui);

// The world's managers: tiles, background, sign markers, placement grid and
// camera, and the world messages' handlers.
void BuildWorldObjects(GameManager& game);
// The pickups' template and the world-space layer they lie on.
void BuildPickupObjects();
// Answers the players' questions about the world's pickups.
void LinkPlayers();
// The players: their templates, the one-shot effect player, the input loop
// and the players' part in leaving a world.
void BuildPlayerObjects(GameManager& game);
// The player menu's texts and its three buttons, inside the in-game screen's
// reserved panel.
void BuildPlayerMenu(UIController& ui);
// The wrench's sign editor on the item action menu; after the inventory HUD,
// which builds that menu's parts.
void BuildSignEditor(UIController& ui);

// The title logo: the pack's logo sprite, or lettering when the pack lacks it.
engine::GameObject* MakeLogo(const char* name, engine::Transform* parent, engine::Vector2 pos, float height);

}  // namespace tessera::scene
