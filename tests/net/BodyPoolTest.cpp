#include "net/BodyPool.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace tessera {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Filled(size_t n, uint8_t value) {
    return Bytes(n, value);
}

TEST(BodyPool, AReturnedBufferCarriesTheNextBodyWithExactlyItsBytes) {
    Bytes first = BodyPool::Copy(Filled(1000, 7));
    const uint8_t* storage = first.data();
    BodyPool::Return(std::move(first));
    const Bytes body = Filled(600, 9);
    Bytes second = BodyPool::Copy(body);
    EXPECT_EQ(second.data(), storage) << "the buffer came back round";
    EXPECT_EQ(second, body) << "nothing of the previous body is left";
    BodyPool::Return(std::move(second));
}

TEST(BodyPool, SmallBodiesAndLargeBuffersStayOutOfThePool) {
    Bytes pooled = BodyPool::Copy(Filled(1000, 1));
    const uint8_t* storage = pooled.data();
    BodyPool::Return(std::move(pooled));
    // Below the pooled size a body gets its own allocation: the pooled buffer stays in the pool.
    Bytes small = BodyPool::Copy(Filled(BodyPool::kMinPooledSize - 1, 2));
    EXPECT_NE(small.data(), storage);
    EXPECT_EQ(small, Filled(BodyPool::kMinPooledSize - 1, 2));
    // A buffer above the kept capacity is freed on return, so it is never handed out again.
    Bytes large(BodyPool::kMaxPooledCapacity + 1, 3);
    BodyPool::Return(std::move(large));
    Bytes next = BodyPool::Copy(Filled(1000, 4));
    EXPECT_EQ(next.data(), storage);
    EXPECT_EQ(next, Filled(1000, 4));
}

TEST(BodyPool, AnActionDroppedUnrunReturnsItsBodyAndAHandledOneGivesItAway) {
    Bytes bytes = BodyPool::Copy(Filled(512, 5));
    const uint8_t* storage = bytes.data();
    {
        PooledBody body(std::move(bytes));
        PooledBody queued(std::move(body));  // as the action moves into the queue
    }
    Bytes reused = BodyPool::Copy(Filled(500, 6));  // fits the capacity the buffer has
    EXPECT_EQ(reused.data(), storage) << "the dropped body's buffer is back in the pool";

    const uint8_t* handed = reused.data();
    Bytes handled;
    {
        PooledBody body(std::move(reused));
        handled = body.Take();
    }
    EXPECT_EQ(handled.data(), handed);
    EXPECT_EQ(handled, Filled(500, 6));
    Bytes other = BodyPool::Copy(Filled(500, 8));
    EXPECT_NE(other.data(), handed) << "a taken body is its handler's, not the pool's";
    BodyPool::Return(std::move(other));
    BodyPool::Return(std::move(handled));
}

// The network thread fills buffers that the main thread frees: what one thread returns beyond
// its own stash reaches the other.
TEST(BodyPool, BuffersReturnedOnOneThreadServeAnother) {
    std::set<const uint8_t*> returned;
    std::thread main([&] {
        std::vector<Bytes> bodies;
        for (int i = 0; i < 2000; ++i)
            bodies.push_back(Bytes(1024, 1));
        for (Bytes& b : bodies) {
            returned.insert(b.data());
            BodyPool::Return(std::move(b));
        }
    });
    main.join();
    bool reused = false;
    std::thread network([&] {
        Bytes body = BodyPool::Copy(Filled(1000, 2));
        reused = returned.count(body.data()) > 0;
        EXPECT_EQ(body, Filled(1000, 2));
    });
    network.join();
    EXPECT_TRUE(reused);
}

}  // namespace
}  // namespace tessera
