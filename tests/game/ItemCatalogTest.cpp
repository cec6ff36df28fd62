/*
 * Feeds hand-built catalog messages to ClientHandle::GetItemData and checks the item list
 * GameManager ends up with. CatalogMessage writes a record count and then length-prefixed JSON
 * records; the handler decodes them in order and appends to gm->items, where an item's id is its
 * position in the list. Pictures come by a second path: InitializeTextures slices an atlas into
 * blockSprites, and items take their texture from there whichever of the two arrives first. The
 * fixture makes a new scene and GameManager for each test, so positions start again at 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "support/TestScene.h"

namespace tessera {
namespace {

// Layout: an int32 record count, then for each record an int32 length in bytes and the raw bytes.
// The length counts bytes, not characters, so records with malformed UTF-8 reach the decoder
// unchanged.
Packet CatalogMessage(const std::vector<std::string>& records) {
    Packet p;
    p.Write(static_cast<int32_t>(records.size()));
    for (const auto& r : records) {
        p.Write(static_cast<int32_t>(r.size()));
        p.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.data()), r.size()));
    }
    // Comes after the last Write and before the packet is handed to a handler that reads it.
    p.ToArray();
    return p;
}

class ItemCatalogTest : public ::testing::Test {
protected:
    // The scene is stepped once after the component is added, so a test body starts with the
    // manager's first frame behind it.
    void SetUp() override {
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        scene.Step();
    }
    test::TestScene scene;
    // Not owned here: the component belongs to its game object, and the pointer dangles once a
    // test destroys that object.
    GameManager* gm = nullptr;
};

// The second record claims id 99 but stands at position 1, so it becomes item 1. Keys without a
// matching field, such as "extra", are passed over, and absent keys leave zero, false or an empty
// string.
TEST_F(ItemCatalogTest, RecordsAreDecodedByFieldNameAndNumberedByPosition) {
    auto msg = CatalogMessage({
        R"({"name":"Air","textureID":0,"health":0,"isSolid":false})",
        R"({"id":99,"name":"Dirt","description":"Soft","textureID":3,"rarity":2,"collisionType":1,
            "typeID":1,"isDropable":true,"isTrashable":true,"isConvertable":true,"isSolid":true,
            "isSign":false,"waterPhysics":false,"health":100,"texture":"ignored","extra":[1,2]})",
        R"({"name":"Water","waterPhysics":true,"isSign":true})",
    });
    ClientHandle::GetItemData(msg);
    ASSERT_EQ(gm->items.size(), 3u);
    const Item& dirt = gm->items[1];
    EXPECT_EQ(dirt.id, 1);  // the position, not the record's "id"
    EXPECT_EQ(dirt.name, "Dirt");
    EXPECT_EQ(dirt.description, "Soft");
    EXPECT_EQ(dirt.textureID, 3);
    EXPECT_EQ(dirt.rarity, 2);
    EXPECT_EQ(dirt.collisionType, 1);
    EXPECT_EQ(dirt.typeID, 1);
    EXPECT_TRUE(dirt.isDropable && dirt.isTrashable && dirt.isConvertable && dirt.isSolid);
    EXPECT_FALSE(dirt.isSign || dirt.waterPhysics);
    EXPECT_EQ(dirt.health, 100);
    const Item& water = gm->items[2];
    EXPECT_EQ(water.id, 2);
    EXPECT_EQ(water.health, 0);  // missing key
    EXPECT_EQ(water.textureID, 0);
    EXPECT_TRUE(water.waterPhysics);
    EXPECT_TRUE(water.isSign);
    EXPECT_FALSE(water.isSolid);
}

TEST_F(ItemCatalogTest, ValuesOfTheWrongKindStayAtZero) {
    // No conversion between kinds: the number 5 is not taken as a name, nor 1 as true. A fraction
    // is still a number, so 2.9 is cut to 2, not rounded to 3.
    const Item item = Item::FromJson(R"({"name":5,"health":"lots","isSolid":1,"rarity":2.9})");
    EXPECT_EQ(item.name, "");
    EXPECT_EQ(item.health, 0);
    EXPECT_FALSE(item.isSolid);
    EXPECT_EQ(item.rarity, 2);
}

// Numbering continues over messages: "B2" is record 1 of its own message but lands behind two
// earlier items and gets id 3.
TEST_F(ItemCatalogTest, EmptyMessageChangesNothingAndSecondMessageAppends) {
    auto empty = CatalogMessage({});
    ClientHandle::GetItemData(empty);
    EXPECT_TRUE(gm->items.empty());

    auto first = CatalogMessage({R"({"name":"A"})", R"({"name":"B"})"});
    ClientHandle::GetItemData(first);
    auto second = CatalogMessage({R"({"name":"A2"})", R"({"name":"B2"})"});
    ClientHandle::GetItemData(second);
    ASSERT_EQ(gm->items.size(), 4u);
    EXPECT_EQ(gm->GetItemNameByID(0), "A");
    EXPECT_EQ(gm->GetItemNameByID(1), "B");
    EXPECT_EQ(gm->GetItemNameByID(2), "A2");
    EXPECT_EQ(gm->items[3].id, 3);
}

TEST_F(ItemCatalogTest, RecordsThatDoNotDecodeLeaveAnEmptyEntryAndTheRestOfTheMessageArrives) {
    // Bytes that are not UTF-8 inside a string become U+FFFD and the record is
    // kept; a record that is still no JSON object is an empty entry in its place.
    auto msg = CatalogMessage({
        R"({"name":"Good","health":10})",
        std::string("{\"name\":\"A\xff\xfe"
                    "B\",\"health\":20,\"isSolid\":true}"),
        R"({"name":)",
        std::string("{\"name\":\"C\"\xff}"),
        R"([1,2,3])",
        std::string("{\"name\":\"Caf\xc3\xa9\",\"textureID\":4}"),
        R"({"name":"Last","health":30})",
    });
    ClientHandle::GetItemData(msg);
    ASSERT_EQ(gm->items.size(), 7u);
    // Each of the two bad bytes gets its own three-byte replacement character. The literal is
    // split because a hex escape takes in every hex digit that follows, and the B would otherwise
    // become part of the last one.
    EXPECT_EQ(gm->items[1].name,
              "A\xEF\xBF\xBD\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(gm->items[1].health, 20);
    EXPECT_TRUE(gm->items[1].isSolid);
    // Record 2 is cut-off JSON, record 3 has its bad byte outside a string, where a replacement
    // character is still a syntax error, and record 4 is valid JSON but an array. The placeholders
    // keep the later ids right: "Last" stays 6.
    for (size_t skipped : {2u, 3u, 4u}) {
        const Item& empty = gm->items[skipped];
        EXPECT_EQ(empty.id, static_cast<int>(skipped));
        EXPECT_EQ(empty.name, "") << skipped;
        EXPECT_EQ(empty.health, 0) << skipped;
        EXPECT_FALSE(empty.isSolid) << skipped;
    }
    EXPECT_EQ(gm->items[5].name, "Caf\xc3\xa9");  // valid UTF-8 stays as it is
    EXPECT_EQ(gm->items[5].textureID, 4);
    EXPECT_EQ(gm->items[6].id, 6);
    EXPECT_EQ(gm->items[6].name, "Last");
    EXPECT_EQ(gm->items[6].health, 30);
    // One log line for each of the three skipped records, numbered by position.
    EXPECT_EQ(scene.log.Count("Item record "), 3u);
    EXPECT_TRUE(scene.log.Contains("Item record 2 skipped"));

    // A later message still appends behind the entries of this one.
    auto next = CatalogMessage({R"({"name":"Next"})"});
    ClientHandle::GetItemData(next);
    EXPECT_EQ(gm->GetItemNameByID(7), "Next");
}

// Announces one record of 1000 bytes but supplies far fewer. The read throws before anything is
// appended, so the list stays empty.
TEST_F(ItemCatalogTest, RecordLongerThanTheMessageThrows) {
    Packet p;
    p.Write(int32_t{1});
    p.Write(int32_t{1000});
    p.Write(std::string_view("{}"));
    p.ToArray();
    EXPECT_ANY_THROW(ClientHandle::GetItemData(p));
    EXPECT_TRUE(gm->items.empty());
}

TEST_F(ItemCatalogTest, TolerantLookups) {
    // Cells are 32 pixels square, so 64 x 32 gives sprites 0 and 1; textureID 2 is the first one
    // past the end.
    gm->InitializeTextures(engine::Texture::Create(64, 32));  // two sprites
    auto msg =
        CatalogMessage({R"({"name":"Zero","textureID":0})", R"({"name":"One","textureID":1})",
                        R"({"name":"AtCount","textureID":2})", R"({"name":"Negative","textureID":-1})"});
    ClientHandle::GetItemData(msg);
    // An unknown id yields nullopt for a name and nullptr for a sprite. Item 3 shows that the two
    // are independent: its name is found although its textureID of -1 has no sprite.
    EXPECT_EQ(gm->GetItemNameByID(-1), std::nullopt);
    EXPECT_EQ(gm->GetItemNameByID(4), std::nullopt);
    EXPECT_EQ(gm->GetItemNameByID(3), "Negative");
    EXPECT_EQ(gm->GetItemSpriteByID(0), gm->blockSprites[0]);
    EXPECT_EQ(gm->GetItemSpriteByID(1), gm->blockSprites[1]);
    EXPECT_EQ(gm->GetItemSpriteByID(2), nullptr);  // textureID equals the sprite count
    EXPECT_EQ(gm->GetItemSpriteByID(3), nullptr);
    EXPECT_EQ(gm->GetItemSpriteByID(4), nullptr);
    EXPECT_EQ(gm->items[1].texture, gm->blockSprites[1]);
    EXPECT_EQ(gm->items[2].texture, nullptr);  // still appended, ids stay right
}

TEST_F(ItemCatalogTest, ItemsBeforeTheAtlasGetTheirSpriteWhenSlicingEnds) {
    auto msg = CatalogMessage({R"({"name":"Early","textureID":1})", R"({"name":"Far","textureID":7})"});
    ClientHandle::GetItemData(msg);
    EXPECT_EQ(gm->items[0].texture, nullptr);
    int notified = 0;
    const engine::Connection heard = gm->atlasSliced.Connect([&] { ++notified; });
    // 64 x 64 gives four sprites, 0 to 3. The waiting item with textureID 1 is resolved now, while
    // the one with 7 has to wait for more.
    gm->InitializeTextures(engine::Texture::Create(64, 64));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(gm->items[0].texture, gm->blockSprites[1]);
    EXPECT_EQ(gm->items[1].texture, nullptr);
    // A second atlas appends behind the first; resolved pictures keep naming the first set.
    gm->InitializeTextures(engine::Texture::Create(64, 64));
    // Four more sprites make eight, so index 7 now exists and the second item gets its picture at
    // last.
    EXPECT_EQ(gm->blockSprites.size(), 8u);
    EXPECT_EQ(gm->items[0].texture, gm->blockSprites[1]);
    EXPECT_EQ(gm->items[1].texture, gm->blockSprites[7]);
    EXPECT_EQ(notified, 2);
}

TEST_F(ItemCatalogTest, MessageWithoutGameManagerIsRefused) {
    // Takes effect at once, without a step, and clears GameManager::instance. From here on gm must
    // not be used.
    engine::DestroyImmediate(gm->gameObject());
    ASSERT_EQ(GameManager::instance, nullptr);
    auto msg = CatalogMessage({R"({"name":"A"})"});
    EXPECT_ANY_THROW(ClientHandle::GetItemData(msg));
}

}  // namespace
}  // namespace tessera
