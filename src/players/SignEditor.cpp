/*
 * Borrows the shared item action menu to edit a sign's text. Awake registers a callback that leads
 * to Open, which fills the menu, lifts the input's restrictions and rewires both buttons. Either
 * button ends in Close, which hides the menu and restores the input; the first one also sends the
 * text.
 */
#include "players/SignEditor.h"

#include "net/ClientSend.h"
#include "players/InputPanels.h"
#include "ui/UIController.h"

namespace tessera {

void SignEditor::Awake() {
    // The callback captures this, so the registration is kept for OnDestroy to remove before the
    // component goes away.
    registration_ = InputPanels::RegisterSignEditor(
        [this](engine::Vector2 editPosition, const std::string& text) { Open(editPosition, text); });
}

void SignEditor::OnDestroy() {
    InputPanels::Remove(registration_);
}

void SignEditor::Open(engine::Vector2 editPosition, const std::string& text) {
    UIController* ui = UIController::instance;
    if (ui == nullptr || !ui->itemActionMenu) return;
    if (ui->darkScreen) ui->SetActive(ui->darkScreen.Get(), true);
    ui->SetActive(ui->itemActionMenu.Get(), true);
    if (engine::Text* t = menu.title.Get()) t->SetText("Sign");
    if (engine::Text* t = menu.message.Get()) t->SetText("Edit the sign!");
    if (engine::Text* t = menu.firstLabel.Get()) t->SetText("Edit");
    if (engine::InputField* input = menu.input.Get()) {
        // The amount dialog's limit would cut the sign's text; it is put back
        // on close. A second open before a close keeps the first saved limit.
        if (!open_) savedLimit_ = input->characterLimit;
        open_ = true;
        // Limit and content type change before SetText, so the sign's text does not meet the
        // amount dialog's rules.
        input->characterLimit = 0;
        input->contentType = engine::InputField::ContentType::Standard;
        input->SetText(text);
        input->Select();
        input->ActivateInputField();
    }
    if (engine::Button* first = menu.first.Get()) {
        // The buttons are shared and Open can run repeatedly; without clearing, one click would
        // also run the earlier handlers.
        first->onClick.RemoveAllListeners();
        first->onClick.AddListener([this, editPosition] {
            const engine::InputField* input = menu.input.Get();
            // The text is copied before Close turns the input back into a whole-number field.
            const std::string typed = input ? input->text() : std::string();
            Close();
            ClientSend::EditSignText(editPosition, typed);
        });
    }
    if (engine::Button* second = menu.second.Get()) {
        second->onClick.RemoveAllListeners();
        second->onClick.AddListener([this] { Close(); });
    }
}

void SignEditor::Close() {
    if (UIController* ui = UIController::instance) {
        if (ui->darkScreen) ui->SetActive(ui->darkScreen.Get(), false);
        if (ui->itemActionMenu) ui->SetActive(ui->itemActionMenu.Get(), false);
    }
    if (engine::InputField* input = menu.input.Get()) {
        input->contentType = engine::InputField::ContentType::IntegerNumber;
        // Without a preceding Open that found the input, savedLimit_ holds no saved value, so the
        // limit is left alone.
        if (open_) input->characterLimit = savedLimit_;
    }
    open_ = false;
}

}  // namespace tessera
