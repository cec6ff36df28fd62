#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "protocol/ClientPackets.h"
#include "protocol/Packet.h"
#include "server/game/GameData.h"
#include "server/game/Inventory.h"
#include "server/game/ItemCatalog.h"
#include "server/game/LoginThrottle.h"
#include "server/game/MoveBudget.h"
#include "server/game/Quests.h"
#include "server/game/RateLimiter.h"
#include "server/game/Recipes.h"
#include "server/game/Transport.h"
#include "server/game/World.h"
#include "server/game/WorldGenerator.h"
#include "server/store/PasswordHash.h"
#include "server/store/Store.h"

namespace tessera::server {

struct GameConfig {
    std::string atlasUrl;
    std::string httpBaseUrl;  // prefix of the news picture addresses, ending in "/"
    GameData data;
    Recipes recipes;  // what "/craft A+B" makes
    std::string protocolVersion = "KRV16";
    PasswordHash::Cost hashCost = PasswordHash::Cost::Interactive;
    std::set<std::string> operators;  // lower-case user names allowed to use operator commands
    double healSeconds = 5.0;
    float reach = 5.5f;
    float pickupReach = 2.5f;
    // How far from the player a cast may land, and the bite's wait in seconds.
    float fishingReach = 8.0f;
    double biteMinSeconds = 2.0;
    double biteMaxSeconds = 5.0;
    long long starterOrbels = 500;
    int punchDamage = 1;
    uint32_t dropSeed = 0x7E55E7A;
    std::function<double()> clock;  // seconds; defaults to a steady clock
    // Seconds since the Unix epoch, for times kept across restarts (a
    // smokehouse's ready time); defaults to the system clock.
    std::function<int64_t()> wallClock;
};

// The game rules: sessions, accounts, worlds, tiles, pickups, chat and relays.
// Everything runs on the game thread; the Transport carries bytes.
class GameServer {
public:
    static constexpr int kMaxActiveWorlds = 8;
    // Beyond this the oldest pickups of a world vanish, so littering cannot
    // grow every join and every save without end.
    static constexpr int kMaxDropsPerWorld = 500;
    // Password hashes queued or running at once. Each costs tens of
    // milliseconds on a small pool, so beyond this a login waits too long and
    // is refused at once instead.
    static constexpr int kMaxHashJobs = 8;
    // Of those, what one address may hold, so one host that keeps the queue
    // full with logins or registrations still leaves room for every other.
    static constexpr int kMaxHashJobsPerAddress = 2;

    GameServer(GameConfig config, const ItemCatalog& catalog, Store& store, Transport& transport);
    ~GameServer();

    void OnConnect(int clientID, const std::string& address);
    void OnDisconnect(int clientID);
    // A message body that arrived over the stream. Returns false when the
    // message was malformed and the connection must end.
    bool OnTcpMessage(int clientID, std::span<const uint8_t> body);
    // A message body from a datagram already matched to its client.
    bool OnUdpMessage(int clientID, std::span<const uint8_t> body);
    // Heals tiles and flushes what changed.
    void Tick();
    void SaveAll();
    // Saves the accounts and worlds changed since they were last saved, in one
    // transaction, then unloads the worlds nobody is in.
    void SaveChanges();

    double Now() const { return config.clock(); }
    int PlayersIn(const std::string& worldName) const;
    // Whether the connection has finished logging in to an account.
    bool LoggedIn(int clientID) const;

