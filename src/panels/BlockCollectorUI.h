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

// The panel of one block collector at a time. An idle collector asks for a
// block or seed to collect (add view); a working one shows what it holds out
// of MaxCapacity, with Collect and Clear (info view). Main thread.
class BlockCollectorUI : public engine::Component {
public:
    static inline BlockCollectorUI* instance = nullptr;

    static constexpr int kBlockCollectorBlockID = 589;
    static constexpr int MaxCapacity = 10000;
    // The catalog kind of blocks and seeds, the only items it collects.
    static constexpr int kBlockType = 1;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> collectorPanel;
    // add view
    engine::Ref<engine::GameObject> addView;
    engine::Ref<engine::Button> selectItemBoxButton;
    engine::Ref<engine::Image> selectItemIcon;
    engine::Ref<engine::Button> operateButton, addCancelButton;
    // info view
    engine::Ref<engine::GameObject> infoView;
    engine::Ref<engine::Image> infoIcon;
    engine::Ref<engine::Text> infoQuantityText;
    engine::Ref<engine::Button> collectButton, clearButton, infoCancelButton;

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
    void OnOperatePressed();
    void OnCollectPressed();
    void OnClearPressed();

    bool IsOpen() const;
    // "250/10000".
    static std::string QuantityText(int quantity);

private:
    engine::Connection picker_, closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// blockCollectorData: Vector2 tile, int item id, int quantity. The block's
// icon in the world follows it whichever panel is open.
void BlockCollectorData(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
