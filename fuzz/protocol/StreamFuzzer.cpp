// Arbitrary bytes through everything that parses what the server sends: the
// stream cutting, datagrams, dispatch to handlers that read every field type,
// and the decompression of texts.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/ClientHandle.h"
#include "net/ClientTcp.h"
#include "net/ClientUdp.h"
#include "net/NetworkThread.h"
#include "net/ThreadManager.h"
#include "protocol/Compress.h"
#include "protocol/CompressError.h"

namespace {

using namespace tessera;

// Reads fields in an order chosen by the message itself, so every reader meets
// every kind of truncation.
void ReadAnything(Packet& p) {
    while (p.UnreadLength() > 0) {
        switch (p.ReadByte() % 9) {
            case 0:
                p.ReadShort();
                break;
            case 1:
                p.ReadInt();
                break;
            case 2:
                p.ReadLong();
                break;
            case 3:
                p.ReadFloat();
                break;
            case 4:
                p.ReadBool();
                break;
            case 5:
                p.ReadString();
                break;
            case 6:
                p.ReadVector3();
                break;
            case 7:
                p.ReadQuaternion();
                break;
            case 8:
                p.ReadBytes(p.ReadByte());
                break;
        }
    }
}

void DecompressField(Packet& p) {
    try {
        Compress::DecompressString(p.ReadString());
    } catch (const CompressError&) {
    }
}

struct World {
    World() {
        // Every malformed message is logged; the log would dominate the run time.
        engine::Log::SetStderr(false);
        client.InitializeClientData();
    }
    static std::shared_ptr<const HandlerTable> Table() {
        std::vector<HandlerRow> rows;
        for (int32_t id = 1; id <= 102; ++id) {
            if (id == 30) continue;
            rows.push_back(
                {static_cast<ServerPackets>(id), "ReadAnything", HandlerNeeds::Any, &ReadAnything});
        }
        rows.push_back(
            {ServerPackets::tempWorldData, "DecompressField", HandlerNeeds::Any, &DecompressField});
        return std::make_shared<const HandlerTable>(std::move(rows));
    }
    NetworkThread network;
    Client client{{}, Table()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = new World();
    if (size == 0) return 0;
    // The first byte sets the read size, so frames split at every boundary.
    const size_t chunk = 1 + data[0] % 64;
    auto tcp = std::make_shared<ClientTcp>(world->client, world->network.context());
    auto udp = std::make_shared<ClientUdp>(world->client, world->network.context(), "127.0.0.1", 26950);
    for (size_t pos = 1; pos < size; pos += chunk) {
        const size_t n = std::min(chunk, size - pos);
        std::vector<uint8_t> read(data + pos, data + pos + n);
        udp->HandleDatagram(std::vector<uint8_t>(read));
        bool streamOver = false;
        try {
            tcp->HandleData(read);
        } catch (const std::length_error&) {
            streamOver = true;  // the read loop disconnects on an oversized frame
        }
        ThreadManager::UpdateMain();
        if (streamOver) break;
    }
    try {
        Compress::DecompressString(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const CompressError&) {
    }
    try {
        Compress::DecompressBytes({data, size});
    } catch (const CompressError&) {
    }
    ThreadManager::ClearPending();
    return 0;
}