    // What a sender must have for its message to be handled; a message that
    // arrives without it is dropped silently.
    enum class Needs { Any, LoggedIn, InWorld };
    // The identifiers of the message table, and the ones deliberately left
    // unhandled (logged once each and dropped). Together they cover every
    // client identifier.
    static std::vector<int> HandledIds();
    static std::span<const ClientPackets> UnhandledIds();
    // The state a handled identifier needs; nullopt for any other identifier.
    static std::optional<Needs> NeedsOf(int messageID);

private:
    struct Client {
        int id = 0;
        std::string address;
        std::optional<AccountRecord> account;
        Inventory inventory;
        bool authPending = false;
        bool accountDirty = false;
        std::string world;  // empty = in no world
        // The last accepted position: reach, pickups and relays go by it.
        engine::Vector2 position;
        MoveBudget moveBudget;  // how far the next reported position may be from it
        engine::Vector2 scale{1.0f, 1.0f};
        std::string culture;
        std::array<int, 8> clothes{};
        bool noclip = false;
        bool movePending = false;  // a position the relay limit held back
        // The latest facing and animation the relay limit held back; they go
        // out on the next tick, since a player may send no other for long.
        bool sizePending = false;
        int animationPending = -1;
        RateLimiter authLimit{0.5, 5};
        RateLimiter joinLimit{1.0, 4};
        RateLimiter editLimit{10.0, 10};
        RateLimiter chatLimit{1.0, 5};
        RateLimiter moveLimit{90.0, 60};
        RateLimiter relayLimit{20.0, 20};
        // Worn auras alone send up to 50 effects a second; they get their own
        // budget so they never crowd out facing and animation changes.
        RateLimiter effectLimit{60.0, 60};
        // The quest block, NPC trader and seed station: every request is
        // answered, but past this budget it changes nothing.
        RateLimiter exchangeLimit{4.0, 8};
        QuestState quest;  // written through to account->quest on every change
        // A cast waiting for its bite: one at a time, so a second request for
        // the same tap (or a flood) finds it and changes nothing.
        struct Cast {
            int lureID = 0;
            double resultAt = 0.0;
        };
        std::optional<Cast> cast;
        // The last refused request; its twin from the same tap gets no second miss.
        struct Refusal {
            int x = 0, y = 0, lureID = 0;
            double at = -1.0;
        } refused;
        RateLimiter castLimit{1.0, 3};
        bool lineShown = false;     // the others were told of a line and not yet of its end
        double lureNoticeAt = 0.0;  // earliest next "come back later" line of a lure box
    };
    struct LoadedWorld {
        World world;
        std::set<int> players;
    };
    // One row of the message table. `handle` gets the identifier too, for the
    // handlers that serve several.
    struct HandlerRow {
        ClientPackets id;
        const char* name;
        Needs needs;
        void (*handle)(GameServer&, Client&, int messageID, Packet&);
    };
    template <void (GameServer::*Handle)(Client&, Packet&)>
    static void Plain(GameServer& s, Client& c, int, Packet& p) {
        (s.*Handle)(c, p);
    }
    template <void (GameServer::*Handle)(Client&, int, Packet&)>
    static void WithId(GameServer& s, Client& c, int messageID, Packet& p) {
        (s.*Handle)(c, messageID, p);
    }
    // Sorted by identifier, each once.
    static std::span<const HandlerRow> Handlers();
    static const HandlerRow* FindHandler(int messageID);
    bool Allowed(const Client& c, Needs needs);
    void ReportUnhandled(int messageID);

    // Message handlers.
    void HandleAuth(Client& c, Packet& p);
    void HandleJoin(Client& c, Packet& p);
    void HandleLeave(Client& c, Packet& p);
    void HandleMovement(Client& c, Packet& p);
    void RelayPosition(Client& c, const LoadedWorld& lw);
    void HandleSize(Client& c, Packet& p);
    void HandleAnimation(Client& c, Packet& p);
    void RelaySize(Client& c, const LoadedWorld& lw);
    void RelayAnimation(Client& c, const LoadedWorld& lw, int animation);
    void HandleEdit(Client& c, Packet& p);
    void HandleTakeDrop(Client& c, Packet& p);
    void HandleItemAction(Client& c, Packet& p);
    void HandleWear(Client& c, Packet& p);
    void HandleSignText(Client& c, Packet& p);
    void HandleBio(Client& c, Packet& p);
    void HandleAuthData(Client& c, Packet& p);
    void HandleChat(Client& c, Packet& p);
    void HandleEffect(Client& c, int messageID, Packet& p);
    void HandleBuyPack(Client& c, Packet& p);
    void HandleFishingLine(Client& c, int messageID, Packet& p);
    void HandleFishingRequest(Client& c, Packet& p);
    void HandleLureBox(Client& c, Packet& p);
    // Answers every cast whose wait is over.
    void ResolveCasts(double now);
    void ResolveCast(Client& c);
    void SendFishingResult(Client& c, int itemID, int amount);
    // Ends c's cast without an answer and tells the others its line is gone.
    void EndFishing(Client& c, const LoadedWorld& lw);
    // The quest block (questRequest, questStart, questSubmit, questSkip).
    void HandleQuest(Client& c, int messageID, Packet& p);
    // npcTrade and seedStationTrade: one recipe of the game data's list.
    void HandleExchange(Client& c, int messageID, Packet& p);
    void HandleTradeOffer(Client& c, Packet& p);
    void HandleTradeAction(Client& c, Packet& p);

    // Trade between two players of one world.
    static constexpr int kTradeRows = 4;  // offer rows a side
    struct TradeRow {
        int itemID = 0;
        int quantity = 0;  // 0 = an empty row
    };
    struct TradeSide {
        int partner = 0;
        std::array<TradeRow, kTradeRows> offer{};
        bool accepted = false;  // of the offers exactly as they stand now
    };
    TradeSide* TradeOf(const Client& c);
    // "/trade NAME": asks, or starts the trade when NAME had asked first.
    void AskTrade(Client& c, LoadedWorld& lw, const std::string& name);
    // Why `giver` cannot hand over `offer` to `taker` now; empty when it can.
    std::string TradeProblem(const Client& giver, const TradeSide& offer, const Client& taker) const;
    void SwapTrade(Client& a, Client& b);
    // Ends c's trade (both windows close, nothing moves) and drops every ask
    // by or to c; `line` goes to both players when not empty.
    void EndTrade(Client& c, const std::string& line);

