#pragma once

#include <string>

namespace tessera::server {

// Argon2id password hashes in libsodium's self-describing string form.
class PasswordHash {
public:
    enum class Cost { Interactive, Minimum };

    // Throws std::runtime_error when libsodium cannot start or runs out of memory.
    static std::string Hash(const std::string& password, Cost cost);
    static bool Verify(const std::string& hash, const std::string& password);
    // True when `hash` was made with less work or memory than `cost` asks
    // for (or cannot be read), so it should be replaced at the next login.
    // A stronger hash than `cost` is never weaker.
    static bool IsWeaker(const std::string& hash, Cost cost);
};

}  // namespace tessera::server
