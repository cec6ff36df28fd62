/*
 * Checks the sprite atlas planned for the real item catalogue, first as a layout and then as
 * painted pictures. The catalogue and its layout are each built once, on first use, and shared
 * read-only by the tests. The layout is read in two directions: textureIDs leads from an item id
 * to its icon cell, and cells leads from a cell index back to its kind and item. The picture tests
 * paint single cells through Cell and compare their pixels.
 */
#include <gtest/gtest.h>

#include <set>

#include "AtlasLayout.h"
#include "Catalog.h"
#include "ItemPainter.h"

namespace tessera::assetgen {
namespace {

const Catalog& Real() {
    static const Catalog catalog = LoadCatalog(TESSERA_CATALOG_TABLE);
    return catalog;
}

const AtlasLayout& Layout() {
    static const AtlasLayout layout = PlanAtlas(Real(), 7);
    return layout;
}

// Paints the cell anew at each call, and throws if the index lies outside the layout.
Image Cell(int index) {
    return PaintCell(Real(), Layout().cells.at(static_cast<size_t>(index)));
}

TEST(AtlasLayout, GeometryHoldsAtLeastEightHundredCellsInThirtyTwoColumns) {
    EXPECT_EQ(kAtlasColumns, 32);
    // At 32 columns, 800 cells means at least 25 rows.
    EXPECT_GE(Layout().cells.size(), 800u);
    EXPECT_EQ(Layout().cells.size(), static_cast<size_t>(kAtlasColumns * kAtlasRows));
}

TEST(AtlasLayout, FixedSpriteIndicesBelongToTheirItems) {
    const AtlasLayout& l = Layout();
    EXPECT_EQ(l.textureIDs[0], 0);
    EXPECT_EQ(l.cells[0].kind, CellKind::Empty);
    EXPECT_EQ(l.cells[kGenericCell].kind, CellKind::Generic);
    for (const auto& a : AnimatedBlocks()) {
        // The first frame doubles as the item's icon; the loop below checks that every frame cell
        // points back to the same item.
        EXPECT_EQ(l.textureIDs[a.itemID], a.cells.front()) << a.itemID;
        for (int c : a.cells) {
            EXPECT_EQ(l.cells[c].kind, CellKind::AnimationFrame) << c;
            EXPECT_EQ(l.cells[c].itemID, a.itemID) << c;
        }
    }
    for (const auto& o : PlantedSeedOverrides()) {
        EXPECT_EQ(l.cells[o.cell].kind, CellKind::Planted) << o.cell;
        EXPECT_EQ(l.cells[o.cell].itemID, o.seedID) << o.cell;
        EXPECT_NE(l.textureIDs[o.seedID], o.cell) << "a seed's icon is not its planted sprite";
    }
    EXPECT_EQ(l.textureIDs[kDoorItem], kDoorClosedCell);
    EXPECT_EQ(l.cells[kDoorOpenCell].kind, CellKind::DoorOpen);
    for (const auto& p : PetAnimations()) {
        EXPECT_EQ(l.textureIDs[p.itemID], p.cells.front());
        for (int c : p.cells)
            EXPECT_EQ(l.cells[c].itemID, p.itemID) << c;
    }
}

TEST(AtlasLayout, EveryItemHasItsOwnCellInsideTheAtlas) {
    std::set<int> used;
    for (const auto& e : Real().items) {
        const int t = Layout().textureIDs[e.id];
        // These two stop the test on failure, since an index outside the atlas makes the remaining
        // checks pointless.
        ASSERT_GE(t, 0) << e.name;
        ASSERT_LT(t, static_cast<int>(Layout().cells.size())) << e.name;
        // The insert reports false when an earlier item already took this cell.
        EXPECT_TRUE(used.insert(t).second) << e.name << " shares cell " << t;
    }
    for (int c : Layout().packLogoCells)
        EXPECT_EQ(Layout().cells[c].kind, CellKind::PackLogo);
}

TEST(AtlasLayout, ACatalogTooBigForTheAtlasIsRefused) {
    Catalog big;
    // One item more than there are cells, so they cannot each have their own.
    for (int i = 0; i < kAtlasColumns * kAtlasRows + 1; ++i) {
        CatalogEntry e;
        e.id = i;
        e.name = "Item " + std::to_string(i);
        e.typeID = 2;
        big.items.push_back(e);
    }
    EXPECT_THROW(PlanAtlas(big, 0), std::runtime_error);
}

TEST(AtlasPictures, EmptyCellIsTransparentAndEveryNamedCellIsDrawn) {
    EXPECT_TRUE(Cell(0).IsBlank());
    EXPECT_FALSE(Cell(kGenericCell).IsBlank());
    // Item 0 is left out because its icon is cell 0, the one that must be blank.
    for (const auto& e : Real().items)
        if (e.id != 0) {
            EXPECT_FALSE(Cell(Layout().textureIDs[e.id]).IsBlank()) << e.id << " " << e.name;
        }
    // Collects cells the icon loop above can miss, such as later animation frames, planted sprites
    // and the open door.
    std::vector<int> fixed = {kDoorOpenCell, kDoorClosedCell};
    for (const auto& a : AnimatedBlocks())
        fixed.insert(fixed.end(), a.cells.begin(), a.cells.end());
    for (const auto& o : PlantedSeedOverrides())
        fixed.push_back(o.cell);
    for (const auto& p : PetAnimations())
        fixed.insert(fixed.end(), p.cells.begin(), p.cells.end());
    fixed.insert(fixed.end(), Layout().packLogoCells.begin(), Layout().packLogoCells.end());
    for (int c : fixed)
        EXPECT_FALSE(Cell(c).IsBlank()) << "cell " << c;
}

TEST(AtlasPictures, AnimationFramesDoorsAndPetsActuallyChange) {
    for (const auto& a : AnimatedBlocks()) {
        std::set<int> distinct(a.cells.begin(), a.cells.end());
        // An animation that lists one cell repeatedly has nothing to compare. Cells 5, 5, 6 would
        // leave two distinct cells and so need two different pictures.
        if (distinct.size() < 2) continue;
        // The set needs an order for whole pictures, so they are compared pixel by pixel on r, g,
        // b and a. Frames with identical pixels collapse into one entry, which is what the size
        // check below relies on.
        std::set<std::vector<Rgba>, bool (*)(const std::vector<Rgba>&, const std::vector<Rgba>&)> pictures(
            [](const std::vector<Rgba>& x, const std::vector<Rgba>& y) {
                return std::lexicographical_compare(
                    x.begin(), x.end(), y.begin(), y.end(), [](Rgba p, Rgba q) {
                        return std::tie(p.r, p.g, p.b, p.a) < std::tie(q.r, q.g, q.b, q.a);
                    });
            });
        for (int c : distinct)
            pictures.insert(Cell(c).Pixels());
        EXPECT_GE(pictures.size(), 2u) << "item " << a.itemID << " never changes";
    }
    EXPECT_NE(Cell(kDoorOpenCell).Pixels(), Cell(kDoorClosedCell).Pixels());
    // Compares the first two frames only, so each pet animation must list at least two cells.
    for (const auto& p : PetAnimations())
        EXPECT_NE(Cell(p.cells[0]).Pixels(), Cell(p.cells[1]).Pixels()) << p.itemID;
}

TEST(AtlasPictures, FamiliesDifferInShapeNotOnlyColour) {
    // Two items of different families with the same base colour must not share a silhouette.
    auto silhouette = [](const Image& img) {
        std::vector<bool> s;
        for (const Rgba p : img.Pixels())
            s.push_back(p.a > 0);
        return s;
    };
    // The three names must exist in the real catalogue, as the result of Find is used directly.
    const Image planks = Cell(Layout().textureIDs[Real().Find("Oak Planks")->id]);
    const Image seed = Cell(Layout().textureIDs[Real().Find("Oak Planks Seed")->id]);
    const Image sword = Cell(Layout().textureIDs[Real().Find("Wooden Sword")->id]);
    EXPECT_NE(silhouette(planks), silhouette(seed));
    EXPECT_NE(silhouette(seed), silhouette(sword));
}

}  // namespace
}  // namespace tessera::assetgen
