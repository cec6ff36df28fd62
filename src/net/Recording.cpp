/*
 * Writes a session's messages to a text file and plays such a file back. Recorder appends a line
 * per message or download under a mutex; Recording formats and parses those lines; Replay loads a
 * whole file, splits it into incoming messages and downloads, and dispatches the messages from
 * Pump as their time comes. Recorder and Replay each keep their state in one static object. The
 * recorder's is locked, while the replay's is not, so Replay calls must all come from one thread.
 */
#include "net/Recording.h"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/core/Log.h"
#include "net/HandlerTable.h"
#include "protocol/Base64.h"

namespace tessera {

namespace {

using Clock = std::chrono::steady_clock;

// Little-endian: the bytes 5, 1, 0, 0 give 261. A body under four bytes gives 0, so 0 alone does
// not prove that an identifier was present.
int32_t BodyId(std::span<const uint8_t> body) {
    if (body.size() < 4) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(body[0]) | static_cast<uint32_t>(body[1]) << 8 |
                                static_cast<uint32_t>(body[2]) << 16 | static_cast<uint32_t>(body[3]) << 24);
}

// Splits off the next space-separated field.
std::string_view NextField(std::string_view& rest) {
    // Without a space the whole remainder is the field and the rest becomes empty; further calls
    // then yield empty fields.
    const size_t space = rest.find(' ');
    const std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return field;
}

}  // namespace

std::string Recording::FormatLine(const RecordedMessage& m) {
    if (!m.url.empty())
        return fmt::format("{:.6f} {} http {} {}\n", m.seconds, m.incoming ? "in" : "out", m.url,
                           Base64::Encode(m.body));
    return fmt::format("{:.6f} {} {} {} {}\n", m.seconds, m.incoming ? "in" : "out",
                       m.datagram ? "udp" : "tcp", BodyId(m.body), Base64::Encode(m.body));
}

std::optional<RecordedMessage> Recording::ParseLine(std::string_view line, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<RecordedMessage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // An empty result means either a line to skip (blank or a comment) or a bad one. Only the bad
    // one leaves text in `error`, which is how Load tells them apart.
    if (error) error->clear();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return std::nullopt;

    std::string_view rest = line;
    const std::string_view time = NextField(rest), direction = NextField(rest), transport = NextField(rest),
                           id = NextField(rest), body = NextField(rest);
    if (!rest.empty()) return fail("too many fields");
    RecordedMessage m;
    const auto [timeEnd, timeError] = std::from_chars(time.data(), time.data() + time.size(), m.seconds);
    // The number must fill its field, so "1.5x" is refused. The negated comparison also refuses
    // NaN, which `m.seconds < 0` would let through.
    if (timeError != std::errc() || timeEnd != time.data() + time.size() || !(m.seconds >= 0))
        return fail("the time is not a number of seconds");
    if (direction != "in" && direction != "out") return fail("the direction is neither in nor out");
    m.incoming = direction == "in";
    if (transport == "http") {
        if (id.empty()) return fail("the download has no address");
        m.url = std::string(id);
        try {
            m.body = Base64::Decode(body);
        } catch (const std::exception&) {
            return fail("the body is not Base64");
        }
        return m;
    }
    if (transport != "tcp" && transport != "udp") return fail("the transport is neither tcp, udp nor http");
    m.datagram = transport == "udp";
    int32_t declared = 0;
    const auto [idEnd, idError] = std::from_chars(id.data(), id.data() + id.size(), declared);
    if (idError != std::errc() || idEnd != id.data() + id.size())
        return fail("the identifier is not a number");
    try {
        m.body = Base64::Decode(body);
    } catch (const std::exception&) {
        return fail("the body is not Base64");
    }
    // Checked before the comparison, because BodyId gives 0 for a short body and a declared 0
    // would then match.
    if (m.body.size() < 4) return fail("the body is shorter than its identifier");
    if (BodyId(m.body) != declared) return fail("the identifier does not match the body");
    return m;
}

