// Duplicate removal over a snapshot of the entry texts: the first occurrence of every text
// stays, in order; later equal texts go, except empty ones and "mapkey" lines, which may repeat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/os/list_lines.h"

namespace wegnetz {

// True for an entry that may stand in the list more than once: the empty text and a mapkey
// line (isMapkeyLine).
bool isExemptFromDuplicateRemoval(std::string_view entry);

// The retained entries of `snapshot`, in their order. Texts compare exactly, byte by byte:
// letter case, blanks and a closing backslash all make two entries different. Runs in time
// linear in the number of entries (a hashed set of the texts seen so far), so a full list of
// 32,767 entries takes milliseconds.
std::vector<std::string> withoutDuplicates(std::vector<std::string> snapshot);

}  // namespace wegnetz
