/*
 * Turns a typed world name into a chat command for the server. While the panel exists, the chat's
 * request to open it reaches OpenPanel through an installed PanelOpener. The create button
 * normalizes the text, checks it and sends it, or shows an error and stays open. Opening and
 * closing both clear the field and the error line, so neither carries over to the next use.
 */
#include "panels/EventWorldPanel.h"

#include <cctype>
#include <memory>

#include "net/ClientSend.h"
#include "panels/PanelCommon.h"
#include "ui/Chat.h"
#include "ui/UIController.h"
#include "world/WorldFlow.h"

namespace tessera {
namespace {

// The chat's question, answered by the panel that installed it.
class PanelOpener final : public EventWorldUI {
public:
    // The pointer is not owned, so OnDestroy withdraws the opener before the panel goes away.
    explicit PanelOpener(EventWorldPanel* panel) : panel_(panel) {}
    void OpenPanel() override { panel_->OpenPanel(); }

private:
    EventWorldPanel* panel_;
};

// Characters of UTF-8 text: continuation bytes do not start one.
size_t CharacterCount(const std::string& text) {
    size_t n = 0;
    // The mask keeps the top two bits, and 10 marks a continuation byte. A letter stored as C3 89
    // counts once: C3 is counted, 89 is not.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void EventWorldPanel::Awake() {
    if (instance == nullptr) instance = this;
    closer_ = WorldFlow::AddPanelCloser(WorldFlow::Panel::EventWorld, [this] { ClosePanel(); });
    // A second panel that did not get the static slot leaves the first one's opener in place.
    if (instance == this) {
        auto opener = std::make_unique<PanelOpener>(this);
        // Taken before the move empties opener. The pointer is kept for the identity check in
        // OnDestroy.
        installed_ = opener.get();
        EventWorldUI::Install(std::move(opener));
    }
}

void EventWorldPanel::Start() {
    if (engine::GameObject* panel = eventPanel.Get()) panel->SetActive(false);
    if (engine::Button* b = createButton.Get()) b->onClick.AddListener([this] { OnCreatePressed(); });
    if (engine::Button* b = closeButton.Get()) b->onClick.AddListener([this] { ClosePanel(); });
}

void EventWorldPanel::OnDestroy() {
    // Only the opener this panel installed is taken out; a later one stays.
    if (installed_ != nullptr && &EventWorldUI::Current() == installed_) EventWorldUI::Install(nullptr);
    installed_ = nullptr;
    if (instance == this) instance = nullptr;
}

bool EventWorldPanel::IsOpen() const {
    const engine::GameObject* panel = eventPanel.Get();
    return panel != nullptr && panel->activeSelf();
}

std::string EventWorldPanel::NormalizeName(const std::string& typed) {
    size_t a = 0, b = typed.size();
    // The cast matters: isspace is undefined for negative values, which bytes above 0x7F can
    // become. For text of nothing but spaces a meets b and the name is empty.
    while (a < b && std::isspace(static_cast<unsigned char>(typed[a])) != 0)
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(typed[b - 1])) != 0)
        --b;
    std::string name = typed.substr(a, b - a);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of multi-byte characters are left alone, so the UTF-8 stays intact and accented
        // letters keep their case.
        if (u < 0x80) c = static_cast<char>(std::toupper(u));
    }
    return name;
}

std::string EventWorldPanel::EventCommand(const std::string& name) {
    return "/event " + name;
}

void EventWorldPanel::OpenPanel() {
    PanelCommon::ClearInput(worldNameInput);
    PanelCommon::SetText(errorText, "");
    engine::GameObject* panel = eventPanel.Get();
    // UIController does the showing when it exists; otherwise the panel is switched on directly.
    if (UIController* ui = UIController::instance; ui != nullptr && panel != nullptr)
        ui->SetActive(panel, true);
    else if (panel != nullptr)
        panel->SetActive(true);
    if (engine::InputField* field = worldNameInput.Get()) {
        field->Select();
        field->ActivateInputField();
    }
}

void EventWorldPanel::ClosePanel() {
    // The texts are cleared even when the panel is already hidden and the function returns early
    // below.
    PanelCommon::ClearInput(worldNameInput);
    PanelCommon::SetText(errorText, "");
    engine::GameObject* panel = eventPanel.Get();
    if (panel == nullptr || !panel->activeSelf()) return;
    if (UIController* ui = UIController::instance)
        ui->SetActive(panel, false);
    else
        panel->SetActive(false);
}

void EventWorldPanel::OnCreatePressed() {
    const std::string name = NormalizeName(PanelCommon::InputText(worldNameInput));
    if (name.empty()) {
        ShowError("Please enter a world name!");
        return;
    }
    // The limit is in characters, not bytes: twelve two-byte letters take 24 bytes and still pass.
    if (CharacterCount(name) > kMaxNameLength) {
        ShowError("World name too long! Max 12 characters.");
        return;
    }
    // Typing " my world " sends "/event MY WORLD".
    ClientSend::SendChatMessage(EventCommand(name));
    ClosePanel();
}

void EventWorldPanel::ShowError(const std::string& message) {
    PanelCommon::SetText(errorText, "<color=red>" + message + "</color>");
}

}  // namespace tessera