// All or nothing: the first bad line rejects the whole file, with its line number in the error.
std::optional<std::vector<RecordedMessage>> Recording::Load(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::vector<RecordedMessage>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(fmt::format("{}: cannot be read", path));
    std::string line;
    if (!std::getline(in, line)) return fail(fmt::format("{}: empty", path));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != kHeader)
        return fail(fmt::format("{}: not a recording of version 1 (first line \"{}\")", path, line));
    std::vector<RecordedMessage> messages;
    std::string why;
    for (int number = 2; std::getline(in, line); ++number) {
        std::optional<RecordedMessage> m = ParseLine(line, &why);
        if (m) {
            messages.push_back(std::move(*m));
        } else if (!why.empty()) {
            return fail(fmt::format("{} line {}: {}", path, number, why));
        }
    }
    return messages;
}

namespace {

// The mutex guards everything but `active`, which is atomic so that Record can return without
// locking when nothing is being recorded.
struct RecorderState {
    std::mutex mutex;
    FILE* file = nullptr;
    Clock::time_point start;
    Clock::time_point lastFlush;
    std::atomic<bool> active{false};
    std::string line;

    ~RecorderState() {
        if (file) std::fclose(file);
    }
};

RecorderState& TheRecorder() {
    static RecorderState state;
    return state;
}

}  // namespace

bool Recorder::Start(const std::string& path) {
    RecorderState& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    // Starting again closes the previous recording. If the new file then fails to open, recording
    // is off.
    if (r.file) std::fclose(r.file);
    r.file = std::fopen(path.c_str(), "wb");
    if (!r.file) {
        engine::Log::Errorf("Could not open the recording file {}: {}", path, std::strerror(errno));
        r.active = false;
        return false;
    }
    // A large buffer keeps the network thread's share to a copy; the file is
    // flushed about once a second so a crashed run still leaves its recording.
    std::setvbuf(r.file, nullptr, _IOFBF, 1 << 20);
    // The first write has to come after setvbuf, which may only be used before other operations on
    // the stream.
    std::fprintf(r.file, "%.*s\n", static_cast<int>(Recording::kHeader.size()), Recording::kHeader.data());
    r.start = r.lastFlush = Clock::now();
    // Set last, when the header is written and the start time is known.
    r.active = true;
    engine::Log::Info("Recording the session to " + path);
    return true;
}

bool Recorder::active() {
    return TheRecorder().active.load(std::memory_order_relaxed);
}

