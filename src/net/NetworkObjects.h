#pragma once

#include <memory>

#include "net/NetSettings.h"

namespace tessera {

class Client;
class HandlerTable;

// Adds the network objects to the current scene: a "ThreadManager" object that
// runs the main-thread queue every frame and a "Client" object that connects
// to the server once the scene starts and dispatches through `handlers`.
// Returns the client component.
Client* AddNetworkObjects(const NetSettings& settings,
                          std::shared_ptr<const HandlerTable> handlers = nullptr);

}  // namespace tessera
