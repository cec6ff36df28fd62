#pragma once

#include "protocol/Packet.h"

namespace tessera {

namespace ClientHandle {
// tempWorldData: builds the whole world behind the loading screen.
void GetWorldData(Packet& _packet);
// editWorldData: int id, int health, Vector2 tile, int layer, int (unused).
void EditWorldData(Packet& _packet);
// signData: Vector2 tile, string text, int mode (0 add, 1 remove, 2 replace).
void SignData(Packet& _packet);
// vendingMachineIcon: Vector2 tile, int item id.
void VendingMachineIcon(Packet& _packet);
// weatherMachine: string theme.
void WeatherMachine(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
