/*
 * Removes the literal rainbow tags from a user name and puts the rest into a text component. Start
 * and later calls share Show, which stores the name and looks up the text component if none is
 * set.
 */
#include "world/RainbowStripper.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace tessera {
namespace {

std::string RemoveAll(std::string text, std::string_view tag) {
    // The search resumes at the same index because erasing moved the following text there, so
    // "<rainbow><rainbow>A" becomes "A".
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at))
        text.erase(at, tag.size());
    return text;
}

}  // namespace

std::string RainbowStripper::CleanRainbowTags(std::string_view input) {
    return RemoveAll(RemoveAll(std::string(input), "<rainbow>"), "</rainbow>");
}

std::string StripRainbowDisplay::StripRainbowTags(std::string_view name) {
    return RainbowStripper::CleanRainbowTags(name);
}

void RainbowStripper::Start() {
    Show(username);
}

void RainbowStripper::Show(std::string name) {
    username = std::move(name);
    if (!textField) textField = GetComponent<engine::Text>();
    // An empty name leaves the field's current text in place; StripRainbowDisplay::Show still
    // writes its suffix.
    if (username.empty()) return;
    if (engine::Text* text = textField.Get()) text->SetText(CleanRainbowTags(username));
}

void StripRainbowDisplay::Start() {
    Show(username, suffix);
}

void StripRainbowDisplay::Show(std::string name, std::string nameSuffix) {
    username = std::move(name);
    suffix = std::move(nameSuffix);
    if (!playerNameText) playerNameText = GetComponent<engine::Text>();
    if (engine::Text* text = playerNameText.Get()) text->SetText(StripRainbowTags(username) + suffix);
}

}  // namespace tessera
