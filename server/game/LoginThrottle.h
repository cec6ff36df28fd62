#pragma once

#include <map>
#include <set>
#include <string>

namespace tessera::server {

// Failed logins, counted per address and per account. Every failure adds one
// to its keys' debt, which drains at a steady rate; a key whose debt reached
// the burst is refused before any password is hashed, so guessing costs the
// guesser time and the server nothing. An address that has logged in to an
// account before is not held back by that account's debt, so a stranger's
// guesses cannot lock its owner out. Memory stays bounded however many
// addresses and names are tried.
class LoginThrottle {
public:
    struct Limits {
        double burst;      // failures allowed at once
        double perSecond;  // failures forgiven per second
    };
    static constexpr Limits kAddress{10.0, 1.0 / 3.0};
    static constexpr Limits kAccount{10.0, 1.0 / 6.0};
    static constexpr size_t kMaxKeys = 65536;

    explicit LoginThrottle(Limits address = kAddress, Limits account = kAccount);

    // Seconds until this address may try to log in to `account` (lower-case
    // name, or empty when no account is involved); 0 when it may now.
    double Wait(const std::string& address, const std::string& account, double now);
    void Failed(const std::string& address, const std::string& account, double now);
    void Succeeded(const std::string& address, const std::string& account);

private:
    struct Debt {
        double amount = 0.0;
        double at = 0.0;
    };
    static double Drained(const Debt& d, const Limits& limits, double now);
    static double WaitOf(const std::map<std::string, Debt>& debts, const std::string& key,
                         const Limits& limits, double now);
    static void Add(std::map<std::string, Debt>& debts, const std::string& key, const Limits& limits,
                    double now);

    Limits addressLimits, accountLimits;
    std::map<std::string, Debt> byAddress, byAccount;
    std::set<std::string> known;  // address + '\n' + account that logged in
};

}  // namespace tessera::server
