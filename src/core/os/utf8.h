// The one UTF-8 coder of the program: every text inside it is UTF-8, and the code page, the
// name order, the patterns and the settings file all read and write it by these rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wegnetz {

// Reads the character that starts at `i` into `c` and moves `i` past it. False, with `i` and
// `c` unchanged, for a byte that starts no valid character: a cut sequence, a character spelt
// with more bytes than it needs, a surrogate or a number above U+10FFFF. `i` must be below the
// text's size.
bool decodeUtf8(std::string_view s, std::size_t& i, char32_t& c);

// Appends the UTF-8 form of `c`. A surrogate or a number above U+10FFFF, which UTF-8 cannot
// hold, is written as U+FFFD, so what is appended is always valid UTF-8.
void appendUtf8(std::string& out, char32_t c);

// How long a text is by its characters; each byte that starts no valid character counts as
// one (a name from a code page, read as it was given).
std::size_t characterCount(std::string_view s);

// How many UTF-16 units the text takes on Windows: two for a character beyond the first plane,
// one for any other character and for each byte that starts no valid character.
std::size_t utf16Length(std::string_view s);

// Where the character that holds byte `i` begins: `i` itself unless the byte lies inside a
// valid character. A cut there leaves whole characters on both sides. `i` must be below the
// text's size.
std::size_t characterStart(std::string_view s, std::size_t i);

}  // namespace wegnetz
