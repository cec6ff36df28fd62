#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/Packet.h"
#include "protocol/ServerPackets.h"

namespace tessera {

// A handler reads its message's fields from a packet positioned just after the
// identifier. Runs on the main thread.
using PacketHandler = std::function<void(Packet&)>;

// What must hold on this side for a message to be handled: nothing, a
// logged-in account, or a loaded world.
enum class HandlerNeeds { Any, LoggedIn, InWorld };

// The session as the dispatcher asks about it. The layer that knows the
// account and the world answers; this default holds nothing back.
class SessionState {
public:
    virtual ~SessionState() = default;
    virtual bool LoggedIn() const { return true; }
    virtual bool InWorld() const { return true; }
};

// One row per server message: identifier, the handler's name, the state it
// needs and the handler.
struct HandlerRow {
    ServerPackets id;
    std::string_view name;
    HandlerNeeds needs = HandlerNeeds::Any;
    PacketHandler handle;
};

// The client's table from server identifier to handler, built once and never
// changed. `unhandled` names the identifiers deliberately left without a
// handler, so a check can tell a forgotten message from an unhandled one.
class HandlerTable {
public:
    // An identifier given twice keeps its first row and logs an error line.
    explicit HandlerTable(std::vector<HandlerRow> rows, std::vector<ServerPackets> unhandled = {},
                          std::shared_ptr<const SessionState> state = nullptr);

    // Null for an identifier without a row.
    const HandlerRow* Find(int32_t id) const;
    bool Contains(ServerPackets id) const { return Find(static_cast<int32_t>(id)) != nullptr; }
    size_t Size() const { return rows_.size(); }
    std::span<const HandlerRow> Rows() const { return rows_; }
    std::span<const ServerPackets> Unhandled() const { return unhandled_; }
    // Whether the session is in the state that `needs` names.
    bool Holds(HandlerNeeds needs) const;

    // A copy with `row` in place of the row of the same identifier (added
    // when there is none): how a test puts a fake behind one message.
    std::shared_ptr<const HandlerTable> With(HandlerRow row) const;

private:
    std::vector<HandlerRow> rows_;  // sorted by identifier
    std::vector<ServerPackets> unhandled_;
    std::shared_ptr<const SessionState> state_;
};

// Main-thread dispatch of one message body, whichever transport it came on:
// reads the identifier, looks it up in the table the client installed, checks
// the row's state and calls the handler. Any error (a body too short for its
// identifier, an unknown identifier, a failing handler) is logged and ends
// only this message; left to end the frame's whole batch, it would silently
// drop the other messages queued in the same frame while the connection stays
// up. A message outside its row's state is logged and dropped.
void DispatchMessage(std::vector<uint8_t>&& body);

}  // namespace tessera
