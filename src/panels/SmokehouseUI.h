#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "protocol/Packet.h"

namespace tessera {

// The panel of one smokehouse at a time. An idle smokehouse takes a fish and
// a quantity (add view); a busy one says how long the batch still needs
// (cooking view). The client lets any item be picked: the server decides what
// is a fish. Main thread.
class SmokehouseUI : public engine::Component {
public:
    static inline SmokehouseUI* instance = nullptr;

    static constexpr int kSmokehouseBlockID = 557;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> smokehousePanel;
    // add view
    engine::Ref<engine::GameObject> addFishView;
    engine::Ref<engine::Button> selectFishBoxButton;
    engine::Ref<engine::Image> selectFishBoxIcon;
    engine::Ref<engine::InputField> quantityInput;
    engine::Ref<engine::Button> addItemButton, addFishCancelButton;
    // cooking view
    engine::Ref<engine::GameObject> cookingView;
    engine::Ref<engine::Text> cookingText;
    engine::Ref<engine::Button> cookingOkayButton;

    engine::Vector2 currentPosition;
    int selectedFishID = -1;
    bool isSelectingFish = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel(engine::Vector2 position);
    void ClosePanel();
    void OnFishSelected(int itemID);
    void OnDataReceived(engine::Vector2 position, int itemID, int quantity, int64_t remainingSeconds);

    void OnSelectFishBoxPressed();
    void OnAddItemPressed();

    bool IsOpen() const;
    // The cooking view's text: whole hours, minutes and seconds of the count.
    static std::string CookingText(int64_t remainingSeconds);

private:
    engine::Connection picker_, closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// smokehouseData: Vector2 tile, int item id, int quantity, long remaining seconds.
void SmokehouseData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
