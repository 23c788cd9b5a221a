// Name patterns as a shell knows them: "*" any run of characters, "?" one character, "[abc]",
// "[a-z]" and "[!a]" (or "[^a]") one character of a set. Nothing is escaped: "\" is a path
// separator on Windows.
#pragma once

#include <string_view>

namespace wegnetz::cli {

// True when the whole of `name` matches the pattern. Both are UTF-8; "?" and a set take one
// character, not one byte. With `ignoreCase` letters match in either case, by the fold the
// directory order uses (the simple case folding of Unicode). That fold is this program's own
// and close to, not the same as, how Windows compares file names (by the capital-letter table
// each volume stores, which differs from it for some letters). A "[" without its closing "]"
// stands for itself.
bool globMatch(std::string_view pattern, std::string_view name, bool ignoreCase);

// Whether names on this system compare ignoring letter case (Windows) or exactly.
#ifdef _WIN32
inline constexpr bool kNamesIgnoreCase = true;
#else
inline constexpr bool kNamesIgnoreCase = false;
#endif

}  // namespace wegnetz::cli
