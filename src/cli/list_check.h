// The check of a list file against what the CAD system makes of it: each finding names a
// line and what would be misread there, or what costs a look-up for nothing.
#pragma once

#include <string>
#include <vector>

#include "core/os/system.h"

namespace wegnetz::cli {

// Longest path the CAD system takes.
inline constexpr std::size_t kMaxPathCharacters = 260;

struct Finding {
    // 1 for the first line.
    int line;
    std::string text;
};

// The findings for the lines of a list file (as the reading rules give them), in line order;
// several for one line where it has several problems. Comment and mapkey lines are left alone;
// a path in double quotes is checked without them.
std::vector<Finding> checkListLines(const System& os, const std::vector<std::string>& lines);

}  // namespace wegnetz::cli
