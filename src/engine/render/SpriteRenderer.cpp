#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/render/RenderQueue.h"

namespace engine {

namespace {

// Renderers hold the address of `sprite`, which is the first member of a
// standard-layout type, so the entry is reached from it without a search.
// A slot's entry is one of these too, made apart from the table and deleted with its last holder
// (the slot's handle counts as one).
struct Shown {
    std::shared_ptr<Sprite> sprite;  // empty while no renderer shows it (table entries)
    size_t renderers = 0;
    bool slot = false;
};
static_assert(std::is_standard_layout_v<Shown>);

// Entries are node-based, so renderers can point at them while others come and go. An entry whose
// last renderer let go stays (empty) for the next sprite at that address: tiles that animate switch
// sprites every few frames and must not allocate for it. Empty entries are swept once they
// outnumber the shown ones.
struct ShownSprites {
    std::unordered_map<const Sprite*, Shown> entries;
    size_t empty = 0;
    const std::shared_ptr<Sprite> none;

    const std::shared_ptr<Sprite>* Hold(std::shared_ptr<Sprite>&& sprite) {
        if (!sprite) return &none;
        auto [it, added] = entries.try_emplace(sprite.get());
        Shown& shown = it->second;
        if (shown.renderers++ == 0) {
            if (!added) --empty;
            shown.sprite = std::move(sprite);
        }
        if (added && empty > 1024 && empty > entries.size() / 2) Sweep();
        return &shown.sprite;
    }

    // One more renderer for an entry that some renderer holds already.
    void Share(const std::shared_ptr<Sprite>* held) {
        if (held == &none) return;
        ++reinterpret_cast<Shown*>(const_cast<std::shared_ptr<Sprite>*>(held))->renderers;
    }

    void Release(const std::shared_ptr<Sprite>* held) {
        if (held == &none) return;
        // Every held table entry shows its sprite, so its node is still in the map.
        Shown& shown = *reinterpret_cast<Shown*>(const_cast<std::shared_ptr<Sprite>*>(held));
        if (--shown.renderers > 0) return;
        if (shown.slot) {
            delete &shown;
            return;
        }
        ++empty;
        // Last: the sprite (and maybe its texture) may be freed here.
        std::shared_ptr<Sprite> last = std::move(shown.sprite);
    }

