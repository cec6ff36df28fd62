#pragma once

#include "engine/core/Component.h"

namespace tessera {

// Counts the live effect objects of one kind, so that a flood of messages
// (a hostile server, a crowd of punching players) cannot pile up objects
// without bound: Spawn makes nothing while kMaxLive are alive. Fifty players
// punching five times a second keep well under it.
template <typename Self>
class LiveCounted : public engine::Component {
public:
    static constexpr int kMaxLive = 256;
    static int liveCount() { return live_; }
    static bool Full() { return live_ >= kMaxLive; }

    void Awake() override { ++live_; }
    void OnDestroy() override { --live_; }

private:
    static inline int live_ = 0;
};

}  // namespace tessera
