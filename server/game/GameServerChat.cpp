/*
 * Takes a chat packet and either shows the text to everyone in the sender's world or runs it as a
 * slash command. HandleChat limits the rate and cleans the text, and RunCommand matches the first
 * word and answers with coloured system lines. Commands that alter the account or world mark it
 * dirty, and claiming and befriending also save before the client gets its fresh account data.
 * Both functions expect a logged-in client.
 */
#include <fmt/format.h>

#include "protocol/ServerPackets.h"
#include "server/game/GameServer.h"
#include "server/game/TextRules.h"

// Chat lines, bubbles and slash commands.

namespace tessera::server {
namespace {

constexpr float kBubbleSeconds = 5.0f;
constexpr int kReplyClaimed = 2;
constexpr int kStatusNoclip = 0;
// Limit for one /give, not for the total a player may hold.
constexpr int kMaxGive = 999;

std::string SystemLine(const std::string& text) {
    return "<color=#FFD293>" + text + "</color>";
}

}  // namespace

void GameServer::HandleChat(Client& c, Packet& p) {
    std::string raw = p.ReadString();
    LoadedWorld* lw = WorldOf(c);
    // A client outside any world is dropped without using up its chat allowance. Commands and
    // blank lines do use it.
    if (!lw || !c.chatLimit.Allow(Now())) return;
    std::string trimmed = TextRules::Trim(raw);
    if (trimmed.empty()) return;
    if (trimmed.front() == '/') {
        RunCommand(c, *lw, trimmed);
        return;
    }
    std::string text = TextRules::StripRichText(trimmed, TextRules::kMaxChat);
    // Keeps each message on one line in the chat log and the bubble.
    for (char& ch : text) {
        if (ch == '\n') ch = ' ';
    }
    // Checked again because a message made of nothing but rich text tags can be empty once they
    // are stripped.
    if (TextRules::Trim(text).empty()) return;
    Packet line(ServerPackets::sendChatMessage);
    line.Write(fmt::format("<color=#7BC8FF>{}</color>: {}", c.account->name, text));
    ToWorld(*lw, Seal(line));
    Packet bubble(ServerPackets::sendChatBubble);
    bubble.Write(static_cast<int32_t>(c.id));
    bubble.Write(text);
    bubble.Write(kBubbleSeconds);
    ToWorld(*lw, Seal(bubble));
}

void GameServer::RunCommand(Client& c, LoadedWorld& lw, const std::string& text) {
    size_t space = text.find(' ');
    // Without a space, find gives npos and substr takes the whole text. "/Give 12 5" becomes
    // "/give" with the argument "12 5".
    std::string command = TextRules::Lower(text.substr(0, space));
    std::string argument = space == std::string::npos ? "" : TextRules::Trim(text.substr(space + 1));
    World& w = lw.world;

    if (command == "/claim") {
        if (!w.owner.empty()) {
            SendLine(c, SystemLine("This world already belongs to " + w.owner + "."));
        } else if (w.value <= 0) {
            SendLine(c, SystemLine("This world cannot be claimed."));
        } else if (c.account->orbels < w.value) {
            SendLine(c, SystemLine(fmt::format("You need {} orbels to claim this world.", w.value)));
        } else {
            // Payment, owner and price change together before the save. The price drops to 0, and
            // SendAccountData comes after SaveChanges because it reads the owned worlds from the
            // store.
            c.account->orbels -= w.value;
            w.owner = c.account->name;
            w.value = 0;
            w.dirty = true;
            c.accountDirty = true;
            SaveChanges();
            Packet reply(ServerPackets::reply);
            reply.Write(static_cast<int32_t>(kReplyClaimed));
            ToWorld(lw, Seal(reply));
            Packet coins(ServerPackets::sendOrbelCount);
            coins.Write(static_cast<int64_t>(c.account->orbels));
            ToClient(c.id, Seal(coins));
            SendAccountData(c);
            Packet line(ServerPackets::sendChatMessage);
            line.Write(SystemLine(c.account->name + " claimed " + w.Name() + "!"));
            ToWorld(lw, Seal(line));
        }
        return;
    }
    if (command == "/friend") {
        if (!TextRules::IsValidUserName(argument)) {
            SendLine(c, SystemLine("Usage: /friend NAME"));
            return;
        }
        std::optional<AccountRecord> other = store.FindAccount(argument);
        if (!other) {
            SendLine(c, SystemLine("There is no player called " + argument + "."));
            return;
        }
        if (other->id == c.account->id) {
            SendLine(c, SystemLine("You cannot befriend yourself."));
            return;
        }
        std::string key = TextRules::Lower(other->name);
        std::string friends = c.account->friends;
        size_t start = 0;
        // Walks the ", " separated list and compares whole entries without regard to case, so
        // "Ann" does not match "Anna". In "Ann, Bob" the first entry ends at 3 and the next starts
        // at 5.
        while (start <= friends.size()) {
            size_t end = friends.find(", ", start);
            std::string entry =
                friends.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (TextRules::Lower(entry) == key) {
                SendLine(c, SystemLine(other->name + " is already your friend."));
                return;
            }
            if (end == std::string::npos) break;
            start = end + 2;
        }
        // Adds the name as stored in the account, not as typed.
        c.account->friends = friends.empty() ? other->name : friends + ", " + other->name;
        c.accountDirty = true;
        SaveChanges();
        SendAccountData(c);
        SendLine(c, SystemLine(other->name + " is now your friend."));
        return;
    }
    if (command == "/trade") {
        AskTrade(c, lw, argument);
        return;
    }
    if (command == "/craft") {
        Craft(c, lw, argument);
        return;
    }
    if (command == "/event") {
        OpenEventWorld(c, argument);
        return;
    }
    // For anyone else the test fails and the command falls through to the "Unknown command" reply,
    // as with /give.
    if (command == "/noclip" && IsOperator(c)) {
        c.noclip = !c.noclip;
        Packet status(ServerPackets::setStatus);
        status.Write(static_cast<int32_t>(c.id));
        status.Write(static_cast<int32_t>(kStatusNoclip));
        status.Write(c.noclip);
        ToClient(c.id, Seal(status));
        SendLine(c, SystemLine(c.noclip ? "Noclip on." : "Noclip off."));
        return;
    }
    if (command == "/give" && IsOperator(c)) {
        // "/give ITEM [AMOUNT]" where ITEM is an id or a name.
        std::string itemText = argument;
        int amount = 1;
        size_t last = argument.rfind(' ');
        // A last word of digits is the amount: "12 5" gives item 12 five times, while "12" alone
        // has no space and keeps amount 1. If the last word is not a number, the whole argument is
        // the item name. Six digits at most keeps std::stoi within int.
        if (last != std::string::npos) {
            std::string tail = argument.substr(last + 1);
            if (!tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos &&
                tail.size() <= 6) {
                amount = std::stoi(tail);
                itemText = TextRules::Trim(argument.substr(0, last));
            }
        }
        std::optional<int> item;
        if (!itemText.empty() && itemText.find_first_not_of("0123456789") == std::string::npos &&
            itemText.size() <= 6) {
            int id = std::stoi(itemText);
            // An id the catalogue lacks leaves item empty, which ends in the usage line below.
            if (catalog.Has(id)) item = id;
        } else {
            item = catalog.FindByName(itemText);
        }
        if (!item || *item == 0 || amount <= 0 || amount > kMaxGive) {
            SendLine(c, SystemLine("Usage: /give ITEM [AMOUNT]"));
            return;
        }
        // SetCount takes a total, so the amount is added to what the player already has.
        SetCount(c, *item, c.inventory.Count(*item) + amount);
        SendLine(c, SystemLine(fmt::format("Given {} {}.", amount, catalog.Get(*item).name)));
        return;
    }
    // The echoed command is stripped of rich text and held to 32, so the reply's own colouring
    // stays intact.
    SendLine(c, SystemLine("Unknown command: " + TextRules::StripRichText(command, 32)));
}

}  // namespace tessera::server
