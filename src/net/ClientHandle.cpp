#include "net/ClientHandle.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/ConnectionHooks.h"
#include "net/ErrorText.h"

namespace tessera {

namespace {

std::map<int32_t, PacketHandler>& Registry() {
    static std::map<int32_t, PacketHandler> registry;
    return registry;
}

void CallHandler(int32_t id, Packet& packet) {
    const auto it = Client::packetHandlers.find(id);
    if (it == Client::packetHandlers.end()) {
        throw std::out_of_range("No handler for message id " + std::to_string(id) + ".");
    }
    it->second(packet);
}

}  // namespace

namespace ClientHandle {

bool Register(ServerPackets id, PacketHandler handler) {
    const auto key = static_cast<int32_t>(id);
    if (!handler) return false;
    if (!Registry().emplace(key, std::move(handler)).second) {
        engine::Log::Errorf("A handler for message id {} is already registered.", key);
        return false;
    }
    return true;
}

void Unregister(ServerPackets id) {
    Registry().erase(static_cast<int32_t>(id));
}

bool IsRegistered(ServerPackets id) {
    return Registry().contains(static_cast<int32_t>(id));
}

const std::map<int32_t, PacketHandler>& Registered() {
    return Registry();
}

void RegisterNetHandlers() {
    if (!IsRegistered(ServerPackets::welcome)) Register(ServerPackets::welcome, &Welcome);
}

void Welcome(Packet& _packet) {
    _packet.ReadString();
    const int32_t id = _packet.ReadInt();
    const std::string textureURL = _packet.ReadString();
    // The stream it came on dropped before it was handled. That disconnect saw
    // no datagram socket and queued no clean-up, so an id stored now would end
    // the connection check and nothing would ever connect again.
    // Likewise a welcome of an earlier attempt that arrives once the check has
    // started a new one: until the new stream is connected it has no local
    // port for the datagram socket, and the id would stop the retries.
    Client* client = Client::instance;
    const auto tcp = client != nullptr ? client->tcp() : nullptr;
    if (!Client::isConnected || (tcp && tcp->LocalPort() == 0)) {
        engine::Log::Info("Welcome after the connection was lost; waiting for the next attempt.");
        return;
    }
    Client::myId = id;
    ConnectionHooks::OnTextureAddress(textureURL);
    if (client == nullptr) return;
    const auto udp = client->udp();
    if (tcp && udp) udp->Connect(tcp->LocalPort());
    // The same when the stream dropped while this ran.
    if (!Client::isConnected) Client::myId = 0;
}

}  // namespace ClientHandle

namespace {

// Runs one message's handler. An error (a body too short for its identifier, an
// unknown identifier, a handler that fails) is logged and ends only that
// message: left to end the frame's whole batch, it would silently drop the
// other messages queued in the same frame while the connection stays up.
void Dispatch(std::vector<uint8_t>&& body) {
    Packet packet(std::move(body));
    try {
        const int32_t id = packet.ReadInt();
        CallHandler(id, packet);
    } catch (...) {
        engine::Log::Error(DescribeError(std::current_exception()));
    }
    packet.Dispose();
}

}  // namespace

void DispatchTcpMessage(std::vector<uint8_t>&& body) {
    Dispatch(std::move(body));
}

void DispatchUdpMessage(std::vector<uint8_t>&& body) {
    Dispatch(std::move(body));
}

}  // namespace tessera
