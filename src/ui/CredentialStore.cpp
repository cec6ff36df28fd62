/*
 * Stores and reads the remembered login through a replaceable backend, with Prefs behind it for
 * the user name. Set and Get both ask the backend whether it is available before using it, and
 * treat a failed call like an absent backend. The backend sits in a function-local static that is
 * created on first use and shared by both until SetBackend replaces it.
 */
#include "ui/CredentialStore.h"

#include <cstdlib>

#include <libsecret/secret.h>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace tessera {

namespace {

// Only the user name may fall back to the plain settings file.
constexpr const char* kUserNameKey = "username";
constexpr const char* kPrefsUserName = "LoginUserName";

const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.tessera.Login", SECRET_SCHEMA_NONE, {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
    return &schema;
}

class SecretServiceStore final : public CredentialStore::Backend {
public:
    bool Available() override {
        // Without a session bus libsecret would try to start one; a headless
        // run has none and keeps nothing secret.
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return false;
        // The service is asked once per backend object and the answer kept, so a service that
        // starts later is not noticed until SetBackend installs a new object. It also limits the
        // log message to one.
        if (!checked_) {
            checked_ = true;
            GError* error = nullptr;
            SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
            available_ = service != nullptr && error == nullptr;
            if (error != nullptr) g_error_free(error);
            if (service != nullptr) g_object_unref(service);
            if (!available_) engine::Log::Info("No Secret Service: the password will not be remembered.");
        }
        return available_;
    }

    bool Store(const std::string& key, const std::string& value) override {
        GError* error = nullptr;
        const std::string label = "Tessera " + key;
        // The attribute list is name and value pairs ended by a null. Lookup passes the same
        // schema and "key" attribute, which is how it finds this entry; storing the same key again
        // replaces the value.
        const gboolean ok =
            secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                       nullptr, &error, "key", key.c_str(), nullptr);
        if (error != nullptr) {
            engine::Log::Warningf("Could not remember the login {}: {}", key, error->message);
            g_error_free(error);
            return false;
        }
        return ok != FALSE;
    }

    std::optional<std::string> Lookup(const std::string& key) override {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        // An error and a missing entry both come back as nullopt, so Get goes on to its fallback
        // in either case.
        if (error != nullptr) {
            g_error_free(error);
            return std::nullopt;
        }
        if (value == nullptr) return std::nullopt;
        // The text is copied first because libsecret's buffer must be released with
        // secret_password_free, not with the ordinary free.
        std::string out(value);
        secret_password_free(value);
        return out;
    }

private:
    bool checked_ = false;
    bool available_ = false;
};

std::unique_ptr<CredentialStore::Backend>& CurrentBackend() {
    static std::unique_ptr<CredentialStore::Backend> backend = CredentialStore::SecretServiceBackend();
    return backend;
}

}  // namespace

std::unique_ptr<CredentialStore::Backend> CredentialStore::SecretServiceBackend() {
    return std::make_unique<SecretServiceStore>();
}

void CredentialStore::SetBackend(std::unique_ptr<Backend> backend) {
    CurrentBackend() = backend ? std::move(backend) : SecretServiceBackend();
}

void CredentialStore::Set(const std::string& key, const std::string& value) {
    Backend& backend = *CurrentBackend();
    // Falls through when the backend is unavailable or the store fails. From there "username" goes
    // to Prefs, and a value under another key is dropped without an error to the caller.
    if (backend.Available() && backend.Store(key, value)) return;
    if (key == kUserNameKey) {
        engine::Prefs::SetString(kPrefsUserName, value);
        engine::Prefs::Save();
    }
}

std::optional<std::string> CredentialStore::Get(const std::string& key) {
    Backend& backend = *CurrentBackend();
    if (backend.Available()) {
        // A value in the backend wins over one in Prefs, which is read only when the backend gives
        // none.
        if (auto value = backend.Lookup(key)) return value;
    }
    if (key == kUserNameKey && engine::Prefs::HasKey(kPrefsUserName)) {
        return engine::Prefs::GetString(kPrefsUserName);
    }
    return std::nullopt;
}

}  // namespace tessera
