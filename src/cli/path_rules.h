// What the command line does to paths and lines besides walking: making a start path whole,
// putting another prefix before the written entries, and the quotes of the CAD system's rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wegnetz::cli {

// How paths are written on the system the program runs on.
struct PathStyle {
    char separator;
    // Windows also takes "/" for "\" and has drive letters and UNC paths.
    bool windows;
};

#ifdef _WIN32
inline constexpr PathStyle kNativeStyle{'\\', true};
#else
inline constexpr PathStyle kNativeStyle{'/', false};
#endif

// A start path as the directory list would show it after a user picked it: absolute (a
// relative one is taken from `currentDirectory`), "/" turned into "\" on Windows, no "." or
// empty components, ".." taken back one component, no closing separator except at a root.
// "\\server\share\..." keeps its two leading backslashes.
std::string absoluteStartPath(std::string_view path, std::string_view currentDirectory,
                              PathStyle style);

// True for a path of the network ("\\server" or "\\server\") that names a server but no share
// on it: nothing a directory list could show, whatever the server holds.
bool isUncWithoutShare(std::string_view path, PathStyle style);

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

// True when the line holds a blank, a comma or a semicolon, which the CAD system reads as the
// end of a path unless the path stands in double quotes.
bool needsQuotes(std::string_view line);

// The line in double quotes when it needs them; a line already in quotes, a comment ("!"),
// a mapkey line and the empty line are left as they are.
std::string quotedEntry(const std::string& line);

// A comment line, which the CAD system does not read as a path: "!" as the very first
// character (a blank before it makes the line a path). Keyboard macros are the other such
// lines: isMapkeyLine of the duplicate removal.
bool isCommentLine(std::string_view line);

// True for an absolute path of the style: "/..." on POSIX; "C:\...", "\\server\..." on
// Windows (either separator).
bool isAbsolutePath(std::string_view path, PathStyle style);

// True for a path of a Windows client, on whichever system it is read: a drive ("P:\...",
// "P:") or a server ("\\server\..."), either separator.
bool isDrivePath(std::string_view path);

// A written line taken back to the folder it was mapped from (--map read the other way): the
// longest replacement that begins the line at a component boundary is put back by its prefix,
// and the rest is written with the separator of `style`, where the prefix lives. A Windows
// replacement (a drive, a server or one holding "\") matches ignoring letter case and either
// separator. Returns the line unchanged when no replacement begins it.
std::string unmappedLine(const std::string& line, const std::vector<PathMapping>& mappings,
                         PathStyle style);

}  // namespace wegnetz::cli
