// The manual page and the bash completion of wegnetz-lst, made from its table of options as
// --help is, so that the three name the same options. Each is a hand-written page or script
// with a line that the options' part takes the place of (the build runs wegnetz-lst-docs).
#pragma once

#include <string>
#include <string_view>

#include "cli/options.h"

namespace wegnetz::cli {

// The line of the manual page's source that the entries of its OPTIONEN section replace.
inline constexpr std::string_view kManOptionsMarker = "@OPTIONEN@";
// The line of the completion script that the cases of the options' values replace, and the
// word that the list of all options replaces.
inline constexpr std::string_view kCompletionCasesMarker = "@WERTE@";
inline constexpr std::string_view kCompletionOptionsMarker = "@OPTIONEN@";

// Text of an option's details as roff fills it: the lines joined (a word broken at a hyphen
// joined whole again, a compound such as "OEM-Codepage" with its hyphen), backslashes and the
// dashes of options escaped, the table's options in bold.
std::string roffText(std::string_view text);

// One ".TP" entry per option of the table, in its order, and one for "--": the heading with
// the short and the long name and the value, the description, the examples as they are typed.
std::string manPageOptions();

// What an option's value is, for the completion: a file, a folder, or something to type.
enum class ValueKind { None, File, Folder, Text };
ValueKind valueKind(const OptionSpec& option);

// `page` with its marker line replaced by manPageOptions(); empty when it holds no such line
// or more than one.
std::string manPage(std::string_view page);
// `script` with its markers filled from the table; empty when one is missing or doubled.
std::string bashCompletion(std::string_view script);

}  // namespace wegnetz::cli
