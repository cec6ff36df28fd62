#pragma once

#include <exception>
#include <string>

namespace tessera {

// "<type>: <message>" for a caught exception, the one-line form in which the
// network layer logs failures.
std::string DescribeError(const std::exception_ptr& error);

}  // namespace tessera
