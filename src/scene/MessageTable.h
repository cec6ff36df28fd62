#pragma once

#include <memory>

#include "net/HandlerTable.h"

namespace tessera::scene {

// The client's message table: one row per server message that some subsystem
// handles, and the list of those no subsystem handles yet. Built on first use
// and shared by every connection attempt; the account's and the world's state
// answer the rows' state checks.
std::shared_ptr<const HandlerTable> GameMessageTable();

}  // namespace tessera::scene
