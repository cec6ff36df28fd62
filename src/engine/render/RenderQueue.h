#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Graphics.h"
#include "engine/render/RenderDevice.h"

namespace engine {

// Collects one frame's triangles, then sorts them by SortKey (stable) and hands them to the output,
// merging neighbours that share texture, blend and clip into one draw call.
// Buffers are reused from frame to frame.
class RenderQueue {
public:
    static RenderQueue& Instance();

    // The output frames go to; it stays current between frames (sizes are read from it).
    void SetOutput(RenderDevice* device);
    RenderDevice* device() const { return device_; }
    void Begin();
    bool accepting() const { return accepting_; }
    // Equal keys draw in ascending `sequence`: renderers pass their creation number, direct
    // Graphics submissions come after them in submission order.
    void Add(const SortKey& key, const DrawState& state, std::span<const Vertex> vertices,
             std::span<const uint32_t> indices, uint64_t sequence);
    static constexpr uint64_t kSubmissionSequenceBase = uint64_t{1} << 62;
    // Sorts and draws everything submitted since Begin; submissions stop until the next Begin.
    void Flush();
    // Drops the frame without drawing.
    void Cancel();

    size_t itemCount() const { return items_.size(); }
    uint64_t NextSubmissionSequence() { return kSubmissionSequenceBase + submissions_++; }

private:
    struct Item {
        SortKey key;
        uint64_t sequence;
        DrawState state;
        uint32_t firstVertex;
        uint32_t vertexCount;
        uint32_t firstIndex;
        uint32_t indexCount;
    };

    RenderDevice* device_ = nullptr;
    bool accepting_ = false;
    std::vector<Item> items_;
    std::vector<uint32_t> order_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Vertex> batchVertices_;
    std::vector<uint32_t> batchIndices_;
    uint64_t submissions_ = 0;
};

}  // namespace engine
