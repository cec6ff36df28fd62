#pragma once

#include <stdexcept>
#include <string>

namespace tessera {

// Raised by the packet readers when a value cannot be read; the texts are fixed
// ("Could not read value of type 'int'!") because they end up in the log.
class PacketError : public std::runtime_error {
public:
    explicit PacketError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace tessera
