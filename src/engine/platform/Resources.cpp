/*
 * Turns a path into a sprite, texture, sound, text or object tree, trying the manifest's tables
 * before loose files. The lookups share one State: a load checks the path, looks in its weak cache
 * (text has none), makes sure the manifest has been read, and builds the resource from a file
 * under the root. Packed sprites go through Sheet, which shares one big texture among the cells
 * cut from it. A failed lookup is counted once, so a method that delegates to another leaves the
 * counting to it. SetRoot belongs first, since it discards what was loaded before it, except the
 * templates.
 */
#include "engine/platform/Resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

// One packed cell: a rectangle in sheet pixels with y counted down from the top, and an index into
// State::sheets.
struct SpriteEntry {
    int sheet = 0;
    float x = 0, y = 0, w = 0, h = 0;
    Vector2 pivot{0.5f, 0.5f};
    float ppu = 32;
    SpriteBorder border;
};

// The caches hold weak pointers: once the last outside owner lets go, lock() gives null and the
// next lookup loads the resource again. Expired entries stay in the maps until SetRoot replaces
// the whole struct.
struct State {
    std::string root;
    bool manifestRead = false;
    std::vector<std::string> sheets;
    std::unordered_map<std::string, SpriteEntry> sprites;
    std::unordered_map<std::string, std::string> audio;
    std::unordered_map<std::string, std::string> data;
    std::unordered_map<std::string, std::vector<std::string>> spriteSets;
    std::unordered_map<int, std::weak_ptr<Texture>> sheetCache;
    std::unordered_map<std::string, std::weak_ptr<Sprite>> spriteCache;
    std::unordered_map<std::string, std::weak_ptr<Texture>> textureCache;
    std::unordered_map<std::string, std::weak_ptr<AudioClip>> audioCache;
    std::map<std::string, Resources::Builder> templates;
    size_t misses = 0;
    std::set<std::string> missed;
    // Whether a loose file exists; the pack does not change while the game runs, and many lookups
    // are for resources that are missing by design.
    std::unordered_map<std::string, bool> fileExists;
};

// Built on first use, so static initializers in other source files can already register templates.
State& state() {
    static State s;
    return s;
}

// Paths come from game code and data files; none may leave the assets root.
bool SafeRelative(const std::string& path) {
    // A leading slash would make the join in Under drop the root, because an absolute right side
    // replaces the left. Backslashes separate parts on some platforms and not on others, so the
    // loop below could overlook a ".." written with them.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    std::filesystem::path p(path);
    // Compares whole parts: "a/../b" is refused while "a..b/c" passes.
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

std::string Under(const std::string& relative) {
    return (std::filesystem::path(state().root) / relative).string();
}

bool FileExists(const std::string& path) {
    auto& known = state().fileExists;
    if (auto it = known.find(path); it != known.end()) return it->second;
    std::error_code ec;
    // The error_code overload answers false instead of throwing, and that answer is remembered
    // too. A file added after a failed lookup stays unseen until SetRoot clears the map.
    bool exists = std::filesystem::is_regular_file(path, ec);
    known.emplace(path, exists);
    return exists;
}

// Three lookups of the same absent path add 3 to misses but leave one entry in missed.
void Miss(const std::string& path) {
    State& s = state();
    ++s.misses;
    s.missed.insert(path);
}

// A key that is absent or of another type gives the fallback, so a ppu written as the string "64"
// still yields 32.
float Num(const nlohmann::json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

void ReadManifest() {
    State& s = state();
    if (s.manifestRead) return;
    // Set before the file is opened, so a missing or broken manifest is not tried again on later
    // lookups; the tables then stay empty and names resolve to loose files.
    s.manifestRead = true;
    std::ifstream in(Under("resources.json"));
    if (!in) return;
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("The resource manifest resources.json is not valid JSON");
        return;
    }
    if (auto it = j.find("sheets"); it != j.end() && it->is_array()) {
        // Sprites refer to sheets by position, so an entry that is not a string still takes a
        // slot: in ["a.png", 5, "b.png"] the last one keeps index 2.
        for (const auto& sheet : *it)
            s.sheets.push_back(sheet.is_string() ? sheet.get<std::string>() : "");
    }
    if (auto it = j.find("sprites"); it != j.end() && it->is_object()) {
        for (const auto& [name, e] : it->items()) {
            if (!e.is_object()) continue;
            SpriteEntry entry;
            entry.sheet = static_cast<int>(Num(e, "sheet", 0));
            entry.x = Num(e, "x", 0);
            entry.y = Num(e, "y", 0);
            entry.w = Num(e, "w", 0);
            entry.h = Num(e, "h", 0);
            entry.pivot = {Num(e, "pivotX", 0.5f), Num(e, "pivotY", 0.5f)};
            entry.ppu = Num(e, "ppu", 32);
            if (auto b = e.find("border"); b != e.end() && b->is_array() && b->size() == 4) {
                auto at = [&](size_t i) { return (*b)[i].is_number() ? (*b)[i].get<float>() : 0.0f; };
                entry.border = {at(0), at(1), at(2), at(3)};
            }
            s.sprites[name] = entry;
        }
    }
    // Entries whose value is not a string are dropped, which leaves those names to the loose
    // files.
    auto readMap = [&](const char* key, std::unordered_map<std::string, std::string>& out) {
        if (auto it = j.find(key); it != j.end() && it->is_object()) {
            for (const auto& [name, file] : it->items()) {
                if (file.is_string()) out[name] = file.get<std::string>();
            }
        }
    };
    readMap("audio", s.audio);
    readMap("data", s.data);
    if (auto it = j.find("spriteSets"); it != j.end() && it->is_object()) {
        for (const auto& [name, list] : it->items()) {
            if (!list.is_array()) continue;
            auto& out = s.spriteSets[name];
            for (const auto& p : list)
                out.push_back(p.is_string() ? p.get<std::string>() : "");
        }
    }
}

// Returns null for an index outside the list, a refused name or a failed load, and counts nothing:
// LoadSprite and LoadTexture turn that null into a miss for the path they were asked for.
std::shared_ptr<Texture> Sheet(int index) {
    State& s = state();
    if (index < 0 || index >= static_cast<int>(s.sheets.size())) return nullptr;
    if (auto cached = s.sheetCache[index].lock()) return cached;
    const std::string& file = s.sheets[static_cast<size_t>(index)];
    if (!SafeRelative(file)) return nullptr;
    auto texture = Texture::LoadFile(Under(file));
    if (!texture) return nullptr;
    // Packed cells sit edge to edge; sampling without smoothing keeps neighbours from bleeding in.
    texture->SetFilterMode(FilterMode::Point);
    s.sheetCache[index] = texture;
    return texture;
}

}  // namespace

