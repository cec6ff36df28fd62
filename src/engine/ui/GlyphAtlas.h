#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/Font.h"

namespace engine {

// Where a rasterised glyph lives in the atlas. Offsets are from the pen on the
// baseline, y down, in pixels.
struct GlyphEntry {
    int page = -1;  // -1: nothing to draw (a space)
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
};

// Pages of white glyph coverage (RGBA, straight alpha) shared by every text.
// A glyph is rasterised once per style, pixel size and outline thickness; a
// static screen therefore rasterises nothing per frame. The returned entry is
// valid until the next Get.
class GlyphAtlas {
public:
    struct Page {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0xAARRGGBB-independent: bytes are R, G, B, A in memory
        uint64_t version = 0;          // changes whenever pixels change; unique across resets
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };

    static GlyphAtlas& Default();
    explicit GlyphAtlas(Font& font, int pageSize = 1024, int maxPages = 8);

    const GlyphEntry& Get(FontStyle style, int px, int outline, char32_t cp);

    const std::vector<Page>& pages() const { return pages_; }
    // How many glyphs were rasterised since creation.
    uint64_t rasterizedCount() const { return rasterized_; }
    // How often the atlas filled up and was emptied.
    int resets() const { return resets_; }

private:
    bool Place(int w, int h, int& page, int& x, int& y);

    Font& font_;
    int pageSize_;
    std::vector<Page> pages_;
    std::unordered_map<uint64_t, GlyphEntry> entries_;
    uint64_t rasterized_ = 0;
    int maxPages_;
    int resets_ = 0;
    uint64_t versionCounter_ = 0;
    GlyphBitmap scratch_;
};

}  // namespace engine
