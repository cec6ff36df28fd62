/*
 * Checks the network figures at their sources and in the overlay. Real loopback sockets show when
 * the kernel gives a round trip time and how it counts datagrams that a full buffer refused. The
 * loss percentages are then worked out from given counts, and the last test publishes round trip
 * times and reads the finished text. The functions that ask the kernel take a native socket handle
 * and return an empty optional when there is nothing to report.
 */
#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/udp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <string>
#include <vector>

#include "net/NetSim.h"
#include "net/NetStats.h"

namespace tessera::test {
namespace {

using asio::ip::tcp;
using asio::ip::udp;

TEST(NetStats, StreamRoundTripIsReadOnlyWhileTheStreamIsEstablished) {
    asio::io_context context;
    // Port 0 lets the system choose a free port, which the client then asks the acceptor for.
    tcp::acceptor acceptor(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    tcp::socket client(context);
    client.open(tcp::v4());
    EXPECT_FALSE(StreamRoundTripMicros(client.native_handle())) << "not connected yet";

    client.connect(acceptor.local_endpoint());
    tcp::socket server = acceptor.accept();
    // A few exchanges give the kernel samples beyond the handshake's.
    for (int i = 0; i < 3; ++i) {
        char byte = 'x';
        asio::write(client, asio::buffer(&byte, 1));
        asio::read(server, asio::buffer(&byte, 1));
        asio::write(server, asio::buffer(&byte, 1));
        asio::read(client, asio::buffer(&byte, 1));
    }
    EXPECT_TRUE(StreamRoundTripMicros(client.native_handle()));
    EXPECT_TRUE(StreamRoundTripMicros(server.native_handle()));

    server.close();
    char byte = 0;
    asio::error_code ec;
    // Reading up to the end of the stream makes sure that the peer's close has reached this side.
    // Without it, the next check could still find the connection established.
    client.read_some(asio::buffer(&byte, 1), ec);
    EXPECT_EQ(ec, asio::error::eof);
    EXPECT_FALSE(StreamRoundTripMicros(client.native_handle())) << "the peer has closed the stream";
    // An invalid handle gives an empty result, like a socket in the wrong state.
    EXPECT_FALSE(StreamRoundTripMicros(-1));
}

TEST(NetStats, ReceiveDropCountCountsWhatAFullReceiveBufferRefused) {
    asio::io_context context;
    udp::socket receiver(context, udp::endpoint(asio::ip::address_v4::loopback(), 0));
    receiver.set_option(asio::socket_base::receive_buffer_size(1));  // the kernel's smallest
    udp::socket sender(context, udp::endpoint(asio::ip::address_v4::loopback(), 0));
    const std::optional<uint32_t> before = ReceiveDropCount(receiver.native_handle());
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, 0u);

    const std::vector<uint8_t> datagram(1000, 7);
    constexpr int kSent = 200;
    // Nothing is read while these are sent, so the small buffer fills up and the kernel has to
    // drop the rest.
    for (int i = 0; i < kSent; ++i)
        sender.send_to(asio::buffer(datagram), receiver.local_endpoint());
    // The loop below reads until the buffer is empty. A blocking socket would wait there for a
    // datagram that never comes.
    receiver.non_blocking(true);
    int received = 0;
    std::vector<uint8_t> buffer(2000);
    // The error code lives as long as the loop, and the first error, normally that nothing is
    // left, ends it.
    for (asio::error_code ec; !ec;) {
        receiver.receive(asio::buffer(buffer), 0, ec);
        if (!ec) ++received;
    }
    const std::optional<uint32_t> after = ReceiveDropCount(receiver.native_handle());
    ASSERT_TRUE(after);
    EXPECT_GT(*after, 0u) << "a buffer this small cannot hold " << kSent << " datagrams";
    // 200 sent must equal those read plus those dropped, so the count is exact and not just above
    // zero.
    EXPECT_EQ(static_cast<int>(*after) + received, kSent) << "every datagram was either read or dropped";
}

TEST(NetStats, LossCountsTheSimulatedTheKernelsAndTheMalformedAgainstAllThatReachedTheHost) {
    struct Case {
        uint64_t arrived, malformed, kernel, simulated;
        double loss, simulatedLoss;
    };
    // Third row: the whole is 900 arrived plus 100 dropped by the kernel, 1000. Lost are 10 + 100
    // + 40 = 150, so 15 percent, and the simulation's 40 alone make 4 percent. The first row shows
    // that no traffic gives 0 and not a division by zero. In the last, all 5 were dropped by the
    // kernel, so the loss is 100 percent.
    const Case cases[] = {
        {0, 0, 0, 0, 0.0, 0.0},
        {1000, 0, 0, 20, 2.0, 2.0},
        // The kernel's drops never reached the transport: they join the whole.
        {900, 10, 100, 40, 15.0, 4.0},
        {0, 0, 5, 0, 100.0, 0.0},
    };
    for (const Case& c : cases) {
        NetStats::Figures f;
        f.arrived = c.arrived;
        f.malformed = c.malformed;
        f.kernelDropped = c.kernel;
        f.simulationDropped = c.simulated;
        EXPECT_DOUBLE_EQ(f.LossPercent(), c.loss) << c.arrived << " " << c.kernel;
        EXPECT_DOUBLE_EQ(f.SimulationLossPercent(), c.simulatedLoss) << c.arrived << " " << c.kernel;
    }
}

TEST(NetStats, OverlayShowsTheSimulationsShareAndSettingsOnlyWhileItIsOn) {
    // The value is in microseconds and shown in milliseconds: 23400 becomes 23.4.
    NetStats::PublishRoundTrip(23400);
    std::string line(NetStats::OverlayLine());
    EXPECT_EQ(line.rfind("RTT 23.4 MS  LOSS ", 0), 0u) << line;
    EXPECT_EQ(line.find("SIM"), std::string::npos) << line;

    NetSim::Configure({80, 20, 2});
    // The text is copied while the simulation is on, because the settings are put back before the
    // checks.
    line = std::string(NetStats::OverlayLine());
    NetSim::Stop();
    NetSim::Configure({});
    EXPECT_NE(line.find("(SIM "), std::string::npos) << line;
    EXPECT_NE(line.find("\nNET SIM 80 MS JITTER 20 MS"), std::string::npos) << line;

    // 450 microseconds are shown as 0.45, with a second decimal that 23.4 does not have.
    NetStats::PublishRoundTrip(450);
    EXPECT_EQ(std::string(NetStats::OverlayLine()).rfind("RTT 0.45 MS", 0), 0u) << "a loopback peer is not 0";
    // With no value the line shows dashes, so an earlier round trip time does not stay on screen.
    NetStats::PublishRoundTrip(std::nullopt);
    EXPECT_EQ(std::string(NetStats::OverlayLine()).rfind("RTT -- MS", 0), 0u);
}

}  // namespace
}  // namespace tessera::test
