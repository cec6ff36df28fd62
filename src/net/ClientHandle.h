#pragma once

#include "net/HandlerTable.h"
#include "protocol/Packet.h"

namespace tessera {

// One handler per server message, named after the message. Each subsystem
// declares its handlers in this namespace in its own header; the game's
// message table (built once, in the scene layer) lists them all, one row per
// message, and the client dispatches through it.
namespace ClientHandle {

// welcome: string greeting (ignored), int client id, string item atlas address.
void Welcome(Packet& _packet);

}  // namespace ClientHandle

}  // namespace tessera
