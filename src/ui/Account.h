#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "protocol/Packet.h"

namespace tessera {

namespace ClientSend {
// authUser from the form that isLogin names: the login form sends "null" as
// the e-mail and true, the register form its e-mail field and false; then the
// client version and the device id.
void AuthUser();
}  // namespace ClientSend

namespace ClientHandle {
// authUser: string user, string password, int code, and on code 0 string bio,
// int level, int role, long orbels, string friends, string owned worlds.
void AuthUser(Packet& _packet);
// updateAccountData: long orbels, int level, int role, string friends, string owned worlds.
void GetAccountData(Packet& _packet);
// sendOrbelCount: long orbels.
void GetOrbelCount(Packet& _packet);
// updateClientData: int player id, string bio, int role, int level.
void UpdateClientData(Packet& _packet);
// sendActiveWorlds: string popular world, string "name:count|...". The list
// is shown one frame later, through the main-thread queue.
void GetActiveWorlds(Packet& _packet);
}  // namespace ClientHandle

// The label of an account role, then its badge: "Player <sprite=1>". Throws
// std::out_of_range for a role outside 0..8.
std::string RoleText(int role);

// The enter-world request: the world model's sender when one is installed,
// else the request sent from here with the loading screen put up.
void SendIntoGameRequest();
// Enters the world a world-list button names: its label up to the first space.
void EnterWorldFromButton(engine::GameObject* worldButton);

}  // namespace tessera
