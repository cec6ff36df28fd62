#pragma once

namespace tessera::scene {

// Connects the screens and the world model both ways: the world's entering,
// loading and leaving drive the current controller's screens, and the screens
// read and set the world name and price and send the enter request through
// the world model whenever one exists.
void LinkWorld();

}  // namespace tessera::scene
