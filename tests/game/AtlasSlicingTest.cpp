/*
 * Checks how GameManager cuts a texture into 32 by 32 pixel block sprites, first with blank
 * textures passed in directly and then with an atlas fetched from a local HTTP server. The
 * download runs across frames, so those tests step the scene until sprites or a log line appear.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "game/GameManager.h"
#include "support/LocalHttpServer.h"
#include "support/PngBytes.h"
#include "support/TestScene.h"

namespace tessera {
namespace {

struct SliceCase {
    int width, height;
    size_t sprites;
};

class AtlasSlicingTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        scene.Step();
    }
    test::TestScene scene;
    GameManager* gm = nullptr;
};

TEST_F(AtlasSlicingTest, CellCountsFollowWholeCells) {
    // Whole cells across times whole cells down: 100 x 40 gives 3 * 1 = 3, and 31 x 64 gives 0 * 2
    // = 0.
    const SliceCase cases[] = {{64, 96, 6}, {100, 40, 3}, {31, 64, 0}, {64, 31, 0}, {32, 32, 1}};
    for (const auto& c : cases) {
        // A fresh manager per size, so sprites from one case cannot count towards the next.
        GameManager local;
        local.InitializeTextures(engine::Texture::Create(c.width, c.height));
        EXPECT_EQ(local.blockSprites.size(), c.sprites) << c.width << "x" << c.height;
    }
}

TEST_F(AtlasSlicingTest, CellsAreNumberedRowByRowFromTheTopLeft) {
    gm->InitializeTextures(engine::Texture::Create(64, 96));
    ASSERT_EQ(gm->blockSprites.size(), 6u);
    // Rects measure y from the bottom while the numbering starts at the top. In a texture 96 high
    // the first row therefore sits at 96 - 32 = 64, and cell 4, the first of the third row, at 0.
    const struct {
        int index;
        float x, y;
    } expected[] = {{0, 0, 64}, {1, 32, 64}, {2, 0, 32}, {4, 0, 0}, {5, 32, 0}};
    for (const auto& e : expected) {
        const auto& rect = gm->blockSprites[static_cast<size_t>(e.index)]->rect();
        EXPECT_EQ(rect.x, e.x) << e.index;
        EXPECT_EQ(rect.y, e.y) << e.index;
        EXPECT_EQ(rect.width, 32);
        EXPECT_EQ(rect.height, 32);
    }
    EXPECT_EQ(gm->blockSprites[0]->name, "Air");
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(gm->blockSprites[i]->name, "Other") << i;
    const auto& s = *gm->blockSprites[3];
    EXPECT_EQ(s.pixelsPerUnit(), 32.0f);
    EXPECT_EQ(s.pivot().x, 0.5f);
    EXPECT_EQ(s.pivot().y, 0.5f);
    EXPECT_FLOAT_EQ(s.size().x, 1.0f);  // one cell covers one tile
}

TEST_F(AtlasSlicingTest, ExtraPixelsOnTheRightAndBottomAreIgnored) {
    gm->InitializeTextures(engine::Texture::Create(100, 40));
    ASSERT_EQ(gm->blockSprites.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // The 8 spare rows lie at the bottom, so the single row of cells starts at 40 - 32 = 8.
        EXPECT_EQ(gm->blockSprites[i]->rect().y, 8.0f);  // the top 32 rows of 40
        EXPECT_EQ(gm->blockSprites[i]->rect().x, 32.0f * static_cast<float>(i));
    }
}

std::string AtlasPng(int width, int height) {
    // Four bytes per pixel, all 255, which makes an opaque white image.
    std::vector<uint8_t> rgba(static_cast<size_t>(width * height * 4), 255);
    const std::string bytes = test::PngBytes(width, height, rgba);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

class AtlasServer : public test::LocalHttpServer {
public:
    AtlasServer() : test::LocalHttpServer({{"/atlas.png", {"image/png", AtlasPng(64, 64)}}}) {}
};

class AtlasDownloadTest : public AtlasSlicingTest {
protected:
    // Requests are shut down through a static call, so none is carried over into the next test.
    void TearDown() override { engine::WebRequest::ShutdownAll(); }
    // Steps frames until the download routine is over. The bound only keeps a
    // broken build from hanging; the checks decide the outcome.
    void Download(const std::string& url) {
        gm->textureURL = url;
        gm->InitializeTexturesFromWeb();
        // Success shows as sprites and failure as a log line, and either one ends the wait. With 5
        // ms per round, the bound comes to at least 10 seconds.
        for (int i = 0; i < 2000 && gm->blockSprites.empty() && scene.log.Lines().empty(); ++i) {
            scene.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(AtlasDownloadTest, DownloadedAtlasIsSampledPointAndRepeatAndSliced) {
    AtlasServer server;
    Download(server.Url("/atlas.png"));
    // 64 x 64 pixels make 2 * 2 cells.
    ASSERT_EQ(gm->blockSprites.size(), 4u);
    ASSERT_NE(gm->itemsTexture, nullptr);
    EXPECT_EQ(gm->itemsTexture->filterMode(), engine::FilterMode::Point);
    EXPECT_EQ(gm->itemsTexture->wrapMode(), engine::TextureWrapMode::Repeat);
    EXPECT_EQ(gm->blockSprites[0]->texture(), gm->itemsTexture);
}

TEST_F(AtlasDownloadTest, FailedDownloadLogsOneLineAndSlicesNothing) {
    AtlasServer server;
    Download(server.Url("/missing.png"));
    EXPECT_TRUE(gm->blockSprites.empty());
    EXPECT_EQ(gm->itemsTexture, nullptr);
    // The count comes first, because the next line reads entry 0.
    ASSERT_EQ(scene.log.Lines().size(), 1u);
    EXPECT_NE(scene.log.Lines()[0].find("404"), std::string::npos) << scene.log.Lines()[0];
}

}  // namespace
}  // namespace tessera
