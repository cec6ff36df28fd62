#include "net/ClientHandle.h"

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/ConnectionHooks.h"

namespace tessera {

namespace ClientHandle {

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
    ConnectionHooks::TextureAddress().Emit(textureURL);
    if (client == nullptr) return;
    const auto udp = client->udp();
    if (tcp && udp) udp->Connect(tcp->LocalPort());
    // The same when the stream dropped while this ran.
    if (!Client::isConnected) Client::myId = 0;
}

}  // namespace ClientHandle

}  // namespace tessera
