#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Image.h"

namespace tessera::assetgen {

struct PackedSprite {
    int sheet = 0;
    int x = 0, y = 0, w = 0, h = 0;  // pixels from the sheet's top-left corner
    float pivotX = 0.5f, pivotY = 0.5f;
    int ppu = 32;
    std::optional<std::array<int, 4>> border;  // left, bottom, right, top
};

struct SpriteOptions {
    float pivotX = 0.5f, pivotY = 0.5f;
    int ppu = 32;
    std::optional<std::array<int, 4>> border;
};

// Collects named pictures, sounds and data files and writes them as sheets plus one manifest.
// Identical pictures share one rectangle, so the many empty or repeated costume frames cost nothing.
class ResourcePack {
public:
    explicit ResourcePack(int sheetSize = 2048) : sheetSize(sheetSize) {}

    void AddSprite(const std::string& name, const Image& image, const SpriteOptions& options = {});
    void AddAudio(const std::string& name, const std::string& relativePath) { audio[name] = relativePath; }
    void AddData(const std::string& name, const std::string& relativePath) { data[name] = relativePath; }
    void AddSpriteSet(const std::string& name, std::vector<std::string> sprites) {
        sets[name] = std::move(sprites);
    }

    bool HasSprite(const std::string& name) const { return sprites.count(name) != 0; }
    const std::map<std::string, PackedSprite>& Sprites() const { return sprites; }
    // Packs what was added so far and writes sheets/<n>.png and resources.json under root.
    void Write(const std::string& root);
    // The picture of a named sprite after Write (for reviews and tests).
    Image SpriteImage(const std::string& name) const;

private:
    struct Pending {
        std::string name;
        size_t image;
        SpriteOptions options;
    };

    int sheetSize;
    std::vector<Image> images;
    std::map<std::string, size_t> imageIndexByKey;
    std::vector<Pending> pending;
    std::map<std::string, PackedSprite> sprites;
    std::vector<Image> sheets;
    std::map<std::string, std::string> audio, data;
    std::map<std::string, std::vector<std::string>> sets;
};

}  // namespace tessera::assetgen
