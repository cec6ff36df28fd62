/*
 * Checks recordings of network traffic from the single line up to the replay. Lines are formatted
 * and parsed back, whole files are loaded with their header, and the recorder writes a file that
 * is then read again. The replay tests write small recordings, start the replay and call
 * Replay::Pump once per frame, while handlers in the installed table note what reaches them.
 * Recorder, replay and table are process-wide, so each has to be stopped or reset when a test is
 * done with it.
 */
#include "net/Recording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "net/Client.h"
#include "net/HandlerTable.h"
#include "protocol/Packet.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

// An identifier and then raw bytes, with no count in front of them.
std::vector<uint8_t> Body(int32_t id, std::initializer_list<uint8_t> rest = {}) {
    Packet p(id);
    for (uint8_t b : rest)
        p.Write(b);
    return p.ToArray();
}

// The process id in the name keeps test runs that go on at the same time from using each other's
// files.
fs::path TempFile(const std::string& tag) {
    return fs::temp_directory_path() / ("tessera-recording-" + tag + "-" + std::to_string(getpid()));
}

TEST(Recording, LinesRoundTripEveryDirectionAndTransport) {
    // The first four are messages, whose body begins with an identifier. The two with an address
    // are downloads, whose bytes are free and may even be none.
    const RecordedMessage cases[] = {
        {0.0, true, false, Body(1, {'h', 'i'})},
        {12.345678, true, true, Body(3, {0, 1, 2, 255})},
        {3600.5, false, false, Body(6)},
        {0.000001, false, true, Body(2, {7, 7, 7})},
        {4.25, true, false, {0x89, 'P', 'N', 'G'}, "http://127.0.0.1:26951/atlas.png"},
        {4.5, true, false, {}, "http://127.0.0.1:26951/empty"},
    };
    for (const RecordedMessage& m : cases) {
        const std::string line = Recording::FormatLine(m);
        ASSERT_EQ(line.back(), '\n');
        std::string error;
        // The parser takes a line without its line end, so the newline that FormatLine() adds is
        // cut off.
        const auto back = Recording::ParseLine(std::string_view(line).substr(0, line.size() - 1), &error);
        ASSERT_TRUE(back.has_value()) << line << error;
        // Times are written with six decimals, so they come back to within a microsecond and not
        // bit for bit.
        EXPECT_NEAR(back->seconds, m.seconds, 1e-6) << line;
        EXPECT_EQ(back->incoming, m.incoming) << line;
        EXPECT_EQ(back->datagram, m.datagram) << line;
        EXPECT_EQ(back->body, m.body) << line;
        EXPECT_EQ(back->url, m.url) << line;
    }
    // Pins the text form itself, since a change made to both writer and parser would still pass
    // the round trip above. The body is the identifier 13 in four bytes, as Base64.
    EXPECT_EQ(Recording::FormatLine({1.5, true, false, Body(13)}), "1.500000 in tcp 13 DQAAAA==\n");
}

TEST(Recording, MalformedLinesAreRefusedWithAReasonAndCommentsSkipped) {
    struct Case {
        const char* line;
        bool error;
    };
    const Case cases[] = {
        {"", false},
        {"# a note", false},
        {"1.0 in tcp 13 DQAAAA==", false},  // the one good line: parsed, no error
        {"x in tcp 13 DQAAAA==", true},
        {"-1 in tcp 13 DQAAAA==", true},
        {"1.0 sideways tcp 13 DQAAAA==", true},
        {"1.0 in smoke 13 DQAAAA==", true},
        {"1.0 in tcp 14 DQAAAA==", true},  // identifier does not match the body
        {"1.0 in tcp 13 DQAAAA", true},    // bad Base64
        {"1.0 in tcp 0 AAA=", true},       // body shorter than an identifier
        {"1.0 in tcp 13 DQAAAA== extra", true},
        {"1.0 in tcp 13", true},
        {"1.0 in http http://h/a.png iVBORw==", false},
        {"1.0 in http http://h/a.png !!!!", true},
    };
    for (const Case& c : cases) {
        // Starts with text in it, so the check shows that a good or skipped line clears the error
        // and does not just leave it alone.
        std::string error = "unchanged";
        const auto m = Recording::ParseLine(c.line, &error);
        EXPECT_EQ(!error.empty(), c.error) << c.line << ": " << error;
        if (c.error) {
            EXPECT_FALSE(m.has_value()) << c.line;
        }
    }
}

