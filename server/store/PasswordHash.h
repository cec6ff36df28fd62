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
};

}  // namespace tessera::server