void Recorder::Record(std::span<const uint8_t> body, bool incoming, bool datagram) {
    RecorderState& r = TheRecorder();
    if (!r.active.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(r.mutex);
    // Tested again under the lock, since Stop may have closed the file after the check above.
    if (!r.file) return;
    // The time is taken under the lock, so the file's lines are in time order.
    const Clock::time_point now = Clock::now();
    // The string is kept between calls so that its memory is reused.
    r.line.clear();
    fmt::format_to(std::back_inserter(r.line), "{:.6f} {} {} {} ",
                   std::chrono::duration<double>(now - r.start).count(), incoming ? "in" : "out",
                   datagram ? "udp" : "tcp", BodyId(body));
    r.line += Base64::Encode(body);
    r.line += '\n';
    std::fwrite(r.line.data(), 1, r.line.size(), r.file);
    // Flushing happens only when a message is recorded; in a quiet spell the last lines stay in
    // the buffer until the next message or Stop.
    if (now - r.lastFlush >= std::chrono::seconds(1)) {
        std::fflush(r.file);
        r.lastFlush = now;
    }
}

void Recorder::RecordDownload(const std::string& url, std::span<const uint8_t> body) {
    RecorderState& r = TheRecorder();
    // A space or line break would split the line's fields.
    if (!r.active.load(std::memory_order_relaxed) || url.empty() ||
        url.find_first_of(" \r\n") != std::string::npos)
        return;
    std::lock_guard lock(r.mutex);
    if (!r.file) return;
    const Clock::time_point now = Clock::now();
    r.line.clear();
    fmt::format_to(std::back_inserter(r.line), "{:.6f} in http {} ",
                   std::chrono::duration<double>(now - r.start).count(), url);
    r.line += Base64::Encode(body);
    r.line += '\n';
    // No flush here: the line goes out when the buffer fills, with a later Record's flush, or when
    // the file is closed.
    std::fwrite(r.line.data(), 1, r.line.size(), r.file);
}

void Recorder::Stop() {
    RecorderState& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    r.active = false;
    // Closing also writes out what is still buffered. Without an open file, Stop merely leaves
    // recording off.
    if (r.file) std::fclose(r.file);
    r.file = nullptr;
}

namespace {

struct ReplayState {
    std::vector<RecordedMessage> messages;  // incoming only, in file order
    std::map<std::string, std::vector<uint8_t>> downloads;
    size_t next = 0;
    bool fast = false;
    bool active = false;
    bool finishedLogged = false;
    Clock::time_point start;
};

constexpr double kFastFrameSeconds = 1.0 / 60.0;

ReplayState& TheReplay() {
    static ReplayState state;
    return state;
}

}  // namespace

bool Replay::Start(const std::string& path, bool fast) {
    ReplayState& r = TheReplay();
    std::string error;
    // Loaded before the state is reset, so a file that fails to load leaves a running replay
    // untouched.
    std::optional<std::vector<RecordedMessage>> loaded = Recording::Load(path, &error);
    if (!loaded) {
        engine::Log::Error("Could not replay the recording: " + error);
        return false;
    }
    r = ReplayState{};
    size_t outgoing = 0;
    for (RecordedMessage& m : *loaded) {
        // The address is tested first because downloads carry a direction too and would otherwise
        // be taken for messages.
        if (!m.url.empty()) {
            // When an address was downloaded more than once, the last body is kept and served
            // throughout the replay.
            r.downloads[m.url] = std::move(m.body);
        } else if (m.incoming) {
            r.messages.push_back(std::move(m));
        } else {
            // Sent messages are only counted for the log line; the replay does not send them.
            ++outgoing;
        }
    }
    r.fast = fast;
    r.active = true;
    r.start = Clock::now();
    engine::Log::Infof("Replaying {} ({} messages received, {} sent, {} downloads in the recording{})", path,
                       r.messages.size(), outgoing, r.downloads.size(), fast ? ", as fast as possible" : "");
    return true;
}

bool Replay::active() {
    return TheReplay().active;
}

// The limit is fixed once per call. In fast mode, messages at 10.000, 10.010 and 10.020 seconds
// give a limit of about 10.017: the first two go out in this call, the third in the next.
// Otherwise every message whose time has passed goes out.
void Replay::Pump() {
    ReplayState& r = TheReplay();
    if (!r.active) return;
    if (r.next < r.messages.size()) {
        // Fast: one frame's worth of the recording's own time per frame, from
        // the next message on, whatever the frames really take; so what came
        // together stays together and idle gaps cost one frame.
        const double until = r.fast ? r.messages[r.next].seconds + kFastFrameSeconds
                                    : std::chrono::duration<double>(Clock::now() - r.start).count();
        // `active` is tested on each round because a handler may call Stop. The state is reset in
        // place, so `r` stays valid and the loop ends.
        while (r.active && r.next < r.messages.size() &&
               (r.fast ? r.messages[r.next].seconds < until : r.messages[r.next].seconds <= until))
            DispatchMessage(std::move(r.messages[r.next++].body));
    }
    // Without the test of `active`, a replay stopped by a handler would look finished, as its
    // emptied state has 0 of 0 messages left. The replay stays active after this line, so
    // downloads are still served.
    if (r.active && r.next >= r.messages.size() && !r.finishedLogged) {
        r.finishedLogged = true;
        engine::Log::Infof("Replay finished: {} messages dispatched.", r.messages.size());
    }
}

size_t Replay::Remaining() {
    const ReplayState& r = TheReplay();
    return r.active ? r.messages.size() - r.next : 0;
}

// The pointer refers into the replay's own map and is good only until Stop or the next successful
// Start.
const std::vector<uint8_t>* Replay::Download(const std::string& url) {
    const ReplayState& r = TheReplay();
    if (!r.active) return nullptr;
    const auto it = r.downloads.find(url);
    return it != r.downloads.end() ? &it->second : nullptr;
}

void Replay::Stop() {
    TheReplay() = ReplayState{};
}

}  // namespace tessera
