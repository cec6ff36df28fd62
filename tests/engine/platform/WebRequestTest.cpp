/*
 * Downloads textures over real loopback connections and checks the result, status, error text and
 * picture for success and for several kinds of failure. Start creates a Downloader, whose routine
 * sends the request and waits, and steps the scene until the routine has resumed. The tests then
 * read the outcome from the request the Downloader kept. TearDown shuts the requests down before
 * the fixture's scene is destroyed.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/WebRequest.h"
#include "engine/render/RenderDevice.h"
#include "support/LocalHttpServer.h"
#include "support/PngBytes.h"
#include "support/TestScene.h"

namespace tessera::test {
namespace {

using engine::WebRequest;

std::string PngBytes() {
    // A 3 x 2 picture with a red top-left pixel.
    std::vector<uint8_t> rgba(3 * 2 * 4, 255);
    rgba[1] = rgba[2] = 0;
    // The full qualification is needed: inside this function the plain name finds the local
    // PngBytes, which takes no arguments and hides the shared helper.
    const std::string bytes = ::tessera::test::PngBytes(3, 2, rgba);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

class LocalServer : public LocalHttpServer {
public:
    LocalServer()
        : LocalHttpServer(
              {{"/atlas.png", {"image/png", PngBytes()}}, {"/notapicture", {"text/plain", "hello"}}}) {}
};

// A port nobody listens on: bound and released again.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then writes back into addr in
    // network byte order.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Awaits one download in a routine, as game code does, and keeps what it saw.
class Downloader : public engine::Component {
public:
    std::shared_ptr<WebRequest> request;
    bool finished = false;
    uint64_t resumedOnFrame = 0;

    // The URL is taken by value so that the coroutine frame owns it; a reference could dangle once
    // the routine is suspended and the caller has moved on.
    engine::Routine Fetch(std::string url) {
        request = WebRequest::GetTexture(std::move(url));
        co_await request->SendWebRequest();
        // Reached after failed downloads too, so finished says only that the wait ended; success
        // has to be read from the request's result.
        finished = true;
    }
};

class WebRequestTest : public ::testing::Test {
protected:
    void TearDown() override { WebRequest::ShutdownAll(); }
    Downloader* Start(const std::string& url) {
        auto* d = engine::GameObject::Create("downloader")->AddComponent<Downloader>();
        d->StartRoutine(d->Fetch(url));
        // The worker runs on a real thread; frames are stepped until the routine resumes. The bound
        // only keeps a broken build from hanging; it never decides the outcome.
        for (int i = 0; i < 12000 && !d->finished; ++i) {
            scene.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Also reached when the bound runs out, after at least 12000 * 5 ms = 60 s of sleeping, so
        // callers assert finished before they look at the request.
        return d;
    }
    TestScene scene;
};

TEST_F(WebRequestTest, DownloadsAnImageIntoATexture) {
    LocalServer server;
    auto* d = Start(server.Url("/atlas.png"));
    ASSERT_TRUE(d->finished);
    EXPECT_EQ(d->request->result(), WebRequest::Result::Success);
    EXPECT_EQ(d->request->error(), "");
    EXPECT_EQ(d->request->responseCode(), 200);
    auto texture = d->request->texture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    engine::Color topLeft = texture->GetPixel(0, 1);  // row 1 from the bottom is the top row
    EXPECT_EQ(topLeft, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(texture->GetPixel(1, 0), engine::Color(1, 1, 1, 1));
}

TEST_F(WebRequestTest, MissingPictureIsAnHttpErrorWithItsStatus) {
    LocalServer server;
    auto* d = Start(server.Url("/missing.png"));
    ASSERT_TRUE(d->finished);
    EXPECT_EQ(d->request->result(), WebRequest::Result::ProtocolError);
    EXPECT_EQ(d->request->responseCode(), 404);
    EXPECT_NE(d->request->error().find("404"), std::string::npos) << d->request->error();
    EXPECT_EQ(d->request->texture(), nullptr);
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionErrorWithAnotherText) {
    auto* d = Start("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/atlas.png");
    ASSERT_TRUE(d->finished);
    EXPECT_EQ(d->request->result(), WebRequest::Result::ConnectionError);
    EXPECT_FALSE(d->request->error().empty());
    EXPECT_EQ(d->request->error().find("404"), std::string::npos);
    EXPECT_EQ(d->request->texture(), nullptr);
}

TEST_F(WebRequestTest, BodyThatIsNotAnImageIsADataError) {
    LocalServer server;
    auto* d = Start(server.Url("/notapicture"));
    ASSERT_TRUE(d->finished);
    // The transfer itself works here and the server answers normally; it is turning "hello" into a
    // picture that fails, hence a result separate from the HTTP and connection errors.
    EXPECT_EQ(d->request->result(), WebRequest::Result::DataProcessingError);
    EXPECT_EQ(d->request->texture(), nullptr);
}

TEST_F(WebRequestTest, OnlyWebAddressesAreFetched) {
    auto* d = Start("file:///etc/hostname");
    ASSERT_TRUE(d->finished);
    // An address with another scheme still completes the wait, with an error result, so a routine
    // awaiting it is not left hanging.
    EXPECT_EQ(d->request->result(), WebRequest::Result::ConnectionError);
}

}  // namespace
}  // namespace tessera::test
