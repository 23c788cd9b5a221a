#include "core/os/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace wegnetz {
namespace {

TEST(WindowsNameKey, PathsThatWindowsTakesForTheSameShareTheKey) {
    struct Pair {
        std::string a, b;
        bool same;
    };
    const Pair pairs[] = {
        {"C:\\CAD\\Teil.prt", "c:/cad/teil.PRT", true},
        {"P:\\Größe", "p:\\GRÖßE", true},
        {"P:\\Жук", "p:\\жук", true},
        // A Latin-1 byte from an old share is the letter it stands for.
        {"P:\\\xC4rger", "p:\\ärger", true},
        // The fold is one character to one: no "ss" for "ß", no closing separator dropped.
        {"P:\\Größe", "P:\\Grösse", false},
        {"P:\\cad", "P:\\cad\\", false},
        {"P:\\a b", "P:\\ab", false},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(windowsNameKey(p.a) == windowsNameKey(p.b), p.same) << p.a << " / " << p.b;
}

// Where a path's root ends decides whether the window saves there, whether the check looks a
// line up from the start folder, and where a start path's ".." stops; a drive's root is the
// one folder a directory list shows with its closing separator.
TEST(PathStyleRules, RootsAbsolutePathsAndDrivesAsEachSystemWritesThem) {
    struct Row {
        const char* path;
        PathStyle style;
        std::size_t root;
        bool isRoot;
        bool serverOnly;
    };
    const PathStyle posix = kPosixStyle;
    const PathStyle windows = kWindowsStyle;
    const Row rows[] = {
        {"/", posix, 1, true, false},
        {"/srv/cad", posix, 1, false, false},
        {"srv/cad", posix, 0, false, false},
        {"", posix, 0, false, false},
        // Windows paths mean nothing special to POSIX.
        {"C:\\cad", posix, 0, false, false},
        {"\\\\srv\\cad", posix, 0, false, false},
        {"C:\\", windows, 3, true, false},
        {"c:\\cad\\teile", windows, 3, false, false},
        {"C:/cad", windows, 3, false, false},
        // The directory list writes a root with "\": "C:/" is no root as it shows one.
        {"C:/", windows, 3, false, false},
        // Relative to the drive's or the process's current folder: not absolute.
        {"C:cad", windows, 0, false, false},
        {"C:", windows, 0, false, false},
        {"\\cad", windows, 0, false, false},
        {"cad", windows, 0, false, false},
        {"1:\\cad", windows, 0, false, false},
        {"", windows, 0, false, false},
        {"\\\\srv\\cad\\teile", windows, 10, false, false},
        {"//srv/cad", windows, 9, false, false},
        {"\\\\srv\\cad\\", windows, 10, false, false},
        {"\\\\srv", windows, 5, false, true},
        {"\\\\srv\\", windows, 6, false, true},
        {"/", windows, 0, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + (r.style.windows ? " (Windows)" : " (POSIX)"));
        EXPECT_EQ(r.style.rootLength(r.path), r.root);
        EXPECT_EQ(r.style.isAbsolute(r.path), r.root > 0);
        EXPECT_EQ(r.style.isRoot(r.path), r.isRoot);
        EXPECT_EQ(isUncWithoutShare(r.path, r.style), r.serverOnly);
    }
}

// A line written for Windows clients is read by Windows's rules on any system.
TEST(PathStyleRules, ADrivePathIsADriveOrAServerOfAWindowsClient) {
    const std::pair<const char*, bool> rows[] = {
        {"P:", true},        {"p:\\teile", true}, {"P:/teile", true},   {"\\\\srv\\cad", true},
        {"//srv", true},     {"P:teile", false},  {"\\\\\\srv", false}, {"\\teile", false},
        {"/srv/cad", false}, {"1:\\x", false},    {"", false},          {"P", false},
    };
    for (const auto& [path, drive] : rows) EXPECT_EQ(isDrivePath(path), drive) << path;
}

}  // namespace
}  // namespace wegnetz
