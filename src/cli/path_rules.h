// What the command line does to the written entries besides walking: putting another prefix
// before them (--map) and taking it back for the check. The rules of paths themselves (their
// style, roots, drives, a start path made whole) are the core's (core/os/paths.h), those of the
// lines (comments, mapkeys, quotes) are in core/os/list_lines.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/os/list_lines.h"
#include "core/os/paths.h"

namespace wegnetz::cli {

// One --map PREFIX=REPLACEMENT.
struct PathMapping {
    std::string prefix;
    std::string replacement;
};

// Splits "PREFIX=REPLACEMENT" at its first "="; false when there is none or the prefix is
// empty.
bool parseMapping(std::string_view text, PathMapping& out);

// Replaces the leading prefix of `entry` by the mapping's replacement, at a component boundary
// only, and writes the rest of the path with the replacement's separator: the first "\" or "/"
// it holds, "\" for a bare drive ("P:"), else the separator of `style`. Of several mappings
// the longest prefix that applies wins. On Windows the prefix matches ignoring letter case and
// either separator. Returns the entry unchanged when no mapping applies.
std::string mappedEntry(const std::string& entry, const std::vector<PathMapping>& mappings,
                        PathStyle style);

// A written line taken back to the folder it was mapped from (--map read the other way): the
// longest replacement that begins the line at a component boundary is put back by its prefix,
// and the rest is written with the separator of `style`, where the prefix lives. A Windows
// replacement (a drive, a server or one holding "\") matches ignoring letter case and either
// separator. Returns the line unchanged when no replacement begins it.
std::string unmappedLine(const std::string& line, const std::vector<PathMapping>& mappings,
                         PathStyle style);

}  // namespace wegnetz::cli
