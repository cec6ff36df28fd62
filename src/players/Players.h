#pragma once

#include <string>
#include <vector>

#include "engine/core/Vector2.h"

namespace tessera {

class PlayerManager;

// The players table's operations: spawning, leaving, and the tear-downs of a
// world left or a connection lost. Main thread.
namespace Players {

// Creates and registers one player; nothing when the id is already in the
// table or no player template is installed. Returns the record (null then).
PlayerManager* SpawnPlayer(int _id, const std::string& _username, int _accountLevel,
                           const std::string& _nationality, engine::Vector2 _position, engine::Vector2 _size,
                           engine::Vector2 _collisionSize, const std::vector<int>& _costumeDataArray,
                           const std::string& _bio, int _level);

// The player under Client::myId, or null.
PlayerManager* Local();
PlayerManager* Find(int id);

// A player left (the disconnect message's steps); false for an unknown id.
bool Disconnect(int id, bool silent);
// Every player object and nickname destroyed, the table emptied.
void DestroyAll();
// Destroys every player object whose id is not in the table, with its label.
void CleanupOrphanedPlayers();
// "N <sprite=0>" on the label beside the claim button.
void UpdatePlayerCount();
// The chat line of a player leaving with `remaining` players left, or empty
// for none left.
std::string LeftLine(const std::string& username, int remaining);
// The body order of a remote player spawned after `before` others: a band of
// 20 orders each from 20 up, so in a crowded world remote players may share a
// band but never draw over the local player.
int RemoteSortingOrder(int before);

}  // namespace Players
}  // namespace tessera