    // Quests: the answer every quest request gets, the one place a state
    // changes, and the work that counts toward break and place quests.
    void SendQuest(Client& c);
    void SetQuest(Client& c, QuestState state);
    void NoteQuestWork(Client& c, const std::string& kind, int itemID);
    // Hands out the reward of c's finished quest after taking `take` of its
    // item; false (and nothing changes) when the counts cannot take it.
    bool FinishQuest(Client& c, const GameData::Quest& quest, int take);
    // Adds each change (item id -> amount, negative to take) when every
    // resulting count lies within 0..kMaxStack and the kinds held still fit
    // the inventory; false changes nothing. Worn items used up come off.
    bool ApplyChanges(Client& c, const std::map<int, long long>& changes);
    // "/event NAME": sends the player into the event world of that name.
    void OpenEventWorld(Client& c, const std::string& argument);

    // Panel blocks: the tiles whose blocks keep state (vending machines,
    // boxes, display blocks, collectors, smokehouses). A request names the
    // tile as a point; PanelAt finds it in the sender's world.
    struct PanelTarget {
        LoadedWorld* lw = nullptr;
        int x = 0;
        int y = 0;
        // The tile's state (made empty on first use); null when the point
        // lies outside the sender's world or the tile holds another block.
        PanelBlock* block = nullptr;
        // The tile as the answers name it: (x, y), or the point as sent when
        // it names no tile.
        engine::Vector2 position;
    };
    PanelTarget PanelAt(Client& c, engine::Vector2 point, int blockID);
    bool InPanelReach(const Client& c, const PanelTarget& t) const;
    bool OwnsPanel(const Client& c, const PanelTarget& t) const;
    // The icon everyone in the world sees on a panel block: vendingMachineIcon
    // for a vending machine, displayBlockData and blockCollectorData for the
    // display block and the collector.
    void BroadcastPanelIcon(LoadedWorld& lw, int x, int y, const PanelBlock& block);
    // Stores an exchange between a panel block and players at once, so the
    // world and every account it changed land in one transaction.
    void SavePanelExchange(const char* what);
    // The panel block rules of placing and breaking: a placed block belongs to
    // its placer; a block holding items refuses to break.
    void PanelPlaced(Client& c, LoadedWorld& lw, int blockID, int x, int y);
    bool PanelRefusesBreak(Client& c, LoadedWorld& lw, int x, int y);
    void PanelBroken(LoadedWorld& lw, int x, int y);
    // The world join's three icon lists: vending machines, display blocks,
    // block collectors, each "int n, n x (Vector2 tile, int item id)".
    void WritePanelIcons(const World& w, Packet& p) const;

    // Vending machines.
    void HandleVendingRequest(Client& c, Packet& p);
    void HandleVendingSetItem(Client& c, Packet& p);
    void HandleVendingBuy(Client& c, Packet& p);
    void HandleVendingCollect(Client& c, Packet& p);
    void HandleVendingAddStock(Client& c, Packet& p);
    void SendVendingData(Client& c, const PanelTarget& t);

    // Storage and donation boxes, display blocks, block collectors and
    // smokehouses.
    std::string PanelOwnerName(const PanelTarget& t) const;
    void HandleStorageRequest(Client& c, Packet& p);
    void HandleStorageAdd(Client& c, Packet& p);
    void HandleStorageRetrieve(Client& c, Packet& p);
    void SendStorageData(Client& c, const PanelTarget& t);
    void HandleDonationRequest(Client& c, Packet& p);
    void HandleDonationDonate(Client& c, Packet& p);
    void HandleDonationClaim(Client& c, Packet& p);
    void SendDonationData(Client& c, const PanelTarget& t);
    void HandleDisplayRequest(Client& c, Packet& p);
    void HandleDisplaySetItem(Client& c, Packet& p);
    void HandleDisplayTakeBack(Client& c, Packet& p);
    void SendDisplayData(Client& c, const PanelTarget& t);
    void HandleCollectorRequest(Client& c, Packet& p);
    void HandleCollectorSetItem(Client& c, Packet& p);
    void HandleCollectorCollect(Client& c, Packet& p);
    void HandleCollectorClear(Client& c, Packet& p);
    void HandleCollectorTake(Client& c, const PanelTarget& t, bool clear);
    void SendCollectorData(Client& c, const PanelTarget& t);
    // Puts what a break drops into the world's collectors of its kind, as far
    // as they have room; returns what is left to drop.
    int CollectDrop(LoadedWorld& lw, int itemID, int quantity);
    void HandleSmokehouseRequest(Client& c, Packet& p);
    void HandleSmokehouseAdd(Client& c, Packet& p);
    void SendSmokehouseData(Client& c, const PanelTarget& t);
    int64_t WallNow() const;

