#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "protocol/Packet.h"
#include "protocol/TradeRecipes.h"

namespace tessera {

// The recipe records of the two exchange panels; both lists are the shared
// table the server's game data is written from.
using ClientNPCTrade = TradeRecipe;
using SeedStationTrade = TradeRecipe;

struct ClientNPCData {
    static constexpr std::span<const ClientNPCTrade> trades = TradeRecipes::NpcTrades();
};

// How many of an item the player holds as the trade panels count it: the
// quantity of the first stack of the id in the inventory copy, 0 without one.
int HeldForTrade(int itemID);
// Whether both price amounts of the recipe are held.
bool CanAffordTrade(const TradeRecipe& trade);

// The parts of one recipe card that the NPC trader fills in.
class NPCTradeCardView final : public engine::Component {
public:
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Image> input1Icon, input2Icon, outputIcon;
    engine::Ref<engine::Text> input1AmountText, input2AmountText, outputAmountText;
    engine::Ref<engine::Button> tradeButton;
    // The card's opacity setting; a card without one is drawn at full opacity.
    engine::Ref<engine::CanvasGroup> group;
};

// The NPC trader's panel: the fixed recipe list as cards, greyed where the
// player lacks the price items; a trade is a request and the server answers
// success or failure. Main thread.
class NPCTradeUI : public engine::Component {
public:
    static inline NPCTradeUI* instance = nullptr;

    // The block whose wrench press opens the panel.
    static constexpr int kNPCTraderBlockID = 541;

    // Scene data; any of them may be missing.
    engine::Ref<engine::GameObject> tradePanel;
    engine::Ref<engine::Transform> tradeListContent;
    // Builds one card (with its NPCTradeCardView) under the given parent.
    std::function<engine::GameObject*(engine::Transform*)> tradeCardTemplate;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Text> statusText;

    std::vector<engine::Ref<engine::GameObject>> spawnedCards;
    int selectedTradeIndex = -1;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenPanel();
    void ClosePanel();
    void RefreshTradeList();
    void OnTradePressed(int index);
    void OnTradeSuccess();
    void OnTradeFailed();
    bool CanTrade(const ClientNPCTrade& trade) const { return CanAffordTrade(trade); }
    bool IsOpen() const;

private:
    engine::Connection closer_;
    int opener_ = -1;
};

namespace ClientHandle {
// npcTradeResult: bool success, int, int (neither used).
void NPCTradeResult(Packet& _packet);
}  // namespace ClientHandle

}  // namespace tessera
