// The program's one rule for letter case: the simple case folding of Unicode (one character to
// one character), for the scripts folder names are written in. It orders the directory list
// and matches names where case does not count. It is close to, not the same as, how a Windows
// file system compares names (by the capital-letter table each volume stores).
#pragma once

#include <string_view>

namespace wegnetz {

// The character with its case folded: "A" and "a" give "a", "Ä" gives "ä", "Σ" and "ς" give
// "σ", "Ж" gives "ж". Characters without case, and those of scripts not covered (Greek
// Extended, Cherokee, Latin Extended-D/E and rarer ones), come back unchanged.
char32_t foldCase(char32_t c);

// The character of a UTF-8 text that starts at `i`, which is moved past it. A byte that starts
// no valid character is read as the Latin-1 character of that number and moves `i` by one.
// `i` must be below the text's size.
char32_t nextCharacter(std::string_view s, std::size_t& i);

// Negative, zero or positive as `a` sorts before, with or after `b` when the case of every
// letter is folded and the characters are then compared by their numbers. UTF-8; a byte that
// starts no valid character counts as the Latin-1 character of that number (old shares hold
// such names).
int compareFolded(std::string_view a, std::string_view b);

}  // namespace wegnetz
