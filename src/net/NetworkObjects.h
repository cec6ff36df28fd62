#pragma once

#include "net/NetSettings.h"

namespace tessera {

class Client;

// Adds the network objects to the current scene: a "ThreadManager" object that
// runs the main-thread queue every frame and a "Client" object that connects
// to the server once the scene starts. Returns the client component.
Client* AddNetworkObjects(const NetSettings& settings);

}  // namespace tessera
