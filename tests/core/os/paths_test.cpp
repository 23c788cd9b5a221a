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

}  // namespace
}  // namespace wegnetz
