/*
 * Finds four font files once, then serves metrics, advances, kerning and cropped glyph bitmaps
 * from SDL_ttf faces opened on demand. Face is the common gate: the other queries get their face
 * through it, and it returns null once the font is unavailable, in which case they fall back to
 * estimates, zero or false. Faces, metrics and advances are cached in maps under packed integer
 * keys, so sizes are clamped before a key is built. Bitmaps are not cached here.
 */
#include "engine/ui/Font.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Both substitution calls must precede FcFontMatch, which returns the nearest installed font
// rather than insisting on an exact one. An empty result means no file was found.
std::string FindFontFile(FcConfig* config, const char* pattern) {
    std::string path;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return path;
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the match pattern, so it is copied before FcPatternDestroy
            // frees it.
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return path;
}

// Size takes the low 20 bits, outline starts at bit 20 and style at bit 40; with sizes up to 400
// and outlines up to 64 the fields cannot overlap.
uint64_t FaceKey(FontStyle style, int px, int outline) {
    return (static_cast<uint64_t>(style) << 40) | (static_cast<uint64_t>(outline) << 20) |
           static_cast<uint64_t>(px);
}

uint64_t GlyphKey(FontStyle style, int px, char32_t cp) {
    return (static_cast<uint64_t>(style) << 62) | (static_cast<uint64_t>(px) << 32) | cp;
}

}  // namespace

Font& Font::Default() {
    static Font font;
    return font;
}

Font::Font() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Could not start the font renderer: ") + TTF_GetError());
        return;
    }
    static const char* patterns[4] = {"DejaVu Sans:style=Book", "DejaVu Sans:style=Bold",
                                      "DejaVu Sans:style=Oblique", "DejaVu Sans:style=Bold Oblique"};
    // A private configuration, released once the four files are known.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        for (int i = 0; i < 4; ++i)
            paths_[i] = FindFontFile(config, patterns[i]);
        FcConfigDestroy(config);
    }
    // Styles without a file borrow the regular one, so availability hangs on paths_[0] alone.
    for (int i = 1; i < 4; ++i) {
        if (paths_[i].empty()) paths_[i] = paths_[0];
    }
    available_ = !paths_[0].empty();
    if (!available_) Log::Error("No interface font found (DejaVu Sans)");
}

Font::~Font() {
    // The process is ending; TTF_Quit would race with static destruction order
    // of other SDL users, so faces are closed and TTF is left running.
    for (auto& [key, face] : faces_)
        TTF_CloseFont(face);
}

_TTF_Font* Font::Face(FontStyle style, int px, int outline) {
    if (!available_) return nullptr;
    px = std::clamp(px, 1, kMaxPixelSize);
    outline = std::clamp(outline, 0, 64);
    uint64_t key = FaceKey(style, px, outline);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    TTF_Font* face = TTF_OpenFont(Path(style).c_str(), px);
    if (!face) {
        Log::Error(std::string("Could not open font: ") + TTF_GetError());
        // One failed open disables the font, so later calls return null at the top without
        // retrying or logging again.
        available_ = false;
        return nullptr;
    }
    TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(face, 1);
    // The outline is a setting of the open face, so each thickness needs its own face and its own
    // key.
    if (outline > 0) TTF_SetFontOutline(face, outline);
    faces_.emplace(key, face);
    return face;
}

char32_t Font::Resolve(_TTF_Font* face, char32_t cp) {
    if (TTF_GlyphIsProvided32(face, cp)) return cp;
    return TTF_GlyphIsProvided32(face, 0xFFFD) ? 0xFFFD : U'?';
}

FaceMetrics Font::Metrics(FontStyle style, int px) {
    px = std::clamp(px, 1, kMaxPixelSize);
    uint64_t key = FaceKey(style, px, 0);
    auto it = metrics_.find(key);
    if (it != metrics_.end()) return it->second;
    FaceMetrics m;
    if (TTF_Font* face = Face(style, px, 0)) {
        m.ascent = TTF_FontAscent(face);
        m.descent = -TTF_FontDescent(face);
        m.lineSkip = TTF_FontLineSkip(face);
    } else {
        // Estimates for a missing face: px 20 gives ascent 16, descent 4 and line skip 24.
        m.ascent = px * 4 / 5;
        m.descent = px / 5;
        m.lineSkip = px * 6 / 5;
    }
    metrics_.emplace(key, m);
    return m;
}

int Font::Advance(FontStyle style, int px, char32_t cp) {
    px = std::clamp(px, 1, kMaxPixelSize);
    uint64_t key = GlyphKey(style, px, cp);
    auto it = advances_.find(key);
    if (it != advances_.end()) return it->second;
    // Kept when there is no face or the metrics call fails, and cached like a real advance.
    int advance = px / 2;
    if (TTF_Font* face = Face(style, px, 0)) {
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics32(face, Resolve(face, cp), &minx, &maxx, &miny, &maxy, &adv) == 0) advance = adv;
    }
    advances_.emplace(key, advance);
    return advance;
}

int Font::Kerning(FontStyle style, int px, char32_t left, char32_t right) {
    TTF_Font* face = Face(style, px, 0);
    if (!face) return 0;
    return TTF_GetFontKerningSizeGlyphs32(face, left, right);
}

bool Font::Rasterize(FontStyle style, int px, int outline, char32_t cp, GlyphBitmap& out) {
    TTF_Font* plain = Face(style, px, 0);
    // The plain face supplies the bearing and ascent without outline; with outline 0 both pointers
    // are the same cached face.
    TTF_Font* face = Face(style, px, outline);
    if (!plain || !face) return false;
    cp = Resolve(plain, cp);
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics32(plain, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return false;
    SDL_Surface* surface = TTF_RenderGlyph32_Blended(face, cp, SDL_Color{255, 255, 255, 255});
    if (!surface) return false;
    SDL_Surface* argb = surface;
    // The alpha read below takes the top byte of a 32-bit pixel, which requires ARGB8888.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        if (!argb) return false;
    }
    SDL_LockSurface(argb);
    // Starts as an inverted, empty box: the first inked pixel sets all four edges, and x1 stays at
    // -1, below x0, when nothing is inked.
    int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
    auto alphaAt = [&](int x, int y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        return static_cast<uint8_t>(row[x] >> 24);
    };
    for (int y = 0; y < argb->h; ++y) {
        for (int x = 0; x < argb->w; ++x) {
            if (alphaAt(x, y) == 0) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    bool inked = x1 >= x0;
    if (inked) {
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        out.alpha.resize(static_cast<size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x)
                out.alpha[y * out.width + x] = alphaAt(x0 + x, y0 + y);
        }
        // SDL_ttf puts the surface's left edge at the pen (or at the glyph's
        // left bearing when it is negative) and its top on the ascent line;
        // an outline widens both by its thickness.
        int ascent = TTF_FontAscent(plain);
        // With minx -2, outline 1 and x0 1, left is -2 - 1 + 1 = -2; with ascent 15 and y0 4, top
        // is -15 - 1 + 4 = -12.
        out.left = std::min(0, minx) - outline + x0;
        out.top = -ascent - outline + y0;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return inked;
}

}  // namespace engine
