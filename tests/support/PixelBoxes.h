#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tessera::test {

// A captured frame: RGBA rows, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// An output-pixel box, top-left origin, x1/y1 exclusive.
struct Box {
    int x0, y0, x1, y1;
    int Area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

inline bool Inside(const Box& inner, const Box& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

inline bool Overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// How many pixels of the box (clipped to the frame) satisfy pred(rgba).
template <typename Pred>
int Count(const Pixels& p, const Box& b, Pred pred) {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(p.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(p.width, b.x1); ++x)
            n += pred(p.At(x, y)) ? 1 : 0;
    return n;
}

}  // namespace tessera::test
