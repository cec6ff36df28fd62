#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace tessera {

// Edits a sign's text in the item action menu, which the inventory's amount
// dialog shares: while a sign is edited the menu's input takes any text of
// any length; both buttons give it back as a whole-number input with its own
// length limit. Sends the typed text with the edit position; the sign only
// changes when the server's sign data comes back. Registers itself as the
// wrench's sign editor while it lives. Main thread.
class SignEditor : public engine::Component {
public:
    // Scene data: the parts of UIController::itemActionMenu it fills.
    struct Menu {
        engine::Ref<engine::Text> title, message, firstLabel;
        engine::Ref<engine::InputField> input;
        engine::Ref<engine::Button> first, second;
    };
    Menu menu;

    void Awake() override;
    void OnDestroy() override;

    // `text` is the sign's text with its line breaks already flattened.
    void Open(engine::Vector2 editPosition, const std::string& text);

private:
    void Close();

    int registration_ = 0;
    bool open_ = false;
    int savedLimit_ = 0;
};

}  // namespace tessera
