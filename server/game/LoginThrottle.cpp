/*
 * Keeps two ledgers of login failures, one by address and one by account, and turns what is owed
 * into a waiting time. Debt is not drained by a timer: the elapsed time is applied whenever an
 * entry is read or added to. Callers ask for the wait first, then report the outcome, and a
 * success leaves existing debts as they are.
 */
#include "server/game/LoginThrottle.h"

#include <algorithm>
#include <iterator>

namespace tessera::server {

LoginThrottle::LoginThrottle(Limits address, Limits account)
    : addressLimits(address), accountLimits(account) {}

double LoginThrottle::Drained(const Debt& d, const Limits& limits, double now) {
    // A `now` earlier than the stored time counts as no time passed, so the debt cannot grow here.
    return std::max(0.0, d.amount - std::max(0.0, now - d.at) * limits.perSecond);
}

double LoginThrottle::WaitOf(const std::map<std::string, Debt>& debts, const std::string& key,
                             const Limits& limits, double now) {
    auto it = debts.find(key);
    if (it == debts.end()) return 0.0;
    // With burst 10 and 1/3 per second, a debt of 10 is 1 over the allowed 9, so the wait is 3
    // seconds.
    double debt = Drained(it->second, limits, now);
    // Another failure is allowed once the debt is at most burst - 1.
    double over = debt - (limits.burst - 1.0);
    return over <= 0.0 ? 0.0 : over / limits.perSecond;
}

void LoginThrottle::Add(std::map<std::string, Debt>& debts, const std::string& key, const Limits& limits,
                        double now) {
    // Only a new key can enlarge the map, so a key already present skips the sweep.
    if (debts.size() >= kMaxKeys && debts.count(key) == 0) {
        std::erase_if(debts, [&](const auto& entry) { return Drained(entry.second, limits, now) <= 0.0; });
        // Every key still owes: forget an arbitrary half rather than grow.
        if (debts.size() >= kMaxKeys) {
            auto middle = debts.begin();
            std::advance(middle, static_cast<long>(debts.size() / 2));
            debts.erase(debts.begin(), middle);
        }
    }
    Debt& d = debts[key];
    d.amount = Drained(d, limits, now) + 1.0;
    d.at = now;
}

double LoginThrottle::Wait(const std::string& address, const std::string& account, double now) {
    double wait = WaitOf(byAddress, address, addressLimits, now);
    // A known pair skips the account's debt only; the address's own debt still applies.
    if (!account.empty() && known.count(address + '\n' + account) == 0)
        wait = std::max(wait, WaitOf(byAccount, account, accountLimits, now));
    return wait;
}

void LoginThrottle::Failed(const std::string& address, const std::string& account, double now) {
    Add(byAddress, address, addressLimits, now);
    if (!account.empty()) Add(byAccount, account, accountLimits, now);
}

void LoginThrottle::Succeeded(const std::string& address, const std::string& account) {
    if (known.size() >= kMaxKeys) known.clear();
    known.insert(address + '\n' + account);
}

}  // namespace tessera::server