    // Steps shared by handlers.
    void FinishLogin(int clientID, AccountRecord account, bool created, const std::string& password);
    void SendLoginFailure(Client& c, const std::string& name, const std::string& password, int code);
    // Runs slow hashing off the game thread within the kMaxHashJobs bound
    // and the per-address bound of `address`; false (and nothing runs) when
    // either is reached.
    bool RunHashJob(const std::string& address, std::function<void()> work, std::function<void()> done);
    void SendWorldList(Client& c);
    void SendItemCatalog(Client& c);
    void SendInventory(Client& c);
    void SendShopAndNews(Client& c);
    void GrowSeeds(LoadedWorld& lw, double now);
    void LeaveWorld(Client& c, bool silent);
    LoadedWorld& OpenWorld(const std::string& name);
    void Punch(Client& c, LoadedWorld& lw, int x, int y);
    bool Place(Client& c, LoadedWorld& lw, int itemID, int x, int y);
    void BreakTile(LoadedWorld& lw, int layer, int x, int y, int puncher);
    void SpawnDrop(LoadedWorld& lw, int itemID, int quantity, engine::Vector2 position);
    void SetCount(Client& c, int itemID, int quantity);
    void RunCommand(Client& c, LoadedWorld& lw, const std::string& text);
    // "/craft A+B": both held, a recipe for the pair, room for the result.
    void Craft(Client& c, LoadedWorld& lw, const std::string& argument);
    void SendLine(Client& c, const std::string& line);
    void SendNotification(Client& c, const std::string& title, const std::string& text, float seconds);
    void SendAccountData(Client& c);
    // Writes one account; only inside Flush's transaction, so an inventory
    // never lands without the worlds its items moved from or to.
    void SaveClient(Client& c);
    // One transaction over every changed account and world (or all of them):
    // the store always holds one whole moment of the game, never an account
    // from one moment beside a world from another.
    void Flush(bool everything);
    bool IsOperator(const Client& c) const;
    bool CanEdit(const Client& c, const World& world) const;
    std::string OwnedWorlds(const std::string& name);
    std::string CostumeList(const Client& c) const;

    // Sending.
    static Frame Seal(Packet& p);
    void ToClient(int clientID, const Frame& f);
    void ToWorld(const LoadedWorld& lw, const Frame& f, int except = 0);
    // A state of the player `owner` (its position) to everyone else in the
    // world; a newer one may replace it at a receiver that is behind.
    void ToWorldUdp(const LoadedWorld& lw, const Frame& f, int owner);
    Frame SpawnFrame(const Client& c);
    Frame EditFrame(const World& world, int layer, int x, int y, int puncher);

    Client* Find(int clientID);
    LoadedWorld* WorldOf(const Client& c);

    GameConfig config;
    const ItemCatalog& catalog;
    Store& store;
    Transport& transport;
    WorldGenerator generator;
    std::map<int, Client> clients;
    std::map<std::string, std::unique_ptr<LoadedWorld>> worlds;
    std::set<std::string> online;  // lower-case names of logged-in accounts
    // Accounts of closed sessions whose last state a failed save could not
    // store; written by the next Flush. Their names stay in `online` until
    // then, so nobody logs in with the older stored copy.
    std::map<std::string, AccountRecord> unsaved;
    std::map<int, TradeSide> trades;  // by client id, both sides of every open trade
    std::map<int, int> tradeAsks;     // client id -> the client it asked to trade
    std::mt19937 dropRng;
    std::mt19937 fishingRng;  // waits and catches; apart so fishing never changes the drops
    // When each account (lower-case name) may take from a lure box again;
    // kept across reconnects so leaving and coming back does not refill it.
    std::map<std::string, double> lureBoxNext;
    std::string catalogFrameCache;
    Frame catalogFrame;
    std::vector<int> udpRecipients;  // reused by every relay
    // Identifiers already reported as unhandled. Bounded: past the cap a
    // client cycling through random identifiers gets no more lines.
    std::set<int> reportedIds;
    LoginThrottle loginThrottle;
    int hashJobs = 0;  // handed to RunBlocking and not finished yet
    // The same per peer address; holds only addresses with a job, so at
    // most kMaxHashJobs entries.
    std::map<std::string, int> hashJobsByAddress;
};

}  // namespace tessera::server
