#pragma once

#include <vector>

#include "Catalog.h"

namespace tessera::assetgen {

constexpr int kCellSize = 32;
constexpr int kAtlasColumns = 32;
constexpr int kAtlasRows = 32;
constexpr int kGenericCell = 1;
constexpr int kDoorItem = 428;
constexpr int kDoorOpenCell = 586;
constexpr int kDoorClosedCell = 438;

struct SeedOverride {
    int seedID;
    int cell;
};

struct AnimatedBlock {
    int itemID;
    float secondsPerFrame;
    std::vector<int> cells;
};

struct PetFrames {
    int itemID;
    std::vector<int> cells;
};

// The sprite indices the client hard-wires; the atlas must draw the right picture at each.
const std::vector<SeedOverride>& PlantedSeedOverrides();
const std::vector<AnimatedBlock>& AnimatedBlocks();
const std::vector<PetFrames>& PetAnimations();

enum class CellKind { Free, Empty, Generic, ItemIcon, Planted, AnimationFrame, DoorOpen, PetFrame, PackLogo };

// What one atlas cell shows. For animation and pet frames, frame counts the distinct pictures.
struct CellJob {
    CellKind kind = CellKind::Free;
    int itemID = 0;
    int frame = 0;
    int frameCount = 1;
};

struct AtlasLayout {
    std::vector<CellJob> cells;   // kAtlasColumns * kAtlasRows
    std::vector<int> textureIDs;  // per item id
    std::vector<int> packLogoCells;
};

// Places every item: fixed cells first, then the remaining items in id order into free cells.
// Throws std::runtime_error if the atlas is too small or two fixed tables claim one cell.
AtlasLayout PlanAtlas(const Catalog& catalog, int packLogoCount);

}  // namespace tessera::assetgen
