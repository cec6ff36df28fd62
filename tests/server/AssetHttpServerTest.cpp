#include <gtest/gtest.h>

#include <httplib.h>

#include <fstream>

#include "GameHarness.h"
#include "server/http/AssetHttpServer.h"

namespace tessera::server {
namespace {

using test::TempDir;

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AssetHttpServer, ServesTheAtlasAndNewsPicturesAndNothingElse) {
    TempDir root;
    WriteFile(root.path / "atlas.png", "ATLAS-BYTES");
    WriteFile(root.path / "news" / "welcome.png", "NEWS-BYTES");
    WriteFile(root.path / "items.json", "[]");
    WriteFile(root.path.parent_path() / "secret.png", "SECRET");
    AssetHttpServer server(root.Str(), "127.0.0.1", 0);
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.Port());

    auto atlas = client.Get("/atlas.png");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->status, 200);
    EXPECT_EQ(atlas->body, "ATLAS-BYTES");
    EXPECT_EQ(atlas->get_header_value("Content-Type"), "image/png");
    auto news = client.Get("/news/welcome.png");
    ASSERT_TRUE(news);
    EXPECT_EQ(news->status, 200);
    EXPECT_EQ(news->body, "NEWS-BYTES");

    for (const char* path :
         {"/items.json", "/news/missing.png", "/news/../atlas.png", "/news/..%2F..%2Fsecret.png",
          "/../secret.png", "/news/%2e%2e/%2e%2e/secret.png"}) {
        auto res = client.Get(path);
        if (res) {
            EXPECT_EQ(res->status, 404) << path;
            EXPECT_NE(res->body, "SECRET") << path;
        }
    }
    server.Stop();
    std::filesystem::remove(root.path.parent_path() / "secret.png");
}

}  // namespace
}  // namespace tessera::server
