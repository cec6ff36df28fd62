#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "protocol/Packet.h"

namespace tessera {

// The quest giver's panel. The quest belongs to the player, not to the
// block: every button is a bare request and the views change only when the
// server's quest state arrives, whether or not the panel is open. Main thread.
class QuestUI : public engine::Component {
public:
    static inline QuestUI* instance = nullptr;

    // The block whose wrench press opens the panel.
    static constexpr int kQuestBlockID = 558;
    static constexpr int kNoQuest = -1;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> questPanel;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> noQuestView;
    engine::Ref<engine::Button> startQuestButton;
    engine::Ref<engine::GameObject> activeQuestView;
    engine::Ref<engine::Text> questDescriptionText;
    engine::Ref<engine::Button> submitButton, skipButton;

    bool isDeliverType = false;  // from the last state

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void OnDataReceived(int questID, const std::string& description, int progress, int required,
                        bool isDeliverType);
    void OnStartQuestPressed();
    void OnSubmitPressed();
    void OnSkipPressed();
    bool IsOpen() const;

private:
    engine::Connection closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// questData: int quest id (-1 none), string description, int progress, int required, bool delivery.
void QuestData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
