#include "engine/render/CullingGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
bool Overlaps(const Rect& b, const Rect& v) {
    return !(b.xMax() < v.xMin() || b.xMin() > v.xMax() || b.yMax() < v.yMin() || b.yMin() > v.yMax());
}
bool Empty(const Rect& b) {
    return b.width <= 0.0f && b.height <= 0.0f;
}
}  // namespace

CullingGrid& CullingGrid::Instance() {
    static CullingGrid grid;
    return grid;
}

int CullingGrid::Cell(float v) {
    float c = std::floor(v / kCellSize);
    return static_cast<int>(std::clamp(c, -1.0e9f, 1.0e9f));
}

void CullingGrid::Add(Renderer* renderer) {
    int slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    }
    entries_[static_cast<size_t>(slot)] = Entry{};
    entries_[static_cast<size_t>(slot)].renderer = renderer;
    renderer->cullSlot_ = slot;
    ++count_;
    ToDynamic(slot);
}

void CullingGrid::Remove(Renderer* renderer) {
    int slot = renderer->cullSlot_;
    if (slot < 0 || slot >= static_cast<int>(entries_.size())) return;
    Unlink(slot);
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (e.dynamicIndex >= 0) {
        int last = dynamic_.back();
        dynamic_[static_cast<size_t>(e.dynamicIndex)] = last;
        entries_[static_cast<size_t>(last)].dynamicIndex = e.dynamicIndex;
        dynamic_.pop_back();
    }
    e = Entry{};
    free_.push_back(slot);
    renderer->cullSlot_ = -1;
    --count_;
    // A renderer destroyed while the last query's results are still held must not be visited.
    std::erase(visible_, renderer);
}

void CullingGrid::MarkDirty(Renderer* renderer) {
    int slot = renderer->cullSlot_;
    if (slot < 0) return;
    ToDynamic(slot);
    Entry& e = entries_[static_cast<size_t>(slot)];
    e.stillFrames = 0;
    e.stamp = 0;  // refreshed at the next query, whatever the versions say
}

void CullingGrid::Unlink(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (!e.inGrid) return;
    for (int x = e.x0; x <= e.x1; ++x)
        for (int y = e.y0; y <= e.y1; ++y) {
            auto it = cells_.find(Key(x, y));
            if (it == cells_.end()) continue;
            auto& list = it->second;
            auto pos = std::find(list.begin(), list.end(), slot);
            if (pos != list.end()) {
                *pos = list.back();
                list.pop_back();
            }
            // An emptied cell is kept: renderers that settle again reuse its storage.
        }
    e.inGrid = false;
    e.renderer->WatchTransform(false);
}

void CullingGrid::ToDynamic(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    Unlink(slot);
    if (e.dynamicIndex >= 0) return;
    e.dynamicIndex = static_cast<int>(dynamic_.size());
    dynamic_.push_back(slot);
}

void CullingGrid::ToGrid(int slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (Empty(e.bounds)) return;  // nothing to find; stays on the per-frame list
    int x0 = Cell(e.bounds.xMin()), x1 = Cell(e.bounds.xMax());
    int y0 = Cell(e.bounds.yMin()), y1 = Cell(e.bounds.yMax());
    if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCells) return;
    if (e.dynamicIndex >= 0) {
        int last = dynamic_.back();
        dynamic_[static_cast<size_t>(e.dynamicIndex)] = last;
        entries_[static_cast<size_t>(last)].dynamicIndex = e.dynamicIndex;
        dynamic_.pop_back();
        e.dynamicIndex = -1;
    }
    e.x0 = x0;
    e.x1 = x1;
    e.y0 = y0;
    e.y1 = y1;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            cells_[Key(x, y)].push_back(slot);
    e.inGrid = true;
    // The bounds were just read, so the transform reports the next change.
    e.renderer->WatchTransform(true);
}

bool CullingGrid::Refresh(Entry& e) {
    Renderer* r = e.renderer;
    if (!e.transform) e.transform = r->transform();
    uint32_t tv = e.transform ? e.transform->version() : 0;
    if (tv == e.transformVersion && r->boundsVersion_ == e.boundsVersion && !r->boundsChangeEveryFrame() &&
        e.stamp != 0)
        return false;
    e.transformVersion = tv;
    e.boundsVersion = r->boundsVersion_;
    e.bounds = r->worldBounds();
    return true;
}

void CullingGrid::Collect(const Rect& view) {
    visible_.clear();
    ++frame_;
    if (frame_ == 0) frame_ = 1;

    // Renderers on the per-frame list: refresh, test, and settle the ones that stay still.
    for (size_t i = 0; i < dynamic_.size();) {
        int slot = dynamic_[i];
        Entry& e = entries_[static_cast<size_t>(slot)];
        bool changed = Refresh(e);
        e.stamp = frame_;
        // Saturates: renderers whose bounds change every frame stay here however long they are still.
        if (changed) {
            e.stillFrames = 0;
        } else if (e.stillFrames < kStillFramesBeforeGrid) {
            ++e.stillFrames;
        }
        if (e.renderer->isActiveAndEnabled() && !Empty(e.bounds) && Overlaps(e.bounds, view))
            visible_.push_back(e.renderer);
        if (e.stillFrames >= kStillFramesBeforeGrid && !e.renderer->boundsChangeEveryFrame()) {
            ToGrid(slot);
            if (e.dynamicIndex < 0) continue;  // dynamic_[i] now holds another slot
            e.stillFrames = 0;                 // too big for the grid; check again later
        }
        ++i;
    }

    // Cells in view. Renderers found to have moved are handled after the walk, which must not
    // change the cell lists it is reading.
    moved_.clear();
    auto visitCell = [&](const std::vector<int>& list) {
        for (int slot : list) {
            Entry& e = entries_[static_cast<size_t>(slot)];
            if (e.stamp == frame_) continue;
            e.stamp = frame_;
            if (Refresh(e)) {
                moved_.push_back(slot);
                continue;
            }
            if (e.renderer->isActiveAndEnabled() && Overlaps(e.bounds, view)) visible_.push_back(e.renderer);
        }
    };
    int cx0 = Cell(view.xMin()), cx1 = Cell(view.xMax());
    int cy0 = Cell(view.yMin()), cy1 = Cell(view.yMax());
    if (static_cast<int64_t>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > static_cast<int64_t>(cells_.size()) * 4) {
        // A view wider than the world: walking the cells that exist is cheaper.
        for (const auto& [key, list] : cells_)
            visitCell(list);
    } else {
        for (int x = cx0; x <= cx1; ++x)
            for (int y = cy0; y <= cy1; ++y) {
                auto it = cells_.find(Key(x, y));
                if (it != cells_.end()) visitCell(it->second);
            }
    }
    for (int slot : moved_) {
        Entry& e = entries_[static_cast<size_t>(slot)];
        ToDynamic(slot);
        e.stillFrames = 0;
        if (e.renderer->isActiveAndEnabled() && !Empty(e.bounds) && Overlaps(e.bounds, view))
            visible_.push_back(e.renderer);
    }
}

}  // namespace engine
