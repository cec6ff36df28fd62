/*
 * Turns a caught exception into a log line by rethrowing it and reading its dynamic type.
 */
#include "net/ErrorText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tessera {

namespace {

// __cxa_demangle returns malloc'd memory, hence std::free; a name it cannot decode is returned
// unchanged.
std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : name;
}

}  // namespace

// Rethrowing needs a non-null pointer. Objects not derived from std::exception still yield their
// type.
std::string DescribeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return Demangle(typeid(e).name()) + ": " + e.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return (type != nullptr ? Demangle(type->name()) : std::string("unknown")) + ": (no message)";
    }
}

}  // namespace tessera
