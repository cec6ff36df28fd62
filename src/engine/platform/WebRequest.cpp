/*
 * Downloads over HTTP with libcurl, one thread per request, and reports completion to the frame
 * loop through an atomic flag. Start gives the thread copies of its inputs; Run works on locals
 * and publishes them in Shared under its mutex before raising done_. Request and worker own Shared
 * jointly, so either may go first: the destructor unhooks done_ and asks for an abort. A list of
 * workers lets Start join finished threads, while ShutdownAll or the list's own destructor joins
 * the rest.
 */
#include "engine/platform/WebRequest.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <algorithm>
#include <thread>

#include "engine/core/Log.h"

namespace engine {

// Everything the worker writes; the request object may be gone before the worker finishes.
struct WebRequest::Shared {
    std::mutex mutex;
    Result result = Result::InProgress;
    std::string error;
    long status = 0;
    std::string statusLine;
    std::vector<uint8_t> body;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Polled by curl's progress callback without taking the mutex, hence atomic.
    std::atomic<bool> abort{false};
    std::atomic<bool>* done = nullptr;  // guarded by mutex; cleared when the request dies
};

namespace {
std::atomic<long> timeoutSeconds{30};
constexpr size_t kMaxBody = 64u << 20;  // a picture bigger than this is not one we asked for

// finished is owned apart from the request, whose own flag dies with it. The weak pointer lets
// shutdown reach the abort flag without keeping downloaded bytes in memory.
struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
    std::weak_ptr<WebRequest::Shared> shared;
};

std::mutex& workersMutex() {
    static std::mutex m;
    return m;
}
// Joins whatever still runs when the program ends, so no thread outlives the process's statics.
struct WorkerList {
    std::vector<Worker> list;
    ~WorkerList() {
        // The flags go up for the whole list before the first join, so the threads wind down
        // together and the wait is about that of the slowest, not the sum.
        for (Worker& worker : list) {
            if (auto shared = worker.shared.lock()) shared->abort = true;
        }
        for (Worker& worker : list) {
            if (worker.thread.joinable()) worker.thread.join();
        }
    }
};

std::vector<Worker>& workers() {
    static WorkerList w;
    return w.list;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The decoders are set up here, on the main thread, rather than lazily on a worker.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    });
}

// Taking fewer bytes than offered makes curl stop with a write error, so a body over 64 * 1048576
// = 67108864 bytes ends as a ConnectionError.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::vector<uint8_t>*>(user);
    size_t n = size * count;
    if (body->size() + n > kMaxBody) return 0;
    body->insert(body->end(), data, data + n);
    return n;
}

// curl passes one header line per call, without a terminating zero, hence the explicit length.
size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
    auto* line = static_cast<std::string*>(user);
    size_t n = size * count;
    std::string header(data, n);
    if (header.rfind("HTTP/", 0) == 0) {
        while (!header.empty() && (header.back() == '\r' || header.back() == '\n'))
            header.pop_back();
        *line = header;  // the last status line wins (after redirects)
    }
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Holds shared by value, so the mutex and abort flag outlive the request object. The lock is taken
// only once the transfer and decoding are over, so result() and the other getters do not wait on
// the network.
void Run(std::shared_ptr<WebRequest::Shared> shared, std::string url, bool decode) {
    using Result = WebRequest::Result;
    Result result = Result::Success;
    std::string error;
    long status = 0;
    std::string statusLine;
    std::vector<uint8_t> body;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result = Result::ConnectionError;
        error = "Could not start the download";
    } else {
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // This list covers the url given and the next one redirect targets; another scheme ends as
        // a ConnectionError.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // Without this curl may use signals for timeouts, which do not mix with several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds.load());
        // With the default of 30 seconds, connecting may take 10; with a timeout of 5, it may take
        // 5.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(10L, timeoutSeconds.load()));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WriteHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &statusLine);
        // curl calls the progress function only when this is 0; otherwise Abort would go
        // unnoticed.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &shared->abort);
        CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK) {
            result = Result::ConnectionError;
            error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
            if (code == CURLE_ABORTED_BY_CALLBACK) error = "Request aborted";
        } else if (status >= 400) {
            result = Result::ProtocolError;
            error = !statusLine.empty() ? statusLine : "HTTP error " + std::to_string(status);
        }
        curl_easy_cleanup(curl);
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (result == Result::Success && decode && !Texture::DecodeImage(body, width, height, rgba)) {
        result = Result::DataProcessingError;
        error = "The downloaded data is not an image";
    }
    std::lock_guard lock(shared->mutex);
    shared->result = result;
    shared->error = std::move(error);
    shared->status = status;
    shared->statusLine = std::move(statusLine);
    shared->body = std::move(body);
    shared->width = width;
    shared->height = height;
    shared->rgba = std::move(rgba);
    // Comes after the fields are written; the release pairs with the acquire in isDone(). The
    // destructor clears the pointer under the same mutex, so the flag cannot vanish between the
    // test and the store.
    if (shared->done) shared->done->store(true, std::memory_order_release);
}
}  // namespace

