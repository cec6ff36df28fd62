/*
 * Checks settings without throwing: a host name or port 65536 yields false.
 */
#include "net/NetSettings.h"

#include <asio/ip/address_v4.hpp>

namespace tessera {

bool NetSettings::Valid() const {
    asio::error_code ec;
    asio::ip::make_address_v4(server, ec);
    return !ec && port >= 1 && port <= 65535;
}

}  // namespace tessera
