/*
 * Turns pictures handed in one by one into shared sheets and a JSON manifest that tells where each
 * named sprite lies. AddSprite stores each distinct picture once and queues the name with its
 * options; Write then places the pictures, fills the sprite table and saves everything under root.
 * SpriteImage cuts from the sheets in memory, so it finds nothing until Write has run. A sprite
 * queued later appears only after the next Write, which lays everything out afresh.
 */
#include "ResourcePack.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "Png.h"

namespace tessera::assetgen {

namespace {

// The size leads the key because a 2x3 and a 3x2 picture can hold the same run of pixels. Colours
// hidden under alpha 0 are levelled, so they do not stop two pictures from sharing a rectangle.
std::string ImageKey(const Image& image) {
    std::string key = std::to_string(image.Width()) + "x" + std::to_string(image.Height()) + ":";
    key.reserve(key.size() + image.Pixels().size() * 4);
    for (const Rgba p : image.Pixels()) {
        const Rgba q = p.a == 0 ? Rgba{} : p;
        key.push_back(static_cast<char>(q.r));
        key.push_back(static_cast<char>(q.g));
        key.push_back(static_cast<char>(q.b));
        key.push_back(static_cast<char>(q.a));
    }
    return key;
}

}  // namespace

void ResourcePack::AddSprite(const std::string& name, const Image& image, const SpriteOptions& options) {
    // Checked before any state changes, so a refused sprite leaves the pack as it was. At the
    // default 2048 the longest side accepted is 2046.
    if (image.Width() + 2 > sheetSize || image.Height() + 2 > sheetSize)
        throw std::runtime_error("sprite " + name + " does not fit a sheet");
    const std::string key = ImageKey(image);
    auto it = imageIndexByKey.find(key);
    size_t index;
    if (it == imageIndexByKey.end()) {
        index = images.size();
        images.push_back(image);
        imageIndexByKey.emplace(key, index);
    } else {
        index = it->second;
    }
    // A name added again replaces its earlier entry. Nothing is erased from images, so the indexes
    // in other entries stay valid.
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.name == name; }),
        pending.end());
    pending.push_back({name, index, options});
}

void ResourcePack::Write(const std::string& root) {
    // Shelf packing, tallest first; ties keep insertion order so the layout is reproducible.
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return images[a].Height() > images[b].Height(); });
    struct Place {
        int sheet, x, y;
    };
    std::vector<Place> places(images.size());
    sheets.clear();
    int sheet = -1, x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        // The extra column and row keep neighbours apart. On a 64 pixel sheet, 30x20 pictures take
        // 31x21 cells: two sit at x 0 and 31, and the third would end at 93, so it opens a shelf
        // at y 21.
        const int w = images[i].Width() + 1, h = images[i].Height() + 1;
        if (sheet < 0 || x + w > sheetSize) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        if (sheet < 0 || y + h > sheetSize) {
            sheets.emplace_back(sheetSize, sheetSize);
            sheet = static_cast<int>(sheets.size()) - 1;
            x = y = shelf = 0;
        }
        places[i] = {sheet, x, y};
        sheets[sheet].Paste(images[i], x, y);
        x += w;
        shelf = std::max(shelf, h);
    }
    // Crop the last sheet to its used height so small packs stay small.
    if (!sheets.empty()) {
        int used = 0;
        for (size_t i = 0; i < images.size(); ++i)
            if (places[i].sheet == sheet) used = std::max(used, places[i].y + images[i].Height() + 1);
        // Rounds up to a power of two, so 33 used rows give 64, capped at the sheet size. The crop
        // starts at the top-left corner, which keeps the stored places valid.
        int h = 1;
        while (h < used)
            h *= 2;
        sheets.back() = sheets.back().Crop(0, 0, sheetSize, std::min(h, sheetSize));
    }

    sprites.clear();
    for (const auto& p : pending) {
        const Image& img = images[p.image];
        const Place& pl = places[p.image];
        sprites[p.name] = {pl.sheet,         pl.x,          pl.y,
                           img.Width(),      img.Height(),  p.options.pivotX,
                           p.options.pivotY, p.options.ppu, p.options.border};
    }

    // Sheets of an earlier, larger pack must not linger next to the new manifest.
    std::filesystem::remove_all(root + "/sheets");
    nlohmann::ordered_json manifest;
    manifest["sheets"] = nlohmann::ordered_json::array();
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string rel = "sheets/" + std::to_string(i) + ".png";
        WritePng(root + "/" + rel, sheets[i]);
        manifest["sheets"].push_back(rel);
    }
    nlohmann::ordered_json s = nlohmann::ordered_json::object();
    for (const auto& [name, sp] : sprites) {
        nlohmann::ordered_json j = {{"sheet", sp.sheet},   {"x", sp.x},    {"y", sp.y},
                                    {"w", sp.w},           {"h", sp.h},    {"pivotX", sp.pivotX},
                                    {"pivotY", sp.pivotY}, {"ppu", sp.ppu}};
        if (sp.border) j["border"] = *sp.border;
        s[name] = j;
    }
    manifest["sprites"] = s;
    manifest["audio"] = audio;
    manifest["data"] = data;
    manifest["spriteSets"] = sets;
    WriteFile(root + "/resources.json", manifest.dump(1) + "\n");
}

Image ResourcePack::SpriteImage(const std::string& name) const {
    auto it = sprites.find(name);
    if (it == sprites.end()) return {};
    const PackedSprite& s = it->second;
    return sheets.at(s.sheet).Crop(s.x, s.y, s.w, s.h);
}

}  // namespace tessera::assetgen
