#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Packet.h"

namespace tessera {

// The panel of one display block at a time. One item box shows both what the
// block displays and what the player picked to display instead; Display asks
// the server to show the pick, Take back asks for the shown item. Main thread.
class DisplayBlockUI : public engine::Component {
public:
    static inline DisplayBlockUI* instance = nullptr;

    static constexpr int kDisplayBlockID = 562;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> displayPanel;
    engine::Ref<engine::Button> selectItemBoxButton;
    engine::Ref<engine::Image> selectItemBoxIcon;
    engine::Ref<engine::Text> quantityText;
    engine::Ref<engine::Button> displayButton, takeBackButton, closeButton;

    engine::Vector2 currentPosition;
    int selectedItemID = -1;
    bool isSelectingItem = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel(engine::Vector2 position);
    void ClosePanel();
    void OnItemSelected(int itemID);
    void OnDataReceived(engine::Vector2 position, int itemID, int quantity);

    void OnSelectItemBoxPressed();
    void OnDisplayPressed();
    void OnTakeBackPressed();

    bool IsOpen() const;

private:
    engine::Connection picker_, closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// displayBlockData: Vector2 tile, int item id, int quantity. The block's icon
// in the world follows it whichever panel is open.
void DisplayBlockData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
