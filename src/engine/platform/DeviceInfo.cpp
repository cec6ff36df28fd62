/*
 * Gives the program a lasting id for the machine and a culture name for the user's language. The
 * id is a keyed hash of the system's machine id, or of a random value kept in Prefs, worked out on
 * the first request and held for the rest of the process. The culture comes from the locale
 * environment variables, with en-US when they give nothing usable.
 */
#include "engine/platform/DeviceInfo.h"

#include <sodium.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "engine/core/Prefs.h"

namespace engine {

namespace {
constexpr const char* kAppKey = "tessera-client-device-id-v1";
constexpr const char* kFallbackKey = "DeviceIdFallback";

std::string ReadMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    return {};
}
}  // namespace

// A hash of kAppKey serves as the key, so changing that string changes the id of every device. The
// 20 output bytes become 40 hex digits; an empty result means libsodium could not start.
std::string DeviceInfo::HashMachineId(const std::string& machineId) {
    if (sodium_init() < 0) return {};
    unsigned char key[crypto_generichash_KEYBYTES];
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(kAppKey),
                       std::char_traits<char>::length(kAppKey), nullptr, 0);
    unsigned char out[20];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(machineId.data()),
                       machineId.size(), key, sizeof key);
    char hex[sizeof out * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

std::string DeviceInfo::deviceUniqueIdentifier() {
    static const std::string id = [] {
        std::string machine = ReadMachineId();
        if (machine.empty()) {
            // No machine id: a random stand-in, kept in the settings so the id stays the same.
            machine = Prefs::GetString(kFallbackKey);
            if (machine.empty() && sodium_init() >= 0) {
                unsigned char random[16];
                randombytes_buf(random, sizeof random);
                char hex[sizeof random * 2 + 1];
                sodium_bin2hex(hex, sizeof hex, random, sizeof random);
                machine = hex;
                Prefs::SetString(kFallbackKey, machine);
                Prefs::Save();
            }
        }
        return HashMachineId(machine);
    }();
    return id;
}

// "de_DE.UTF-8" gives "de-DE" and "C.UTF-8" gives "en-US". A region that isn't exactly two letters
// is dropped: "zh_Hans_CN" splits into "zh" and "Hans_CN" and gives "zh".
std::string DeviceInfo::CultureFromLocale(const std::string& locale) {
    std::string base = locale.substr(0, locale.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return "en-US";
    std::string language, region;
    size_t sep = base.find_first_of("_-");
    language = base.substr(0, sep);
    if (sep != std::string::npos) region = base.substr(sep + 1);
    auto alpha = [](const std::string& s) {
        if (s.empty()) return false;
        for (char c : s)
            if (!std::isalpha(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (language.size() < 2 || language.size() > 3 || !alpha(language)) return "en-US";
    for (char& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (region.size() != 2 || !alpha(region)) return language;
    for (char& c : region)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return language + "-" + region;
}

std::string DeviceInfo::cultureName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // An empty variable counts as unset. The first one with a value decides alone: with
        // LC_ALL=C the result is en-US even if LANG is de_DE.
        if (value && *value) return CultureFromLocale(value);
    }
    return "en-US";
}

}  // namespace engine
