// The process's environment variables, as the list check expands them in paths.
#pragma once

#include <optional>
#include <string>

namespace wegnetz::cli {

// The value of the variable, nullopt when it is not set. On Windows the name matches ignoring
// letter case, as the system's own lookup does.
std::optional<std::string> environmentVariable(const std::string& name);

}  // namespace wegnetz::cli
