/*
 * Sends a list of datagrams on one socket without blocking, using fewer system calls where the
 * platform allows it. The entry point picks the route: on Linux, sendmmsg batches with or without
 * kernel segmentation, otherwise a plain sendto loop. The batched route groups datagrams into
 * messages, submits them in rounds and turns accepted messages back into a datagram count. A
 * process-wide flag remembers a refused segmented send, so later calls from other threads skip
 * segmentation too. Payloads and endpoints are borrowed and must stay alive until the call
 * returns.
 */
#include "server/net/DatagramBatch.h"

#include <sys/socket.h>

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/udp.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tessera::server {
namespace {

bool SendBufferFull(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS;
}

size_t SendOneByOne(int fd, std::span<const OutgoingDatagram> datagrams) {
    size_t sent = 0;
    for (const OutgoingDatagram& d : datagrams) {
        ssize_t n =
            ::sendto(fd, d.data, d.size, MSG_DONTWAIT, d.to->data(), static_cast<socklen_t>(d.to->size()));
        if (n >= 0) {
            ++sent;
        } else if (SendBufferFull(errno)) {
            break;
        }
    }
    return sent;
}

#if defined(__linux__)
#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103
#endif

// Cleared for good the first time the kernel refuses a segmented send.
std::atomic<bool> segmentationWorks{true};

// Older kernels take at most 64 segments in one send.
constexpr size_t kMaxSegments = 64;
constexpr size_t kMaxSegmentedBytes = 60000;
constexpr size_t kBatch = 256;

struct Message {
    size_t first = 0;  // index of its first datagram
    size_t count = 0;  // datagrams carried; more than one means segmented
};

// The headers point into the other arrays, so these must stay unchanged until sendmmsg returns.
// `vectors` holds the worst case, 256 messages of 64 segments, so filling a batch needs no bounds
// check.
struct BatchBuffers {
    std::array<mmsghdr, kBatch> headers;
    std::array<Message, kBatch> messages;
    std::array<iovec, kBatch * kMaxSegments> vectors;
    std::array<std::array<char, CMSG_SPACE(sizeof(uint16_t))>, kBatch> controls;
};

// Counts how many datagrams from `at` on can share one segmented send, keeping list order.
// Whichever cap comes first ends the run: 1200-byte datagrams stop at 50, since 51 would make
// 61200 bytes, while 100-byte ones stop at 64.
size_t RunLength(std::span<const OutgoingDatagram> datagrams, size_t at) {
    const OutgoingDatagram& head = datagrams[at];
    size_t n = 1;
    while (at + n < datagrams.size() && n < kMaxSegments && (n + 1) * head.size <= kMaxSegmentedBytes) {
        const OutgoingDatagram& next = datagrams[at + n];
        if (next.size != head.size || !(*next.to == *head.to)) break;
        ++n;
    }
    return n;
}

size_t SendBatched(int fd, std::span<const OutgoingDatagram> datagrams, bool segment) {
    // Large, so on the heap and only in threads that send.
    thread_local std::unique_ptr<BatchBuffers> buffers = std::make_unique<BatchBuffers>();
    BatchBuffers& b = *buffers;
    size_t sent = 0;
    size_t at = 0;
    while (at < datagrams.size()) {
        // Fill one sendmmsg call.
        size_t count = 0, vectorAt = 0;
        while (count < kBatch && at < datagrams.size()) {
            // An empty datagram travels alone, since a segment size of zero could not say where to
            // split.
            size_t run = segment && datagrams[at].size > 0 ? RunLength(datagrams, at) : 1;
            msghdr& h = b.headers[count].msg_hdr;
            h = msghdr{};
            h.msg_name = const_cast<sockaddr*>(datagrams[at].to->data());
            h.msg_namelen = static_cast<socklen_t>(datagrams[at].to->size());
            h.msg_iov = &b.vectors[vectorAt];
            h.msg_iovlen = run;
            for (size_t i = 0; i < run; ++i) {
                b.vectors[vectorAt + i].iov_base = const_cast<uint8_t*>(datagrams[at + i].data);
                b.vectors[vectorAt + i].iov_len = datagrams[at + i].size;
            }
            if (run > 1) {
                h.msg_control = b.controls[count].data();
                h.msg_controllen = b.controls[count].size();
                cmsghdr* c = CMSG_FIRSTHDR(&h);
                c->cmsg_level = SOL_UDP;
                c->cmsg_type = UDP_SEGMENT;
                c->cmsg_len = CMSG_LEN(sizeof(uint16_t));
                // Fits 16 bits: a run of two or more keeps its total within 60000 bytes, so each
                // datagram is at most 30000.
                uint16_t segmentSize = static_cast<uint16_t>(datagrams[at].size);
                std::memcpy(CMSG_DATA(c), &segmentSize, sizeof segmentSize);
            }
            b.messages[count] = Message{at, run};
            vectorAt += run;
            at += run;
            ++count;
        }
        size_t done = 0;
        while (done < count) {
            int n =
                ::sendmmsg(fd, b.headers.data() + done, static_cast<unsigned>(count - done), MSG_DONTWAIT);
            if (n > 0) {
                for (size_t i = done; i < done + static_cast<size_t>(n); ++i)
                    sent += b.messages[i].count;
                done += static_cast<size_t>(n);
                continue;
            }
            // sendmmsg reports an error only when its first message fails, so this one belongs to
            // `messages[done]`; a failure further on gives a short count and surfaces on the next
            // pass.
            int error = errno;
            if (SendBufferFull(error)) return sent;
            const Message& failed = b.messages[done];
            if (failed.count > 1) {
                // This kernel or route cannot segment: send the rest plainly, now and later.
                segmentationWorks.store(false, std::memory_order_relaxed);
                // Restarts at the failed message's first datagram. The nested call overwrites this
                // thread's buffers, which are not read again here, and without segmentation it
                // cannot recurse further.
                return sent + SendBatched(fd, datagrams.subspan(failed.first), false);
            }
            // This one destination is refused; the others may still go.
            ++done;
        }
    }
    return sent;
}
#endif

}  // namespace

size_t SendDatagrams(int fd, std::span<const OutgoingDatagram> datagrams, SendMode mode) {
#if defined(__linux__)
    // Relaxed order is enough: the flag guards no other data, and a thread that sees it late
    // merely tries another segmented send.
    if (mode == SendMode::Segmented)
        return SendBatched(fd, datagrams, segmentationWorks.load(std::memory_order_relaxed));
    if (mode == SendMode::Batched) return SendBatched(fd, datagrams, false);
#endif
    (void)mode;
    return SendOneByOne(fd, datagrams);
}

}  // namespace tessera::server
