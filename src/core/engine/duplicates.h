// Duplicate removal over a snapshot of the entry texts: the first occurrence of every text
// stays, in order; later equal texts go, except empty ones and "mapkey" lines, which may repeat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wegnetz {

// True for a keyboard macro of the CAD system, not a path: a line that begins with "mapkey"
// exactly (same case, no blank before it) and ends there or goes on with a blank, a tab or
// "(" (the "mapkey(continued)" lines); "mapkeys_alt\teile" is a path. Such lines may repeat, and
// nothing that treats lines as paths (quoting, checking) touches them.
bool isMapkeyLine(std::string_view line);

// True for an entry that may stand in the list more than once: the empty text and a mapkey
// line.
bool isExemptFromDuplicateRemoval(std::string_view entry);

// The retained entries of `snapshot`, in their order. Texts compare exactly, byte by byte:
// letter case, blanks and a closing backslash all make two entries different. Runs in time
// linear in the number of entries (a hashed set of the texts seen so far), so a full list of
// 32,767 entries takes milliseconds.
std::vector<std::string> withoutDuplicates(std::vector<std::string> snapshot);

}  // namespace wegnetz