TEST(Recording, LoadNeedsTheVersionHeaderAndNamesTheBadLine) {
    const fs::path path = TempFile("load");
    struct Case {
        std::string text;
        std::string errorFragment;  // empty: loads
        size_t messages = 0;
    };
    const Case cases[] = {
        {"TESSERA-RECORDING 1\n1.0 in tcp 13 DQAAAA==\n2.0 out udp 2 AgAAAA==\n", "", 2},
        {"TESSERA-RECORDING 1\r\n# note\r\n\r\n1.0 in tcp 13 DQAAAA==\r\n", "", 1},
        {"TESSERA-RECORDING 2\n1.0 in tcp 13 DQAAAA==\n", "not a recording of version 1"},
        {"", "empty"},
        {"TESSERA-RECORDING 1\n1.0 in tcp 13 DQAAAA==\nrubbish\n", "line 3"},
    };
    for (const Case& c : cases) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before it
        // is loaded. Opening it also empties the file of the case before. Binary mode keeps the
        // line ends as given.
        std::ofstream(path, std::ios::binary) << c.text;
        std::string error;
        const auto loaded = Recording::Load(path.string(), &error);
        if (c.errorFragment.empty()) {
            ASSERT_TRUE(loaded.has_value()) << c.text << error;
            EXPECT_EQ(loaded->size(), c.messages) << c.text;
        } else {
            EXPECT_FALSE(loaded.has_value()) << c.text;
            EXPECT_NE(error.find(c.errorFragment), std::string::npos) << c.text << ": " << error;
        }
    }
    std::string error;
    EXPECT_FALSE(Recording::Load((path.string() + "-missing"), &error).has_value());
    fs::remove(path);
}

TEST(Recorder, WritesWhatItIsGivenWhileStartedAndReadsBackInOrder) {
    const fs::path path = TempFile("recorder");
    Recorder::Record(Body(99), true, false);  // not started: nothing, no file
    ASSERT_TRUE(Recorder::Start(path.string()));
    EXPECT_TRUE(Recorder::active());
    Recorder::Record(Body(1, {5}), true, false);
    Recorder::Record(Body(2, {6}), false, true);
    Recorder::Record(Body(3, {7}), true, true);
    Recorder::RecordDownload("http://h/atlas.png", std::vector<uint8_t>{9, 9});
    Recorder::RecordDownload("http://h/a b.png", std::vector<uint8_t>{1});  // would break the line: skipped
    // Ends the recording before the file is read back.
    Recorder::Stop();
    EXPECT_FALSE(Recorder::active());
    Recorder::Record(Body(4), true, false);  // after the end: dropped

    std::string error;
    const auto loaded = Recording::Load(path.string(), &error);
    ASSERT_TRUE(loaded.has_value()) << error;
    // Three messages and one download. What came before the start, after the stop, or with a space
    // in its address is not there.
    ASSERT_EQ(loaded->size(), 4u);
    EXPECT_EQ((*loaded)[3].url, "http://h/atlas.png");
    EXPECT_EQ((*loaded)[3].body, (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ((*loaded)[0].body, Body(1, {5}));
    EXPECT_TRUE((*loaded)[0].incoming && !(*loaded)[0].datagram);
    EXPECT_EQ((*loaded)[1].body, Body(2, {6}));
    EXPECT_TRUE(!(*loaded)[1].incoming && (*loaded)[1].datagram);
    EXPECT_EQ((*loaded)[2].body, Body(3, {7}));
    // Times may be equal, as the messages are recorded right after one another, but they must not
    // run backwards.
    EXPECT_LE((*loaded)[0].seconds, (*loaded)[2].seconds);
    fs::remove(path);
}

// Replays dispatch through the installed table; this one notes the order.
class ReplayDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<HandlerRow> rows;
        for (ServerPackets id :
             {ServerPackets::welcome, ServerPackets::playerPosition, ServerPackets::sendChatMessage})
            rows.push_back({id, "Noted", HandlerNeeds::Any, [this, id](Packet& p) {
                                // Puts identifier and value into one number: identifier 13 with
                                // value 2 is noted as 13002. Values must stay below 1000 for this
                                // to be readable.
                                seen.push_back(static_cast<int>(id) * 1000 + p.ReadInt());
                            }});
        Client::packetHandlers = std::make_shared<const HandlerTable>(std::move(rows));
    }
    void TearDown() override {
        // The replay is stopped before the table it dispatches through is taken away.
        Replay::Stop();
        Client::packetHandlers.reset();
        fs::remove(path);
    }
    void Write(const std::string& lines) { std::ofstream(path) << "TESSERA-RECORDING 1\n" << lines; }

    // The text says both things at once: its start gives the direction and its end the transport,
    // as in "in udp".
    static std::string Line(double seconds, const char* how, int32_t id, int32_t value) {
        Packet p(id);
        p.Write(value);
        const bool incoming = std::string_view(how).starts_with("in");
        return Recording::FormatLine(
            {seconds, incoming, std::string_view(how).ends_with("udp"), p.ToArray()});
    }

    fs::path path = TempFile("replay");
    std::vector<int> seen;
};