    void Sweep() {
        std::erase_if(entries, [](const auto& entry) { return entry.second.renderers == 0; });
        empty = 0;
    }
};

// Whether two sprites are drawn over the same local rectangle, so that
// swapping one for the other leaves the renderer's bounds as they were. A
// sprite's texture, rectangle, pivot and scale are fixed when it is made, and
// its local bounds follow from the size, pivot and scale alone; comparing
// those spares the division on the path of every animated tile.
bool SameBounds(const Sprite* a, const Sprite* b) {
    if (a == b) return true;
    const bool drawnA = a != nullptr && a->texture() != nullptr;
    const bool drawnB = b != nullptr && b->texture() != nullptr;
    if (!drawnA || !drawnB) return drawnA == drawnB;
    return a->rect().width == b->rect().width && a->rect().height == b->rect().height &&
           a->pivot().x == b->pivot().x && a->pivot().y == b->pivot().y &&
           a->pixelsPerUnit() == b->pixelsPerUnit();
}

ShownSprites& Table() {
    // Never destroyed: renderers of a scene torn down during exit still let go of their sprites.
    static ShownSprites* table = new ShownSprites();
    return *table;
}

bool IsSlot(const std::shared_ptr<Sprite>* held) {
    return held != &Table().none && reinterpret_cast<const Shown*>(held)->slot;
}

}  // namespace

SpriteSlot::SpriteSlot() : entry_(&(new Shown{nullptr, 1, true})->sprite) {}

SpriteSlot::~SpriteSlot() {
    Table().Release(entry_);
}

bool SpriteSlot::Set(std::shared_ptr<Sprite> sprite) {
    auto& held = const_cast<std::shared_ptr<Sprite>&>(*entry_);
    if (sprite == held) return true;
    const bool sameBounds = SameBounds(sprite.get(), held.get());
    // Last: the old sprite (and maybe its texture) may be freed here.
    std::shared_ptr<Sprite> previous = std::exchange(held, std::move(sprite));
    return sameBounds;
}

SpriteRenderer::SpriteRenderer() : sprite_(Table().Hold(nullptr)) {}

SpriteRenderer::SpriteRenderer(std::shared_ptr<Sprite> sprite) : sprite_(Table().Hold(std::move(sprite))) {}

SpriteRenderer::~SpriteRenderer() {
    Table().Release(sprite_);
}

size_t SpriteRenderer::shownSpriteCount() {
    const ShownSprites& table = Table();
    return table.entries.size() - table.empty;
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    // A sprite of its own: a renderer in a slot leaves it even for the sprite the slot shows.
    if (sprite == *sprite_ && !IsSlot(sprite_)) return;
    const bool sameBounds = SameBounds(sprite.get(), sprite_->get());
    const std::shared_ptr<Sprite>* previous = sprite_;
    sprite_ = Table().Hold(std::move(sprite));
    Table().Release(previous);
    // Animated tiles swap between sprites of one size every few frames; the
    // culling cache only needs telling when the drawn rectangle changes.
    if (!sameBounds) MarkBoundsDirty();
}

void SpriteRenderer::ShowSpriteOf(const SpriteRenderer& other) {
    if (sprite_ == other.sprite_) return;
    const bool sameBounds = SameBounds(other.sprite_->get(), sprite_->get());
    Table().Share(other.sprite_);
    const std::shared_ptr<Sprite>* previous = sprite_;
    sprite_ = other.sprite_;
    Table().Release(previous);
    if (!sameBounds) MarkBoundsDirty();
}

void SpriteRenderer::ShowSlot(const SpriteSlot& slot) {
    if (sprite_ == slot.entry_) return;
    const bool sameBounds = SameBounds(slot.entry_->get(), sprite_->get());
    Table().Share(slot.entry_);
    const std::shared_ptr<Sprite>* previous = sprite_;
    sprite_ = slot.entry_;
    Table().Release(previous);
    if (!sameBounds) MarkBoundsDirty();
}

void SpriteRenderer::SetFlipX(bool value) {
    if (value == flipX_) return;
    flipX_ = value;
    MarkBoundsDirty();
}

void SpriteRenderer::SetFlipY(bool value) {
    if (value == flipY_) return;
    flipY_ = value;
    MarkBoundsDirty();
}

namespace {
// Flipping mirrors the sprite about its pivot, like a negative scale.
Rect FlippedLocalBounds(const Sprite& sprite, bool flipX, bool flipY) {
    Rect r = sprite.localBounds();
    if (flipX) r.x = -r.xMax();
    if (flipY) r.y = -r.yMax();
    return r;
}
}  // namespace

Rect SpriteRenderer::worldBounds() const {
    const Sprite* sprite = sprite_->get();
    if (!sprite || !sprite->texture()) return {};
    Rect local = FlippedLocalBounds(*sprite, flipX_, flipY_);
    const Transform::Affine& m = transform()->worldMatrix();
    Vector2 corners[4] = {m.Apply({local.xMin(), local.yMin()}), m.Apply({local.xMax(), local.yMin()}),
                          m.Apply({local.xMax(), local.yMax()}), m.Apply({local.xMin(), local.yMax()})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vector2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void SpriteRenderer::Draw(const RenderView& view) {
    const Sprite* sprite = sprite_->get();
    if (!sprite || !sprite->texture() || color.a <= 0.0f) return;
    const Sprite& s = *sprite;
    Rect local = s.localBounds();
    float u0 = s.uMin(), u1 = s.uMax(), vTop = s.vTop(), vBottom = s.vBottom();
    if (flipX_) {
        local.x = -local.xMax();
        std::swap(u0, u1);
    }
    if (flipY_) {
        local.y = -local.yMax();
        std::swap(vTop, vBottom);
    }
    const Transform::Affine& m = transform()->worldMatrix();
    Vertex quad[4] = {
        {view.ToPixel(m.Apply({local.xMin(), local.yMax()})), {u0, vTop}, color},
        {view.ToPixel(m.Apply({local.xMax(), local.yMax()})), {u1, vTop}, color},
        {view.ToPixel(m.Apply({local.xMax(), local.yMin()})), {u1, vBottom}, color},
        {view.ToPixel(m.Apply({local.xMin(), local.yMin()})), {u0, vBottom}, color},
    };
    static constexpr uint32_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    DrawState state;
    state.texture = s.texture().get();
    state.blend = blendMode();
    RenderQueue::Instance().Add(sortKey(), state, quad, kQuad, creationNumber());
}

}  // namespace engine
