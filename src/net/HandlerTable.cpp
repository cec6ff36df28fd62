/*
 * Keeps message handlers in a vector sorted by identifier and routes each message body through it.
 * The constructor establishes the order and uniqueness that Find's binary search relies on, and
 * With goes through the same constructor to derive a changed table. DispatchMessage joins the
 * parts: read the identifier, find the row, check the session state, call the handler, then give
 * the buffer back to the pool.
 */
#include "net/HandlerTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "net/BodyPool.h"
#include "net/Client.h"
#include "net/ErrorText.h"

namespace tessera {

namespace {

// Compares as signed 32-bit values, the same order Find searches in; the two must stay in step.
bool Before(const HandlerRow& a, const HandlerRow& b) {
    return static_cast<int32_t>(a.id) < static_cast<int32_t>(b.id);
}

}  // namespace

HandlerTable::HandlerTable(std::vector<HandlerRow> rows, std::vector<ServerPackets> unhandled,
                           std::shared_ptr<const SessionState> state)
    : unhandled_(std::move(unhandled)),
      state_(state ? std::move(state) : std::make_shared<const SessionState>()) {
    // A stable sort keeps rows of equal identifier in the order given, so the first one wins
    // below.
    std::stable_sort(rows.begin(), rows.end(), Before);
    for (HandlerRow& row : rows) {
        // Skipped before the duplicate check, so a row without a handler does not block a later
        // row of the same identifier.
        if (!row.handle) continue;
        if (!rows_.empty() && rows_.back().id == row.id) {
            engine::Log::Errorf("A handler for message id {} is already registered.",
                                static_cast<int32_t>(row.id));
            continue;
        }
        rows_.push_back(std::move(row));
    }
}

const HandlerRow* HandlerTable::Find(int32_t id) const {
    const auto it = std::lower_bound(
        rows_.begin(), rows_.end(), id,
        [](const HandlerRow& row, int32_t value) { return static_cast<int32_t>(row.id) < value; });
    // lower_bound yields the first row not below the identifier: with rows 1, 3 and 7, looking up
    // 4 lands on 7, so equality must still be checked.
    return it != rows_.end() && static_cast<int32_t>(it->id) == id ? &*it : nullptr;
}

bool HandlerTable::Holds(HandlerNeeds needs) const {
    switch (needs) {
        case HandlerNeeds::Any:
            return true;
        case HandlerNeeds::LoggedIn:
            return state_->LoggedIn();
        case HandlerNeeds::InWorld:
            return state_->InWorld();
    }
    return false;
}

// This table stays as it is; the copy shares its session state. A row with an empty handler leaves
// the identifier without any row, since the constructor skips it.
std::shared_ptr<const HandlerTable> HandlerTable::With(HandlerRow row) const {
    std::vector<HandlerRow> rows;
    rows.reserve(rows_.size() + 1);
    for (const HandlerRow& r : rows_)
        if (r.id != row.id) rows.push_back(r);
    rows.push_back(std::move(row));
    return std::make_shared<const HandlerTable>(std::move(rows), unhandled_, state_);
}

void DispatchMessage(std::vector<uint8_t>&& body) {
    Packet packet(std::move(body));
    try {
        const int32_t id = packet.ReadInt();
        const HandlerTable* table = Client::packetHandlers.get();
        const HandlerRow* row = table != nullptr ? table->Find(id) : nullptr;
        if (row == nullptr) throw std::out_of_range("No handler for message id " + std::to_string(id) + ".");
        if (table->Holds(row->needs)) {
            row->handle(packet);
        } else {
            engine::Log::Infof("Message {} ({}) arrived outside its state and was dropped.", row->name, id);
        }
    } catch (...) {
        engine::Log::Error(DescribeError(std::current_exception()));
    }
    // Outside the try block, so the buffer goes back after a handled, dropped or failed message
    // alike.
    BodyPool::Return(packet.Release());
}

}  // namespace tessera
