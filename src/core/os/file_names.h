// The files of one directory, for a caller that picks directories by what they hold.
#pragma once

#include <string>
#include <vector>

namespace wegnetz {

// Names (not paths) of the regular files in dir, links to regular files included, in no
// particular order. On failure returns false, leaves `names` empty and puts the system's
// reason in `error`; so it also tells why a path cannot be listed.
bool fileNamesIn(const std::string& dir, std::vector<std::string>& names, std::string& error);

}  // namespace wegnetz