WebRequest::WebRequest(std::string url, bool decodeImage)
    : url_(std::move(url)), decodeImage_(decodeImage), shared_(std::make_shared<Shared>()) {
    shared_->done = &done_;
}

// Does not join: a running worker sees the abort at its next progress call and finishes on its
// own.
WebRequest::~WebRequest() {
    std::lock_guard lock(shared_->mutex);
    shared_->done = nullptr;
    shared_->abort = true;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), true));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), false));
}

// Held at 1 or more because curl takes 0 to mean no timeout. A transfer already running keeps its
// old value.
void WebRequest::SetTimeoutSeconds(long seconds) {
    timeoutSeconds = std::max(1L, seconds);
}

void WebRequest::Start() {
    if (started_) return;
    started_ = true;
    GlobalInit();
    auto shared = shared_;
    std::lock_guard lock(workersMutex());
    // Finished workers are joined here, so threads never pile up.
    auto& w = workers();
    for (auto it = w.begin(); it != w.end();) {
        if (it->finished->load()) {
            // The join must precede the erase, since destroying or overwriting a joinable
            // std::thread ends the program. The flag is the last thing the thread sets, so this
            // hardly waits.
            it->thread.join();
            it = w.erase(it);
        } else {
            ++it;
        }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::string url = url_;
    bool decode = decodeImage_;
    std::thread thread([shared, url, decode, finished] {
        Run(shared, url, decode);
        // The image decoder keeps per-thread error state that only SDL's own threads free by themselves.
        SDL_TLSCleanup();
        finished->store(true);
    });
    w.push_back({std::move(thread), finished, shared});
}

WaitAwaiter WebRequest::SendWebRequest() {
    Start();
    // The wait holds the request, so the caller may drop its own pointer meanwhile without
    // aborting the download.
    auto self = shared_from_this();
    return WaitUntil([self] { return self->isDone(); });
}

void WebRequest::Abort() {
    shared_->abort = true;
}

WebRequest::Result WebRequest::result() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->result;
}

std::string WebRequest::error() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

long WebRequest::responseCode() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

std::vector<uint8_t> WebRequest::data() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->body;
}

// Gives null before completion, after a failure and for Get requests, whose width stays 0. Null is
// not remembered, so a call made too early can be repeated.
std::shared_ptr<Texture> WebRequest::texture() {
    if (texture_ || !isDone()) return texture_;
    std::lock_guard lock(shared_->mutex);
    if (shared_->result != Result::Success || shared_->width <= 0) return nullptr;
    texture_ = Texture::FromRGBA(shared_->width, shared_->height, shared_->rgba);
    texture_->name = url_;
    return texture_;
}

void WebRequest::ShutdownAll() {
    std::vector<Worker> running;
    {
        std::lock_guard lock(workersMutex());
        // Swapped out so the workers mutex is not held during the joins.
        running.swap(workers());
    }
    for (Worker& worker : running) {
        if (auto shared = worker.shared.lock()) shared->abort = true;
    }
    for (Worker& worker : running) {
        if (worker.thread.joinable()) worker.thread.join();
    }
}

}  // namespace engine
