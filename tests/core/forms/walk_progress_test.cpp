// The texts of the walk's progress dialog and the German count both windows and the list
// file's questions show.
#include "core/forms/walk_progress.h"

#include <gtest/gtest.h>

#include <climits>

namespace wegnetz {
namespace {

TEST(GermanCount, GroupsThousandsWithADot) {
    const struct {
        long long n;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {32767, "32.767"},
        {1234567, "1.234.567"},
        {-1234, "-1.234"},
        {LLONG_MIN, "-9.223.372.036.854.775.808"},
    };
    for (const auto& c : cases) EXPECT_EQ(germanCount(c.n), c.shown) << c.n;
}

TEST(WalkProgress, TheFoundTextCountsInGerman) {
    EXPECT_EQ(walk_progress::foundText(30630), "Verzeichnisse gefunden: 30.630");
}

}  // namespace
}  // namespace wegnetz
