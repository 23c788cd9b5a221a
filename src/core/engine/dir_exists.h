// The directory test of the main window: does a path name an existing directory?
#pragma once

#include <string>

#include "core/os/system.h"

namespace wegnetz {

// True when the attribute query of the path succeeds and reports a directory. A failing query
// (no such path, no such drive, no medium, an empty or malformed name) gives false, unreported.
bool DirExists(const System& os, const std::string& path);

}  // namespace wegnetz
