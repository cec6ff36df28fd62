/*
 * Shows the player's quest state and passes the panel's buttons on to the server. Opening the
 * panel sends a request; QuestData decodes the reply and OnDataReceived chooses between the view
 * without a quest and the active one. Start, submit and skip send a message and change nothing
 * locally, so the display waits for the next state.
 */
#include "panels/QuestUI.h"

#include <functional>
#include <utility>

#include "net/ClientSend.h"
#include "panels/PanelCommon.h"
#include "players/InputPanels.h"
#include "ui/UIController.h"
#include "world/WorldFlow.h"

namespace tessera {
namespace {

void Show(const engine::Ref<engine::GameObject>& obj, bool shown) {
    // A missing object is skipped, so a scene without some part of the panel still runs the rest.
    if (engine::GameObject* go = obj.Get()) go->SetActive(shown);
}

void Bind(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(fn));
}

}  // namespace

void QuestUI::Awake() {
    if (instance == nullptr) instance = this;
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::Quest, [this] { ClosePanel(); });
    // The tile is ignored, as no quest message carries a position.
    opener_ = InputPanels::Register(kQuestBlockID, [this](int, int) { OpenPanel(); });
}

void QuestUI::Start() {
    Show(questPanel, false);
    Bind(closeButton, [this] { ClosePanel(); });
    Bind(startQuestButton, [this] { OnStartQuestPressed(); });
    Bind(submitButton, [this] { OnSubmitPressed(); });
    Bind(skipButton, [this] { OnSkipPressed(); });
}

void QuestUI::OnDestroy() {
    // A negative handle means there is no registration to remove.
    if (opener_ >= 0) InputPanels::Remove(opener_);
    opener_ = -1;
    if (instance == this) instance = nullptr;
}

bool QuestUI::IsOpen() const {
    const engine::GameObject* panel = questPanel.Get();
    return panel != nullptr && panel->activeSelf();
}

void QuestUI::OpenPanel() {
    engine::GameObject* panel = questPanel.Get();
    if (UIController* ui = UIController::instance; ui != nullptr && panel != nullptr)
        ui->SetActive(panel, true);
    else if (panel != nullptr)
        panel->SetActive(true);
    // Until the reply arrives, the views keep what the last state gave them.
    ClientSend::QuestRequest();
}

void QuestUI::ClosePanel() {
    engine::GameObject* panel = questPanel.Get();
    // A panel that is already hidden returns here, so UIController is not asked to hide it again.
    if (panel == nullptr || !panel->activeSelf()) return;
    if (UIController* ui = UIController::instance)
        ui->SetActive(panel, false);
    else
        panel->SetActive(false);
}

void QuestUI::OnDataReceived(int questID, const std::string& description, int /*progress*/, int /*required*/,
                             bool isDeliver) {
    isDeliverType = isDeliver;
    // Only -1 means no quest; an id of 0 shows the active view.
    const bool active = questID != kNoQuest;
    Show(noQuestView, !active);
    Show(activeQuestView, active);
    // The old description stays in the hidden view until the next active quest overwrites it.
    if (!active) return;
    PanelCommon::SetText(questDescriptionText, description);
    // For a quest that is not a delivery the submit button disappears rather than being greyed
    // out.
    if (engine::Button* b = submitButton.Get()) b->gameObject()->SetActive(isDeliver);
}

void QuestUI::OnStartQuestPressed() {
    ClientSend::QuestStart();
}

void QuestUI::OnSubmitPressed() {
    ClientSend::QuestSubmit();
}

void QuestUI::OnSkipPressed() {
    ClientSend::QuestSkip();
}

namespace ClientHandle {

void QuestData(Packet& _packet) {
    const int questID = _packet.ReadInt();
    const std::string description = _packet.ReadString();
    // Progress and required are not displayed, but they must be read to reach the delivery flag
    // behind them.
    const int progress = _packet.ReadInt();
    const int required = _packet.ReadInt();
    const bool delivery = _packet.ReadBool();
    if (QuestUI* ui = QuestUI::instance)
        ui->OnDataReceived(questID, description, progress, required, delivery);
}

}  // namespace ClientHandle

}  // namespace tessera