TEST_F(ReplayDispatch, AtTheRecordedPaceOnlyWhatIsDueIsDispatched) {
    // Three lines are due at once, but the outgoing one is not dispatched. The fourth lies so far
    // ahead that it cannot come due during the test.
    Write(Line(0.0, "in tcp", 1, 7) + Line(0.0, "out tcp", 6, 0) + Line(0.0, "in udp", 3, 8) +
          Line(500.0, "in tcp", 13, 9));
    ASSERT_TRUE(Replay::Start(path.string(), false));
    Replay::Pump();
    EXPECT_EQ(seen, (std::vector<int>{1007, 3008}));
    // A second call shows that messages already dispatched are not sent again.
    Replay::Pump();
    EXPECT_EQ(seen.size(), 2u) << "the line 500 seconds in is not due yet";
    EXPECT_EQ(Replay::Remaining(), 1u);
}

TEST_F(ReplayDispatch, AsFastAsPossibleEachFrameTakesTheNextArrivalAndWhatCameWithIt) {
    // In this mode the gaps are skipped, but arrivals close together share a frame. 100.0 and
    // 100.01 go in one call, while 100.02 is too far from 100.0 and waits for the next. The
    // outgoing line at 250 takes no frame of its own.
    Write(Line(0.5, "in tcp", 1, 1) + Line(100.0, "in tcp", 13, 2) + Line(100.01, "in udp", 3, 3) +
          Line(100.02, "in tcp", 13, 5) + Line(250.0, "out tcp", 5, 0) + Line(300.0, "in tcp", 13, 4));
    engine::LogCapture log;
    ASSERT_TRUE(Replay::Start(path.string(), true));
    Replay::Pump();
    EXPECT_EQ(seen, (std::vector<int>{1001}));
    Replay::Pump();
    EXPECT_EQ(seen, (std::vector<int>{1001, 13002, 3003})) << "what came within a frame's time goes together";
    Replay::Pump();
    EXPECT_EQ(seen, (std::vector<int>{1001, 13002, 3003, 13005}));
    // One arrival is still left, so the end must not be announced yet.
    EXPECT_FALSE(log.Contains("Replay finished"));
    Replay::Pump();
    EXPECT_EQ(seen, (std::vector<int>{1001, 13002, 3003, 13005, 13004}));
    EXPECT_EQ(Replay::Remaining(), 0u);
    // Five of the six lines were dispatched; the outgoing one is not counted.
    EXPECT_EQ(log.Count("Replay finished: 5 messages dispatched."), 1u);
    Replay::Pump();
    EXPECT_EQ(log.Count("Replay finished"), 1u) << "said once";
}

TEST_F(ReplayDispatch, DownloadsAreServedFromTheRecordingAndNeverDispatched) {
    // The same address is recorded twice with different bytes, to show which of the two is served.
    Write("1.0 in http http://h/atlas.png AQID\n1.5 in http http://h/atlas.png BAUG\n" +
          Line(2.0, "in tcp", 1, 5));
    EXPECT_EQ(Replay::Download("http://h/atlas.png"), nullptr) << "no replay yet";
    ASSERT_TRUE(Replay::Start(path.string(), true));
    const std::vector<uint8_t>* atlas = Replay::Download("http://h/atlas.png");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(*atlas, (std::vector<uint8_t>{4, 5, 6})) << "the last download of an address counts";
    EXPECT_EQ(Replay::Download("http://h/other.png"), nullptr);
    // Counts messages still to be dispatched, so the two downloads are not among them.
    EXPECT_EQ(Replay::Remaining(), 1u);
    Replay::Pump();
    EXPECT_EQ(seen, (std::vector<int>{1005}));
}

TEST_F(ReplayDispatch, AnUnreadableRecordingDoesNotStart) {
    // The header is good and the second line is not. One bad line is enough to refuse the whole
    // recording.
    std::ofstream(path) << "TESSERA-RECORDING 1\nnot a line\n";
    engine::LogCapture log;
    EXPECT_FALSE(Replay::Start(path.string(), false));
    EXPECT_FALSE(Replay::active());
    EXPECT_TRUE(log.Contains("line 2"));
    // Without a running replay this does nothing, so a frame loop may call it regardless.
    Replay::Pump();
    EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace tessera
