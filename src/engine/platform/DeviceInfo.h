#pragma once

#include <string>

namespace engine {

// Facts about the machine the client runs on.
class DeviceInfo {
public:
    // A stable id for this machine and this application: a keyed hash of the machine id, so the raw
    // id never leaves the machine and other applications' ids cannot be matched to it. 40 hex digits.
    static std::string deviceUniqueIdentifier();
    // Language and region from the locale, such as "en-US"; "en-US" when the locale names neither.
    static std::string cultureName();
    // Converts a POSIX locale name ("de_AT.UTF-8@euro") to a culture name ("de-AT").
    static std::string CultureFromLocale(const std::string& locale);
    static bool isDesktop() { return true; }
    // The id derived from a given machine id (exposed for tests).
    static std::string HashMachineId(const std::string& machineId);
};

}  // namespace engine