void Resources::SetRoot(std::string root) {
    State& s = state();
    // Templates come from code rather than from the pack, so they are carried across the reset.
    // The miss counts do start again from zero.
    auto templates = std::move(s.templates);
    s = State{};
    s.root = std::move(root);
    s.templates = std::move(templates);
}

const std::string& Resources::root() {
    return state().root;
}

// A name listed in the manifest comes from its sheet or not at all: if the sheet fails to load, a
// loose picture of the same name is not tried.
std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& path) {
    State& s = state();
    if (!SafeRelative(path)) {
        Miss(path);
        return nullptr;
    }
    if (auto cached = s.spriteCache[path].lock()) return cached;
    ReadManifest();
    std::shared_ptr<Sprite> sprite;
    if (auto it = s.sprites.find(path); it != s.sprites.end()) {
        const SpriteEntry& e = it->second;
        // With a sheet 256 high, a cell at y = 16 with h = 32 gets a bottom edge of 256 - 16 - 32
        // = 208.
        if (auto sheet = Sheet(e.sheet)) {
            // The manifest measures y from the top of the sheet; sprite rectangles from the bottom.
            Rect rect(e.x, static_cast<float>(sheet->height()) - e.y - e.h, e.w, e.h);
            sprite = Sprite::Create(sheet, rect, e.pivot, e.ppu, e.border);
        }
    } else if (auto texture = LoadTexture(path)) {
        // Loose pictures use the world's scale of 32 pixels per unit.
        sprite = Sprite::Create(texture, {0.5f, 0.5f}, 32.0f);
    } else {
        return nullptr;  // LoadTexture counted the miss
    }
    // Reached when the sheet was unavailable or Sprite::Create gave null; neither has been counted
    // yet.
    if (!sprite) {
        Miss(path);
        return nullptr;
    }
    sprite->name = std::filesystem::path(path).filename().string();
    s.spriteCache[path] = sprite;
    return sprite;
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& path) {
    State& s = state();
    if (!SafeRelative(path)) {
        Miss(path);
        return nullptr;
    }
    if (auto cached = s.textureCache[path].lock()) return cached;
    ReadManifest();
    std::shared_ptr<Texture> texture;
    if (auto it = s.sprites.find(path); it != s.sprites.end()) {
        // A packed sprite asked for as a texture: its cell copied out on its own.
        const SpriteEntry& e = it->second;
        if (auto sheet = Sheet(e.sheet)) {
            int x0 = static_cast<int>(e.x), y0 = static_cast<int>(e.y);
            int w = static_cast<int>(e.w), h = static_cast<int>(e.h);
            // The copy below reads raw memory, so an empty cell or one reaching past the sheet
            // must be stopped here; it ends as a miss. On a sheet 128 wide, x = 100 with w = 32
            // fails because 132 > 128.
            if (w > 0 && h > 0 && x0 >= 0 && y0 >= 0 && x0 + w <= sheet->width() &&
                y0 + h <= sheet->height()) {
                std::vector<uint8_t> cell;
                cell.reserve(static_cast<size_t>(w) * h * 4);
                const uint8_t* src = sheet->rgba().data();
                for (int row = 0; row < h; ++row) {
                    // Rows are taken as unpadded, four bytes a pixel: on a sheet 128 wide, a cell
                    // at (32, 16) starts at byte (16 * 128 + 32) * 4 = 8320. Unlike in LoadSprite,
                    // y is not flipped, so this relies on rgba() holding the top row first.
                    const uint8_t* from = src + (static_cast<size_t>(y0 + row) * sheet->width() + x0) * 4;
                    cell.insert(cell.end(), from, from + static_cast<size_t>(w) * 4);
                }
                texture = std::make_shared<Texture>(w, h, std::move(cell));
            }
        }
    } else if (std::string file = Under(path + ".png"); FileExists(file)) {
        texture = Texture::LoadFile(file);
    }
    if (!texture) {
        Miss(path);
        return nullptr;
    }
    texture->name = path;
    s.textureCache[path] = texture;
    return texture;
}

