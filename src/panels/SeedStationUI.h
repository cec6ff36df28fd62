#pragma once

#include <span>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "panels/NPCTradeUI.h"
#include "protocol/Packet.h"

namespace tessera {

struct SeedStationData {
    static constexpr std::span<const SeedStationTrade> trades = TradeRecipes::SeedStationTrades();
};

// The seed station's panel: one row per fixed recipe, built in code, with a
// trade button that is usable only while the price items are held. The
// server performs the exchange and answers success or failure. Main thread.
class SeedStationUI : public engine::Component {
public:
    static inline SeedStationUI* instance = nullptr;

    // The block whose wrench press opens the panel.
    static constexpr int kSeedStationBlockID = 554;

    static inline const engine::Color RowColorEven{0.0f, 0.0f, 0.0f, 0.18f};
    static inline const engine::Color RowColorOdd{0.0f, 0.0f, 0.0f, 0.32f};
    static inline const engine::Color kTradeColor{0.1f, 0.6f, 0.1f, 1.0f};
    static inline const engine::Color kNotEnoughColor{0.3f, 0.3f, 0.3f, 1.0f};

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> panel;
    // Where the rows go: a column that lays its children out top to bottom.
    engine::Ref<engine::Transform> content;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> statusText;

    std::vector<engine::Ref<engine::GameObject>> rows;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void BuildRows();
    void OnTradePressed(int index);
    void OnTradeSuccess();
    void OnTradeFailed();
    bool CanTrade(const SeedStationTrade& trade) const { return CanAffordTrade(trade); }
    bool IsOpen() const;

private:
    engine::GameObject* BuildRow(int index, const SeedStationTrade& trade, bool affordable);

    engine::Connection closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// seedStationTradeResult: bool success.
void SeedStationTradeResult(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
