/*
 * Creates the queue's object before the client's, and moves the handler table on to the client
 * component.
 */
#include "net/NetworkObjects.h"

#include "engine/core/GameObject.h"
#include "net/Client.h"
#include "net/ThreadManager.h"

namespace tessera {

Client* AddNetworkObjects(const NetSettings& settings, std::shared_ptr<const HandlerTable> handlers) {
    engine::GameObject::Create("ThreadManager")->AddComponent<ThreadManager>();
    return engine::GameObject::Create("Client")->AddComponent<Client>(settings, std::move(handlers));
}

}  // namespace tessera
