// Path rules every layer above the os shares: how a folder and a name are joined, how a
// closing separator is dropped, and the order folder names are listed in.
#pragma once

#include <string>
#include <string_view>

#include "core/os/system.h"

namespace wegnetz {

// Order of the names in a directory list, the list's own and the same on every system: with
// the case of every letter folded (so "Äb" sorts after "äa", and both after "Zubehör"), then
// byte by byte, so that the order is the same on every run and every machine. It decides only
// the order shown; which names a file system takes for the same is the system's own rule.
bool directoryNameLess(const std::string& a, const std::string& b);

// A path's key for telling whether two Windows paths name the same: the case of every letter
// folded (by case_fold.h) and "/" read as "\". Close to the system's own rule, not it; the key
// itself is only for comparing.
std::string windowsNameKey(std::string_view path);

// `name` joined to `dir` with one separator `sep` between them, none added when dir already
// ends with one (a root).
std::string joinPath(char sep, const std::string& dir, const std::string& name);
// The same with the system's separator.
std::string joinPath(const System& os, const std::string& dir, const std::string& name);

// The text without closing separators, except where it is a root.
std::string withoutClosingSeparator(const System& os, std::string text);

}  // namespace wegnetz
