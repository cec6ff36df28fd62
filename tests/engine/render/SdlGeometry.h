#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render/Graphics.h"

namespace tessera::test {

// Draws `vertices` by `indices` with SDL's own geometry call, colours rounded
// to bytes as SDL takes them: the reference the renderer's fast paths must
// match pixel for pixel.
template <typename Indices>
void SdlRenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture,
                       const std::vector<engine::Vertex>& vertices, const Indices& indices) {
    auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::vector<SDL_Vertex> v;
    v.reserve(vertices.size());
    for (const engine::Vertex& x : vertices)
        v.push_back({{x.position.x, x.position.y},
                     {byte(x.color.r), byte(x.color.g), byte(x.color.b), byte(x.color.a)},
                     {x.uv.x, x.uv.y}});
    std::vector<int> idx(indices.begin(), indices.end());
    SDL_RenderGeometry(renderer, texture, v.data(), static_cast<int>(v.size()), idx.data(),
                       static_cast<int>(idx.size()));
}

}  // namespace tessera::test
