/*
 * Makes and checks password hashes through libsodium and tells whether a stored one falls short of
 * a wanted cost. Hash and Verify both start the library first, while IsWeaker just reads the
 * parameters written in the hash text and needs no password.
 */
#include "server/store/PasswordHash.h"

#include <sodium.h>

#include <cctype>
#include <optional>
#include <stdexcept>

namespace tessera::server {
namespace {
void EnsureSodium() {
    // A static local is initialised once even with several threads calling; sodium_init returns 1
    // when it had already run, so just a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium failed to initialise");
}

unsigned long long OpsOf(PasswordHash::Cost cost) {
    return cost == PasswordHash::Cost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE
                                                   : crypto_pwhash_OPSLIMIT_MIN;
}

size_t MemoryOf(PasswordHash::Cost cost) {
    return cost == PasswordHash::Cost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE
                                                   : crypto_pwhash_MEMLIMIT_MIN;
}

// The number after `key` ("m=", "t=") in the parameter part of the string.
std::optional<unsigned long long> Parameter(const std::string& hash, const std::string& key) {
    // In "$argon2id$v=19$m=65536,t=2,p=1$" the m= follows a dollar sign and the t= a comma, so
    // both are tried.
    size_t at = hash.find("$" + key);
    if (at == std::string::npos) at = hash.find("," + key);
    if (at == std::string::npos) return std::nullopt;
    at += 1 + key.size();
    size_t end = at;
    while (end < hash.size() && std::isdigit(static_cast<unsigned char>(hash[end])))
        ++end;
    // Eighteen digits fit an unsigned long long, so stoull cannot throw for range.
    if (end == at || end - at > 18) return std::nullopt;
    return std::stoull(hash.substr(at, end - at));
}
}  // namespace

std::string PasswordHash::Hash(const std::string& password, Cost cost) {
    EnsureSodium();
    char out[crypto_pwhash_STRBYTES];
    unsigned long long ops = OpsOf(cost);
    size_t mem = MemoryOf(cost);
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return std::string(out);
}

bool PasswordHash::Verify(const std::string& hash, const std::string& password) {
    EnsureSodium();
    // The constant counts the closing zero, so a string of that length or more cannot have come
    // from Hash.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool PasswordHash::IsWeaker(const std::string& hash, Cost cost) {
    if (hash.rfind("$argon2id$", 0) != 0) return true;
    std::optional<unsigned long long> kib = Parameter(hash, "m=");
    std::optional<unsigned long long> passes = Parameter(hash, "t=");
    if (!kib || !passes) return true;
    // The m= value is in KiB and the limit in bytes: 65536 becomes 67108864. Falling short in
    // either measure is enough.
    return *kib * 1024 < MemoryOf(cost) || *passes < OpsOf(cost);
}

}  // namespace tessera::server
