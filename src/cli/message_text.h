// What a message of wegnetz-lst quotes of a path or an argument: enough to recognise it, never
// a whole line of a file that was no list (a single line of a hundred megabytes, say).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wegnetz::cli {

// The longest text a message quotes whole, in bytes.
inline constexpr std::size_t kShownWhole = 300;

// `text` as it is when it is at most kShownWhole bytes long; else its start and its end with
// "…" between, about kShownWhole bytes in all and cut between characters, not inside one.
std::string shownPath(std::string_view text);

}  // namespace wegnetz::cli
