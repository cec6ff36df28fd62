#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace tessera {

// Shows `username` in its text without the rainbow tags; nothing when the name is empty.
class RainbowStripper : public engine::Component {
public:
    engine::Ref<engine::Text> textField;
    std::string username;

    void Start() override;
    // Takes a new user name and shows it at once, by the same rule as Start.
    void Show(std::string name);
    static std::string CleanRainbowTags(std::string_view input);
};

// Shows `username` in its text without the rainbow tags.
class StripRainbowDisplay : public engine::Component {
public:
    engine::Ref<engine::Text> playerNameText;
    std::string username;
    // Shown after the name as it is (a rank badge, say).
    std::string suffix;

    void Start() override;
    // Takes a new user name and suffix and shows them at once.
    void Show(std::string name, std::string nameSuffix = {});
    static std::string StripRainbowTags(std::string_view name);
};

}  // namespace tessera