std::shared_ptr<AudioClip> Resources::LoadAudioClip(const std::string& path) {
    State& s = state();
    if (!SafeRelative(path)) {
        Miss(path);
        return nullptr;
    }
    if (auto cached = s.audioCache[path].lock()) return cached;
    ReadManifest();
    std::string file;
    // A manifest name refused by SafeRelative falls back to the loose .wav, but an accepted name
    // whose file is absent ends as a miss.
    if (auto it = s.audio.find(path); it != s.audio.end() && SafeRelative(it->second)) {
        file = Under(it->second);
    } else {
        file = Under(path + ".wav");
    }
    std::shared_ptr<AudioClip> clip = FileExists(file) ? AudioClip::LoadWav(file) : nullptr;
    if (!clip) {
        Miss(path);
        return nullptr;
    }
    clip->name = std::filesystem::path(path).filename().string();
    s.audioCache[path] = clip;
    return clip;
}

// Reads the disk on each successful call. An existing but empty file gives an empty string, which
// the optional keeps distinct from a missing one.
std::optional<std::string> Resources::LoadText(const std::string& path) {
    State& s = state();
    if (!SafeRelative(path)) {
        Miss(path);
        return std::nullopt;
    }
    ReadManifest();
    std::string file;
    if (auto it = s.data.find(path); it != s.data.end() && SafeRelative(it->second)) {
        file = Under(it->second);
    } else {
        file = Under(path + ".json");
    }
    std::ifstream in;
    if (FileExists(file)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        Miss(path);
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// An unknown set gives an empty list and one miss under "spriteSets/" plus its name; a null inside
// a list is counted by LoadSprite.
std::vector<std::shared_ptr<Sprite>> Resources::LoadSpriteSet(const std::string& name) {
    ReadManifest();
    std::vector<std::shared_ptr<Sprite>> out;
    auto it = state().spriteSets.find(name);
    if (it == state().spriteSets.end()) {
        Miss("spriteSets/" + name);
        return out;
    }
    std::vector<std::string> paths = it->second;
    for (const auto& path : paths)
        out.push_back(LoadSprite(path));
    return out;
}

void Resources::RegisterTemplate(const std::string& path, Builder builder) {
    state().templates[path] = std::move(builder);
}

// False does not mean Instantiate will fail: a "Particles/" path may still be built from a data
// file.
bool Resources::HasTemplate(const std::string& path) {
    return state().templates.count(path) > 0;
}

// A builder's result is final, even a null, which is not counted here. An entry holding an empty
// std::function is passed over as if unregistered.
GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
    auto it = state().templates.find(path);
    if (it != state().templates.end() && it->second) return it->second(parent);
    // Without a builder, a particle description in the pack's data makes a particle object.
    if (path.rfind("Particles/", 0) == 0) {
        if (auto text = LoadText(path)) {
            auto* go = GameObject::Create(std::filesystem::path(path).filename().string(), parent);
            auto* particles = go->AddComponent<ParticleSystem>();
            particles->Configure(*text, [](const std::string& sprite) { return LoadSprite(sprite); });
            return go;
        }
        return nullptr;  // LoadText counted the miss
    }
    Miss(path);
    return nullptr;
}

size_t Resources::missCount() {
    return state().misses;
}

// Copied from a std::set, so the paths come out sorted and later misses do not alter the list.
std::vector<std::string> Resources::missedPaths() {
    return {state().missed.begin(), state().missed.end()};
}

void Resources::LogMissSummary() {
    const State& s = state();
    if (s.misses == 0) return;
    Log::Infof("Resources: {} lookups found nothing ({} distinct paths)", s.misses, s.missed.size());
}

}  // namespace engine
