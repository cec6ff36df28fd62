/*
 * Decides which picture each cell of the item atlas holds and which cell each item is drawn from.
 * PlanAtlas first claims the cells fixed by the tables and constants, then hands the remaining
 * free cells to items without a texture, and last to the pack logos. Claim is the single way a
 * cell gets its job, so a clash between the fixed sets stops the run instead of silently
 * overwriting a picture. The order of these steps must stay: an automatic icon placed early could
 * take a reserved cell.
 */
#include "AtlasLayout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tessera::assetgen {

// Each pair is a seed id and its cell. A cell must not appear in another table as well, or Claim
// throws.
const std::vector<SeedOverride>& PlantedSeedOverrides() {
    static const std::vector<SeedOverride> table = {
        {551, 567}, {552, 569}, {553, 571}, {563, 593}, {564, 595}, {565, 597}, {566, 599},
        {597, 635}, {598, 637}, {599, 639}, {600, 641}, {601, 643}, {602, 645}, {603, 647},
        {605, 650}, {606, 652}, {607, 654}, {608, 656}, {609, 658}, {712, 765},
    };
    return table;
}

// Cells are listed in playback order and may repeat within one entry.
const std::vector<AnimatedBlock>& AnimatedBlocks() {
    static const std::vector<AnimatedBlock> table = {
        {23, 0.3f, {22, 425, 428, 429}},    {47, 0.35f, {49, 426, 427, 49}},
        {29, 0.35f, {28, 430, 431, 28}},    {65, 0.35f, {68, 475, 68, 475}},
        {561, 0.25f, {587, 588, 589, 590}}, {534, 0.35f, {545, 546}},
        {547, 0.35f, {561, 562}},           {558, 0.35f, {582, 583}},
        {577, 0.35f, {610, 611}},           {617, 0.35f, {666, 667}},
        {618, 0.35f, {668, 669}},           {714, 0.35f, {766, 767}},
        {716, 0.35f, {769, 770}},           {717, 0.35f, {771, 772}},
        {718, 0.35f, {773, 774}},           {719, 0.35f, {775, 776}},
        {720, 0.35f, {777, 778}},           {721, 0.35f, {779, 780}},
        {722, 0.35f, {781, 782}},           {723, 0.35f, {783, 784}},
        {589, 0.35f, {623, 628, 629, 630}}, {554, 0.3f, {572, 574, 575, 576, 577, 578, 579}},
    };
    return table;
}

const std::vector<PetFrames>& PetAnimations() {
    static const std::vector<PetFrames> table = {{535, {547, 548}}, {540, {553, 554}}};
    return table;
}

namespace {

void Claim(AtlasLayout& layout, int cell, CellJob job) {
    // The range check has to come before the lookup, since the cell numbers come from hand-written
    // tables.
    if (cell < 0 || cell >= static_cast<int>(layout.cells.size()))
        throw std::runtime_error("atlas cell " + std::to_string(cell) + " is outside the atlas");
    if (layout.cells[cell].kind != CellKind::Free)
        throw std::runtime_error("atlas cell " + std::to_string(cell) + " claimed twice");
    layout.cells[cell] = job;
}

// Lets a smaller catalog skip table entries for items it lacks, leaving their cells free for
// others.
bool Known(const Catalog& c, int id) {
    return id >= 0 && id < static_cast<int>(c.items.size());
}

}  // namespace

AtlasLayout PlanAtlas(const Catalog& catalog, int packLogoCount) {
    AtlasLayout layout;
    layout.cells.resize(kAtlasColumns * kAtlasRows);
    // -1 marks an item that has no cell yet; the icon loop below looks for it.
    layout.textureIDs.assign(catalog.items.size(), -1);
    Claim(layout, 0, {CellKind::Empty, 0, 0, 1});
    Claim(layout, kGenericCell, {CellKind::Generic, 0, 0, 1});
    if (!catalog.items.empty()) layout.textureIDs[0] = 0;

    // No textureIDs entry is set here, so the seed still gets a cell for its own icon.
    for (const auto& o : PlantedSeedOverrides())
        if (Known(catalog, o.seedID)) Claim(layout, o.cell, {CellKind::Planted, o.seedID, 0, 1});

    for (const auto& a : AnimatedBlocks()) {
        if (!Known(catalog, a.itemID)) continue;
        // A repeated cell is claimed once. {68, 475, 68, 475} gives two distinct pictures, with
        // frames 0 and 1 of 2.
        std::vector<int> distinct;
        for (int c : a.cells)
            if (std::find(distinct.begin(), distinct.end(), c) == distinct.end()) distinct.push_back(c);
        for (size_t k = 0; k < distinct.size(); ++k)
            Claim(
                layout, distinct[k],
                {CellKind::AnimationFrame, a.itemID, static_cast<int>(k), static_cast<int>(distinct.size())});
        layout.textureIDs[a.itemID] = a.cells.front();
    }

    if (Known(catalog, kDoorItem)) {
        Claim(layout, kDoorClosedCell, {CellKind::ItemIcon, kDoorItem, 0, 1});
        Claim(layout, kDoorOpenCell, {CellKind::DoorOpen, kDoorItem, 0, 1});
        layout.textureIDs[kDoorItem] = kDoorClosedCell;
    }

    for (const auto& p : PetAnimations()) {
        if (!Known(catalog, p.itemID)) continue;
        for (size_t k = 0; k < p.cells.size(); ++k)
            Claim(layout, p.cells[k],
                  {CellKind::PetFrame, p.itemID, static_cast<int>(k), static_cast<int>(p.cells.size())});
        layout.textureIDs[p.itemID] = p.cells.front();
    }

    int next = 0;
    // The cursor only moves forward, which is enough because a claimed cell is never freed.
    auto nextFree = [&]() {
        while (next < static_cast<int>(layout.cells.size()) && layout.cells[next].kind != CellKind::Free)
            ++next;
        if (next >= static_cast<int>(layout.cells.size())) throw std::runtime_error("the item atlas is full");
        return next;
    };
    for (const auto& e : catalog.items) {
        // Indexing by e.id requires ids to be below the number of items.
        if (layout.textureIDs[e.id] >= 0) continue;
        const int cell = nextFree();
        Claim(layout, cell, {CellKind::ItemIcon, e.id, 0, 1});
        layout.textureIDs[e.id] = cell;
    }
    // Logos come after the items, so changing their number moves no item's cell.
    for (int i = 0; i < packLogoCount; ++i) {
        const int cell = nextFree();
        Claim(layout, cell, {CellKind::PackLogo, i, 0, 1});
        layout.packLogoCells.push_back(cell);
    }
    return layout;
}

}  // namespace tessera::assetgen
