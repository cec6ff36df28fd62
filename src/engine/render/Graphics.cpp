/*
 * Collects a frame's triangles and hands them to the output device in sorted batches. Begin opens
 * the list, Add copies each submission into shared vertex and index arrays, and Flush sorts the
 * items, merges neighbours of equal state and draws them. The Graphics functions pack their
 * arguments into a DrawState and take the next submission number. Whatever is added outside Begin
 * and Flush, or while no device is set, is dropped.
 */
#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/render/RenderQueue.h"

namespace engine {

RenderQueue& RenderQueue::Instance() {
    static RenderQueue queue;
    return queue;
}

// Removing the device also closes an open frame. Setting one does not open a frame; that takes the
// next Begin.
void RenderQueue::SetOutput(RenderDevice* device) {
    device_ = device;
    if (!device) Cancel();
}

void RenderQueue::Begin() {
    accepting_ = device_ != nullptr;
    submissions_ = 0;
    items_.clear();
    vertices_.clear();
    indices_.clear();
}

void RenderQueue::Add(const SortKey& key, const DrawState& state, std::span<const Vertex> vertices,
                      std::span<const uint32_t> indices, uint64_t sequence) {
    if (!accepting_ || vertices.empty() || indices.size() < 3) return;
    // The item keeps offsets, not pointers, because the shared arrays may move as they grow. Its
    // index count is cut to whole triangles: 8 indices give 8 / 3 * 3 = 6.
    Item item{key,
              sequence,
              state,
              static_cast<uint32_t>(vertices_.size()),
              static_cast<uint32_t>(vertices.size()),
              static_cast<uint32_t>(indices_.size()),
              static_cast<uint32_t>(indices.size() / 3 * 3)};
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.begin() + item.indexCount);
    items_.push_back(item);
}

void RenderQueue::Cancel() {
    accepting_ = false;
    items_.clear();
}

void RenderQueue::Flush() {
    RenderDevice* device = device_;
    bool wasAccepting = accepting_;
    // Closed before any drawing, so that an Add made from within the device's Draw is dropped and
    // cannot grow the arrays being read.
    accepting_ = false;
    if (!device || !wasAccepting) {
        items_.clear();
        return;
    }
    order_.resize(items_.size());
    for (uint32_t i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Sorts positions, not the items themselves. std::sort does not keep equal elements in order,
    // so the sequence number has to decide within one pass, layer and order.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        if (x.key.pass != y.key.pass) return x.key.pass < y.key.pass;
        if (x.key.layer != y.key.layer) return x.key.layer < y.key.layer;
        if (x.key.order != y.key.order) return x.key.order < y.key.order;
        return x.sequence < y.sequence;
    });
    size_t i = 0;
    while (i < order_.size()) {
        const DrawState& state = items_[order_[i]].state;
        batchVertices_.clear();
        batchIndices_.clear();
        size_t j = i;
        // Only neighbours in the sorted order are merged, so batching cannot change what covers
        // what: states A, A, B, A make three Draw calls.
        for (; j < order_.size() && items_[order_[j]].state == state; ++j) {
            const Item& item = items_[order_[j]];
            // Indices count from their own item's first vertex. After a quad of four vertices, the
            // next item's 0, 1, 2 become 4, 5, 6.
            uint32_t base = static_cast<uint32_t>(batchVertices_.size());
            batchVertices_.insert(batchVertices_.end(), vertices_.begin() + item.firstVertex,
                                  vertices_.begin() + item.firstVertex + item.vertexCount);
            for (uint32_t k = 0; k < item.indexCount; ++k) {
                uint32_t index = indices_[item.firstIndex + k];
                // An index outside its own item's vertices is a caller bug; it must not reach into a
                // neighbour.
                batchIndices_.push_back(index < item.vertexCount ? base + index : base);
            }
        }
        device->Draw(state, batchVertices_, batchIndices_);
        i = j;
    }
    items_.clear();
}

int Graphics::screenWidth() {
    RenderDevice* device = RenderQueue::Instance().device();
    return device ? device->width() : 0;
}

int Graphics::screenHeight() {
    RenderDevice* device = RenderQueue::Instance().device();
    return device ? device->height() : 0;
}

bool Graphics::isAcceptingDraws() {
    return RenderQueue::Instance().accepting();
}

void Graphics::DrawTriangles(const SortKey& key, const Texture* texture, BlendMode blend,
                             std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                             const ClipRect* clip) {
    DrawState state;
    state.texture = texture;
    state.blend = blend;
    if (clip) {
        state.clipped = true;
        state.clip = *clip;
    }
    RenderQueue& queue = RenderQueue::Instance();
    queue.Add(key, state, vertices, indices, queue.NextSubmissionSequence());
}

void Graphics::DrawQuad(const SortKey& key, const Texture* texture, BlendMode blend, const Vertex (&quad)[4],
                        const ClipRect* clip) {
    static constexpr uint32_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(key, texture, blend, std::span<const Vertex>(quad, 4), kQuadIndices, clip);
}

}  // namespace engine
