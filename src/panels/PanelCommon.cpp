/*
 * Gives the panels their common helpers: comparing tiles, parsing typed numbers, looking up
 * catalog entries and writing to scene fields that may be missing. The functions keep no state of
 * their own and reach the game through the static instances of GameManager and UIController, doing
 * without when one is null. They are made to chain: ItemSprite gives null for an unknown item, and
 * SetIcon turns null into an invisible picture.
 */
#include "panels/PanelCommon.h"

#include <cctype>
#include <charconv>
#include <utility>

#include "engine/core/Scene.h"
#include "game/GameManager.h"
#include "ui/UIController.h"

namespace tessera::PanelCommon {

bool SamePosition(engine::Vector2 a, engine::Vector2 b) {
    // Neighboring tiles have a squared distance of 1, far above the limit, so the tolerance
    // absorbs just tiny float differences.
    return (a - b).sqrMagnitude() < 9.99999944e-11f;
}

std::optional<int32_t> ParseWhole(std::string_view text) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // Trimming moves the ends of the view; the caller's text is not changed.
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    // std::from_chars takes no leading plus, so "+7" needs this step. "--7" leaves it as "-7" and
    // fails the check for a negative magnitude below.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Digits are read as a magnitude wide enough for -2^31, then bounded, so
    // "-2147483648" is accepted and "2147483648" is not.
    int64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The whole text must be used up: "12a" stops after two digits and "2.5" after one, so both
    // are refused. A number too long for 64 bits comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || magnitude < 0) return std::nullopt;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ParsePositive(std::string_view text) {
    std::optional<int32_t> value = ParseWhole(text);
    if (!value || *value <= 0) return std::nullopt;
    return value;
}

void ShowError(const std::string& text) {
    if (UIController* ui = UIController::instance)
        ui->CreateNotificationFunction("<color=red>Error", text, 2.0f);
}

std::shared_ptr<engine::Sprite> ItemSprite(int itemID) {
    const GameManager* gm = GameManager::instance;
    // The id becomes an index into items below, so it must pass HasItem first.
    if (gm == nullptr || !gm->HasItem(itemID)) return nullptr;
    return gm->items[static_cast<size_t>(itemID)].texture;
}

std::string ItemName(int itemID) {
    const GameManager* gm = GameManager::instance;
    if (gm == nullptr || !gm->HasItem(itemID)) return {};
    return gm->items[static_cast<size_t>(itemID)].name;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

void ClearInput(const engine::Ref<engine::InputField>& input) {
    if (engine::InputField* field = input.Get()) field->SetText("");
}

std::string InputText(const engine::Ref<engine::InputField>& input) {
    const engine::InputField* field = input.Get();
    return field != nullptr ? field->text() : std::string();
}

void SetIcon(const engine::Ref<engine::Image>& icon, std::shared_ptr<engine::Sprite> sprite) {
    engine::Image* image = icon.Get();
    if (image == nullptr) return;
    // Noted before the move, which leaves sprite null.
    const bool shown = sprite != nullptr;
    image->sprite = std::move(sprite);
    image->color = engine::Color(1, 1, 1, shown ? 1.0f : 0.0f);
}

void DestroyAll(std::vector<engine::Ref<engine::GameObject>>& objects) {
    for (const auto& object : objects) {
        if (engine::GameObject* go = object.Get()) {
            go->SetActive(false);
            engine::Destroy(go);
        }
    }
    // With the references gone, a second call finds nothing to destroy.
    objects.clear();
}

}  // namespace tessera::PanelCommon
