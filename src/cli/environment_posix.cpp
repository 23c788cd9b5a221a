/*
 * Looks the name up exactly as spelt; a variable set to nothing gives "", not nullopt.
 */
#include <cstdlib>

#include "cli/environment.h"

namespace wegnetz::cli {

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace wegnetz::cli
