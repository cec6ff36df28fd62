#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Text.h"

namespace tessera {

// The short "+count name" label that rises and fades where a pickup was
// collected; it destroys itself after kDuration seconds.
class CollectPopup : public engine::Component {
public:
    static constexpr float kDuration = 1.5f;
    static constexpr float kRise = 0.8f;
    // The text stays opaque for this share of the duration, then fades.
    static constexpr float kOpaqueShare = 0.6f;

    static CollectPopup* Spawn(engine::Vector2 position, const std::string& itemName, int quantity);

    engine::Ref<engine::Text> text;

private:
    engine::Routine Animate(float startY);
};

}  // namespace tessera
