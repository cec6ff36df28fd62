#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessera {

// What entering, loading and leaving a world ask of the screens. The
// interface installs its implementation; until then every call does nothing,
// which keeps the world usable headless.
class WorldScreens {
public:
    virtual ~WorldScreens() = default;

    virtual void ShowLoadingScreen(bool shown) {}
    // Sets the progress bar to 0 and the status text.
    virtual void SetLoadingStatus(const std::string& text) {}
    virtual void SetLoadingTip(const std::string& tip) {}
    virtual void SetWorldNameLabel(const std::string& name) {}
    // Shows the claim button with this label, or hides it.
    virtual void SetClaimButton(bool shown, const std::string& label) {}
    virtual void SetEnterWorldInteractable(bool interactable) {}
    virtual void ShowMainMenu(bool shown) {}
    virtual void ShowWorldMenu(bool shown) {}
    virtual void ShowInGameMenu(bool shown) {}
    virtual void ClearChatText() {}
    virtual std::vector<std::string> Tips() const { return {}; }

    static WorldScreens& Current();
    // Null restores the silent default.
    static void Install(std::unique_ptr<WorldScreens> screens);
};

}  // namespace tessera
