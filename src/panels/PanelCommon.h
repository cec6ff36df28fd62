#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace tessera {

// What every block panel shares: the tile key of its state messages, the
// whole-number reading of its inputs and the error notice. Main thread.
namespace PanelCommon {

// A state message belongs to the open panel only when its tile is the
// panel's: squared distance below 0.00001 squared.
bool SamePosition(engine::Vector2 a, engine::Vector2 b);

// A 32-bit signed decimal with surrounding white space and one leading sign
// allowed; empty, letters, fractions and values out of range give nothing.
std::optional<int32_t> ParseWhole(std::string_view text);
// The same, and only when above 0.
std::optional<int32_t> ParsePositive(std::string_view text);

// The "<color=red>Error" notification with `text`, for 2 seconds.
void ShowError(const std::string& text);

// The item's catalog sprite; null for an unknown id or before the atlas.
std::shared_ptr<engine::Sprite> ItemSprite(int itemID);
// The item's catalog name; empty for an unknown id.
std::string ItemName(int itemID);

// Null-safe setters for the scene's optional fields.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value);
void ClearInput(const engine::Ref<engine::InputField>& input);
std::string InputText(const engine::Ref<engine::InputField>& input);
// Shows `sprite` at full opacity, or no picture at opacity 0 when null.
void SetIcon(const engine::Ref<engine::Image>& icon, std::shared_ptr<engine::Sprite> sprite);

// Destroys every object of the list and empties it. A destroyed object
// leaves at the end of the frame; hidden now, it takes no place in a layout
// rebuilt before then.
void DestroyAll(std::vector<engine::Ref<engine::GameObject>>& objects);

}  // namespace PanelCommon

}  // namespace tessera
