#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "protocol/Packet.h"
#include "protocol/ServerPackets.h"

namespace tessera {

// A handler reads its message's fields from a packet positioned just after the
// identifier. Runs on the main thread.
using PacketHandler = std::function<void(Packet&)>;

// One handler per server message, named after the message. Each subsystem
// declares its handlers in this namespace in its own header and registers them
// once (from its install function); every connection attempt builds
// Client::packetHandlers from the registered set.
namespace ClientHandle {

void Welcome(Packet& _packet);

// False (and an error line) when the identifier already has a handler.
bool Register(ServerPackets id, PacketHandler handler);
void Unregister(ServerPackets id);
bool IsRegistered(ServerPackets id);
const std::map<int32_t, PacketHandler>& Registered();

// Registers the handlers of the network layer itself (the welcome). Idempotent.
void RegisterNetHandlers();

}  // namespace ClientHandle

// Main-thread dispatch of one message body. Over TCP, errors of the lookup and
// the handler are logged and the message dropped; a body too short for its
// identifier throws, as does anything over UDP, and the main-thread queue logs it.
void DispatchTcpMessage(std::vector<uint8_t>&& body);
void DispatchUdpMessage(std::vector<uint8_t>&& body);

}  // namespace tessera
