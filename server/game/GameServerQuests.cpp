#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "protocol/ClientPackets.h"
#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"

// The quest block: one quest per player at a time, kept with the account.

namespace tessera::server {
namespace {

std::string QuestLine(const std::string& text) {
    return "<color=#FFD293>" + text + "</color>";
}

}  // namespace

void GameServer::SendQuest(Client& c) {
    const GameData::Quest* quest = Quests::Find(config.data.quests, c.quest.questID);
    Packet p(ServerPackets::questData);
    if (quest == nullptr) {
        p.Write(static_cast<int32_t>(QuestState::kNone));
        p.Write(std::string_view(""));
        p.Write(static_cast<int32_t>(0));
        p.Write(static_cast<int32_t>(0));
        p.Write(false);
    } else {
        const bool delivery = Quests::IsDelivery(*quest);
        const int done =
            std::min(quest->amount, delivery ? c.inventory.Count(quest->itemID) : c.quest.progress);
        p.Write(static_cast<int32_t>(quest->id));
        p.Write(Quests::Description(*quest, catalog, done));
        p.Write(static_cast<int32_t>(done));
        p.Write(static_cast<int32_t>(quest->amount));
        p.Write(delivery);
    }
    ToClient(c.id, Seal(p));
}

void GameServer::SetQuest(Client& c, QuestState state) {
    c.quest = state;
    c.account->quest = state.ToJson();
    c.accountDirty = true;
}

void GameServer::HandleQuest(Client& c, int messageID, Packet& p) {
    // Every quest message carries a 0; anything else is not a request this
    // server knows, and like a request over the budget it is answered with
    // the state as it stands.
    const int32_t zero = p.ReadInt();
    const auto& table = config.data.quests;
    const GameData::Quest* held = Quests::Find(table, c.quest.questID);
    if (zero == 0 && c.exchangeLimit.Allow(Now())) {
        switch (static_cast<ClientPackets>(messageID)) {
            case ClientPackets::questRequest:
                // Finished work whose reward did not fit before.
                if (held != nullptr && !Quests::IsDelivery(*held) && c.quest.progress >= held->amount)
                    FinishQuest(c, *held, 0);
                break;
            case ClientPackets::questStart:
                if (held == nullptr && !table.empty()) {
                    QuestState next;
                    const size_t index = static_cast<size_t>(c.quest.next) % table.size();
                    next.questID = table[index].id;
                    next.next = static_cast<int>((index + 1) % table.size());
                    SetQuest(c, next);
                }
                break;
            case ClientPackets::questSubmit:
                // Only a delivery quest is handed in; the others finish by themselves.
                if (held != nullptr && Quests::IsDelivery(*held)) {
                    if (c.inventory.Count(held->itemID) < held->amount) {
                        SendLine(c, QuestLine(fmt::format("You need {} {} to finish this quest.",
                                                          held->amount, catalog.Get(held->itemID).name)));
                    } else {
                        FinishQuest(c, *held, held->amount);
                    }
                }
                break;
            case ClientPackets::questSkip:
                if (held != nullptr) {
                    QuestState none;
                    none.next = c.quest.next;
                    SetQuest(c, none);
                }
                break;
            default:
                break;
        }
    }
    SendQuest(c);
}

bool GameServer::FinishQuest(Client& c, const GameData::Quest& quest, int take) {
    std::map<int, long long> changes;
    if (take > 0) changes[quest.itemID] -= take;
    changes[quest.rewardID] += quest.rewardAmount;
    if (!catalog.Has(quest.rewardID) || quest.rewardID == 0 || !ApplyChanges(c, changes)) {
        SendLine(c, QuestLine("Make room in your inventory to take the quest's reward."));
        return false;
    }
    QuestState none;
    none.next = c.quest.next;
    SetQuest(c, none);
    // The reward and the finished quest are one account row, so this save
    // keeps them together; should it fail, both stay pending for the next.
    try {
        SaveChanges();
    } catch (const std::exception& e) {
        engine::Log::Errorf("Saving the quest of {} failed: {}", c.account->name, e.what());
    }
    SendLine(c, QuestLine(fmt::format("Quest complete! You got {} {}.", quest.rewardAmount,
                                      catalog.Get(quest.rewardID).name)));
    return true;
}

void GameServer::NoteQuestWork(Client& c, const std::string& kind, int itemID) {
    const GameData::Quest* quest = Quests::Find(config.data.quests, c.quest.questID);
    if (quest == nullptr || quest->kind != kind || quest->itemID != itemID) return;
    if (c.quest.progress < quest->amount) {
        QuestState state = c.quest;
        ++state.progress;
        SetQuest(c, state);
    }
    // Finished work pays out at once; a reward that does not fit waits for the
    // next counted piece of work or the next look at the quest.
    if (c.quest.progress >= quest->amount) FinishQuest(c, *quest, 0);
    SendQuest(c);
}

}  // namespace tessera::server
