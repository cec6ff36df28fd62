/*
 * Packs glyph bitmaps into square pages and remembers where each one went. Get looks up a packed
 * key and, on a miss, has the font rasterise into a reused scratch bitmap, asks Place for a spot
 * and copies the coverage in. Only the last page takes new glyphs, filled in shelves of increasing
 * y; when a page is needed beyond the limit, pages and entries are dropped together.
 */
#include "engine/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// One pixel of empty border keeps bilinear sampling from bleeding neighbours in.
constexpr int kPadding = 1;

uint64_t EntryKey(FontStyle style, int px, int outline, char32_t cp) {
    return (static_cast<uint64_t>(style) << 62) | (static_cast<uint64_t>(outline & 0x3F) << 53) |
           (static_cast<uint64_t>(px & 0x3FF) << 32) | cp;
}

}  // namespace

GlyphAtlas& GlyphAtlas::Default() {
    static GlyphAtlas atlas(Font::Default());
    return atlas;
}

GlyphAtlas::GlyphAtlas(Font& font, int pageSize, int maxPages)
    : font_(font), pageSize_(std::max(64, pageSize)), maxPages_(std::max(1, maxPages)) {}

// The first pass tries the last page, the second a new one. Sizes include the border, and anything
// too big for a page is refused before the loop, so it never triggers a reset.
bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    w += kPadding;
    h += kPadding;
    if (w > pageSize_ || h > pageSize_) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pages_.empty() || attempt == 1) {
            if (static_cast<int>(pages_.size()) >= maxPages_) {
                // Full: start over rather than grow without bound (every zoom
                // level of a world label is a new pixel size). Glyphs still in
                // use are rasterised again on their next draw.
                pages_.clear();
                // Entries hold page indices, so they must not outlive the pages.
                entries_.clear();
                ++resets_;
            }
            Page p;
            p.width = p.height = pageSize_;
            p.pixels.assign(static_cast<size_t>(pageSize_) * pageSize_, 0u);
            p.shelfX = p.shelfY = kPadding;
            pages_.push_back(std::move(p));
        }
        Page& p = pages_.back();
        // With width 1024 and shelfX 1000, a padded width of 30 would reach 1030, so a new shelf
        // opens below the tallest glyph of this one.
        if (p.shelfX + w > p.width) {
            p.shelfY += p.shelfHeight;
            p.shelfX = kPadding;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h <= p.height) {
            page = static_cast<int>(pages_.size()) - 1;
            x = p.shelfX;
            y = p.shelfY;
            p.shelfX += w;
            p.shelfHeight = std::max(p.shelfHeight, h);
            return true;
        }
    }
    return false;
}

const GlyphEntry& GlyphAtlas::Get(FontStyle style, int px, int outline, char32_t cp) {
    px = std::clamp(px, 1, Font::kMaxPixelSize);
    outline = std::clamp(outline, 0, 63);
    uint64_t key = EntryKey(style, px, outline, cp);
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;
    GlyphEntry entry;
    ++rasterized_;
    if (font_.Rasterize(style, px, outline, cp, scratch_)) {
        int page, x, y;
        if (Place(scratch_.width, scratch_.height, page, x, y)) {
            Page& p = pages_[page];
            for (int row = 0; row < scratch_.height; ++row) {
                auto* dst = reinterpret_cast<uint8_t*>(&p.pixels[static_cast<size_t>(y + row) * p.width + x]);
                const uint8_t* src = &scratch_.alpha[static_cast<size_t>(row) * scratch_.width];
                for (int col = 0; col < scratch_.width; ++col) {
                    dst[col * 4 + 0] = 255;
                    dst[col * 4 + 1] = 255;
                    dst[col * 4 + 2] = 255;
                    dst[col * 4 + 3] = src[col];
                }
            }
            p.version = ++versionCounter_;
            entry = GlyphEntry{page, x, y, scratch_.width, scratch_.height, scratch_.left, scratch_.top};
        }
    }
    // Inserted only after Place, which may clear the map. Failures are stored too, with page -1,
    // so a space is not rasterised again on each request.
    return entries_.emplace(key, entry).first->second;
}

}  // namespace engine
