#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// One line of a session recording: a message body (identifier and fields, no
// length prefix), which way it went, on which transport and when, in seconds
// since the recording started. The file format is described in the
// repository's docs/recording.md; its first line names the version.
struct RecordedMessage {
    double seconds = 0;
    bool incoming = true;
    bool datagram = false;
    std::vector<uint8_t> body;
    // Set for a download over HTTP: the address fetched; the body is what came back.
    std::string url;
};

namespace Recording {

inline constexpr std::string_view kHeader = "TESSERA-RECORDING 1";

// "12.345678 in tcp 13 <base64 body>\n"; the identifier is repeated in
// decimal so the file can be searched without decoding it. A download is
// "12.345678 in http <url> <base64 body>\n".
std::string FormatLine(const RecordedMessage& message);
// One line without its end of line. Blank lines and lines starting with '#'
// give nothing and no error; anything malformed gives nothing and an error.
std::optional<RecordedMessage> ParseLine(std::string_view line, std::string* error = nullptr);
// The messages of a whole recording in file order, or nothing and an error
// naming the line when the header or any line is wrong.
std::optional<std::vector<RecordedMessage>> Load(const std::string& path, std::string* error = nullptr);

}  // namespace Recording

// Writes every message of this process's connection to a recording while
// started: what the transports receive (at arrival, on the network thread)
// and what the senders send (marked as outgoing, for reference only). Off by
// default; every call is a single atomic load while off.
class Recorder {
public:
    // Main thread, before connecting: opens `path` (truncating it) and writes
    // the header; the clock starts now. False with a log line if it cannot.
    static bool Start(const std::string& path);
    static bool active();
    // Any thread.
    static void Record(std::span<const uint8_t> body, bool incoming, bool datagram);
    // Any thread: a download that succeeded, so a replay can show the pictures
    // without the server that served them.
    static void RecordDownload(const std::string& url, std::span<const uint8_t> body);
    // Flushes and closes the file; later calls record nothing.
    static void Stop();
};

// Plays a recording into the dispatcher instead of a server: the incoming
// messages go through DispatchMessage on the main thread at their recorded
// times (`fast`: each frame takes the next message and whatever the recording
// received within 1/60 s of it, so idle gaps are skipped). Outgoing and
// download lines are not dispatched. Main thread only.
class Replay {
public:
    // Loads the recording and starts its clock; false with a log line if it
    // cannot be read.
    static bool Start(const std::string& path, bool fast);
    static bool active();
    // Dispatches the messages that are due; once per frame, after the
    // main-thread queue. Logs once when the recording has been played out.
    static void Pump();
    // Messages not yet dispatched.
    static size_t Remaining();
    // The recorded body of a download of `url` (the last one recorded), or
    // null when the recording has none. Valid until the replay stops.
    static const std::vector<uint8_t>* Download(const std::string& url);
    static void Stop();
};

}  // namespace tessera
