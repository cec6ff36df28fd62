#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Rect.h"

namespace engine {

class Renderer;
class Transform;

// Finds the renderers whose bounds overlap a view without visiting the whole world.
// Renderers that have not moved for a while sit in a uniform grid of cells; the rest (new, moved,
// changed, or with bounds that change every frame) are checked every frame. A still renderer's
// transform reports its next change, which puts the renderer back on the per-frame list at once,
// and a sprite or flip change is reported too; so a frame costs what is in view and what moves,
// not the size of the world.
class CullingGrid {
public:
    static CullingGrid& Instance();

    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    // The renderer's bounds changed without its transform moving (new sprite, flip, points).
    void MarkDirty(Renderer* renderer);

    // Calls visit(renderer) for each active renderer whose bounds overlap `view`, once each.
    template <typename Visit>
    void Query(const Rect& view, Visit&& visit) {
        Collect(view);
        for (Renderer* r : visible_)
            visit(r);
    }

    size_t size() const { return count_; }
    size_t dynamicCount() const { return dynamic_.size(); }

    static constexpr float kCellSize = 8.0f;
    static constexpr int kStillFramesBeforeGrid = 30;
    // How many frames late a still renderer that moves may show at the latest (it shows at once).
    static constexpr int kSweepFrames = 16;
    // Renderers covering more cells than this stay on the per-frame list.
    static constexpr int kMaxCells = 64;

private:
    struct Entry {
        Renderer* renderer = nullptr;
        const Transform* transform = nullptr;  // the renderer's, kept to check movement cheaply
        Rect bounds;
        uint32_t transformVersion = 0;
        uint16_t boundsVersion = 0;
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // covered cells, inclusive
        int dynamicIndex = -1;
        uint32_t stamp = 0;
        // Frames without a change, saturating at kStillFramesBeforeGrid; kept
        // small because there is an entry per tile and per shadow.
        uint16_t stillFrames = 0;
        bool inGrid = false;
    };

    void Collect(const Rect& view);
    bool Refresh(Entry& e);  // true when the bounds changed
    void ToDynamic(int slot);
    void ToGrid(int slot);
    void Unlink(int slot);
    static int64_t Key(int x, int y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }
    static int Cell(float v);

    std::vector<Entry> entries_;
    std::vector<int> free_;
    std::vector<int> dynamic_;
    std::unordered_map<int64_t, std::vector<int>> cells_;
    std::vector<Renderer*> visible_;
    std::vector<int> moved_;
    size_t count_ = 0;
    uint32_t frame_ = 0;
};

}  // namespace engine
