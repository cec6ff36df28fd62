#pragma once

namespace tessera::test {

// A small scene that exercises the drawing paths: a tiled floor, sprites in several sorting layers,
// a mirrored and a rotated sprite, additive glows and a sagging line, with a camera following a mover.
void BuildDemoScene();

}  // namespace tessera::test
