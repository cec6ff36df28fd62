#pragma once

#include <memory>
#include <optional>
#include <string>

namespace tessera {

// The remembered login: entries in the desktop's Secret Service (through
// libsecret). Where no Secret Service answers, nothing secret is kept: the
// user name falls back to Prefs and the password is not written anywhere.
// Values are never logged. Main thread only.
class CredentialStore {
public:
    // Where secrets go; the Secret Service by default, an in-memory one in tests.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual bool Available() = 0;
        virtual bool Store(const std::string& key, const std::string& value) = 0;
        virtual std::optional<std::string> Lookup(const std::string& key) = 0;
    };

    static void Set(const std::string& key, const std::string& value);
    static std::optional<std::string> Get(const std::string& key);

    // Null restores the Secret Service.
    static void SetBackend(std::unique_ptr<Backend> backend);
    static std::unique_ptr<Backend> SecretServiceBackend();
};

}  // namespace tessera
