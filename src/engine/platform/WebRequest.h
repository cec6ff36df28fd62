#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/render/Texture.h"

namespace engine {

// An HTTP(S) GET on a worker thread. A routine awaits it without blocking the frame:
//   auto request = WebRequest::GetTexture(url);
//   co_await request->SendWebRequest();
//   if (request->result() != WebRequest::Result::Success) Log::Info(request->error());
//   else use(request->texture());
// The texture is built on the main thread when first asked for.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // A request whose body is decoded as an image.
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    // A request that keeps the raw body.
    static std::shared_ptr<WebRequest> Get(std::string url);

    ~WebRequest();

    // Starts the download (once) and returns a wait that ends on the first frame after it finished.
    WaitAwaiter SendWebRequest();
    void Abort();

    const std::string& url() const { return url_; }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    Result result() const;
    // Empty on success. A connection error names what failed ("Could not connect to server"); an
    // error status reads "HTTP/1.1 404 Not Found" (the server's status line).
    std::string error() const;
    long responseCode() const;
    // The downloaded bytes (after completion).
    std::vector<uint8_t> data() const;
    // The decoded image, or null (main thread).
    std::shared_ptr<Texture> texture();

    // Seconds before a request gives up; connection timeouts count as connection errors.
    static void SetTimeoutSeconds(long seconds);
    // Aborts and waits for every running download (at exit).
    static void ShutdownAll();

    // State shared with the worker thread (implementation detail).
    struct Shared;

private:
    WebRequest(std::string url, bool decodeImage);
    void Start();

    std::string url_;
    bool decodeImage_;
    bool started_ = false;
    std::shared_ptr<Shared> shared_;
    std::atomic<bool> done_{false};
    std::shared_ptr<Texture> texture_;
};

}  // namespace engine
