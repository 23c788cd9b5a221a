// Path rules every layer shares: how paths are written on a system (its style: separator,
// root, drive letters), how a folder and a name are joined, how a closing separator is dropped,
// and the order folder names are listed in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wegnetz {

class System;

// How paths are written on a system. The window, the command line and the check all ask this
// one model, so that a path is absolute, a root or a drive by the same rule everywhere.
struct PathStyle {
    char separator;
    // Windows also takes "/" for "\" and has drive letters and server (UNC) paths.
    bool windows;

    bool isSeparator(char c) const { return c == separator || (windows && c == '/'); }
    // How many bytes of the path name its root: 1 for "/" on POSIX; 3 for "C:\", and
    // "\\server\share\" whole (as much of it as is there) on Windows, either separator; 0 for a
    // path that is not absolute ("C:lib" and "\lib" are not: they depend on a current folder).
    std::size_t rootLength(std::string_view path) const;
    bool isAbsolute(std::string_view path) const { return rootLength(path) > 0; }
    // A drive's root as a directory list shows it ("C:\", "/"): the one path that keeps its
    // closing separator. A server's share is shown without one, so it is no root here.
    bool isRoot(std::string_view path) const;
};

inline constexpr PathStyle kPosixStyle{'/', false};
inline constexpr PathStyle kWindowsStyle{'\\', true};
#ifdef _WIN32
inline constexpr PathStyle kNativeStyle = kWindowsStyle;
#else
inline constexpr PathStyle kNativeStyle = kPosixStyle;
#endif

// True when the text begins with a drive letter and ":" ("P:", "p:\lib", "P:lib").
bool beginsWithDrive(std::string_view path);

// True for a path of a Windows client, on whichever system it is read: a drive ("P:\...",
// "P:") or a server ("\\server\..."), either separator.
bool isDrivePath(std::string_view path);

// A start path as the directory list would show it after a user picked it: absolute (a
// relative one is taken from `currentDirectory`), "/" turned into "\" on Windows, no "." or
// empty components, ".." taken back one component, no closing separator except at a root.
// "\\server\share\..." keeps its two leading backslashes.
std::string absoluteStartPath(std::string_view path, std::string_view currentDirectory,
                              PathStyle style);

// True for a path of the network ("\\server" or "\\server\") that names a server but no share
// on it: nothing a directory list could show, whatever the server holds.
bool isUncWithoutShare(std::string_view path, PathStyle style);

// Order of the names in a directory list, the list's own and the same on every system: with
// the case of every letter folded (so "Äb" sorts after "äa", and both after "Zubehör"), then
// byte by byte, so that the order is the same on every run and every machine. It decides only
// the order shown; which names a file system takes for the same is the system's own rule.
bool directoryNameLess(const std::string& a, const std::string& b);

// A path's key for telling whether two Windows paths name the same: the case of every letter
// folded (by case_fold.h) and "/" read as "\". Close to the system's own rule, not it; the key
// itself is only for comparing.
std::string windowsNameKey(std::string_view path);

// `name` joined to `dir` with one separator `sep` between them, none added when dir already
// ends with one (a root).
std::string joinPath(char sep, const std::string& dir, const std::string& name);
// The same with the system's separator.
std::string joinPath(const System& os, const std::string& dir, const std::string& name);

// The text without closing separators, except where it is a root.
std::string withoutClosingSeparator(const System& os, std::string text);

}  // namespace wegnetz
