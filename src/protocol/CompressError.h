#pragma once

#include <stdexcept>
#include <string>

namespace tessera {

// Raised by Compress and Base64 for input they cannot decode.
class CompressError : public std::runtime_error {
public:
    explicit CompressError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace tessera
