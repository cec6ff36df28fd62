#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace tessera {

class EventWorldUI;

// The event world panel: it collects a world name, checks only that it is
// not empty and not too long, and asks the server for the world with the
// chat command "/event NAME". The chat opens it for the bare "/event"
// through the EventWorldUI question, which this panel answers while it
// exists. Main thread.
class EventWorldPanel : public engine::Component {
public:
    static inline EventWorldPanel* instance = nullptr;

    static constexpr size_t kMaxNameLength = 12;

    // Scene data; errorText may be missing.
    engine::Ref<engine::GameObject> eventPanel;
    engine::Ref<engine::InputField> worldNameInput;
    engine::Ref<engine::Button> createButton, closeButton;
    engine::Ref<engine::Text> errorText;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void OnCreatePressed();
    void ShowError(const std::string& message);
    bool IsOpen() const;

    // The typed name as it is sent: surrounding white space removed, letters
    // in capitals.
    static std::string NormalizeName(const std::string& typed);
    // The command that asks the server for the event world.
    static std::string EventCommand(const std::string& name);

private:
    engine::Connection closer_;
    EventWorldUI* installed_ = nullptr;
};

}  // namespace tessera
