// The plain model the comparison tests trust, held against the worked examples the program's
// documentation gives: where model and program agree on a wrong answer, only this catches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/reference_list.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

namespace ref = reference;
using Lines = std::vector<std::string>;

class ReferenceModel : public ::testing::Test {
  protected:
    ReferenceModel() {
        for (const char* d : {"p/a/a1", "p/a/a2", "p/b/b1", "leer"}) tree.mkdirs(d);
    }
    std::string p(const std::string& rel) const { return tree.path(rel); }
    testing::TempTree tree;
};

TEST_F(ReferenceModel, WalksLevelByLevelAndASecondClickWalksEverythingAgain) {
    const auto once = ref::walk({}, p("p"), ref::kMaxEntries);
    EXPECT_EQ(once.list, (Lines{p("p/a"), p("p/b"), p("p/a/a1"), p("p/a/a2"), p("p/b/b1")}));
    EXPECT_FALSE(once.full);

    // Each folder d levels below the start stands there d + 1 times.
    const auto twice = ref::walk(once.list, p("p"), ref::kMaxEntries).list;
    EXPECT_EQ(std::count(twice.begin(), twice.end(), p("p/a")), 2);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), p("p/a/a1")), 3);
}

TEST_F(ReferenceModel, EntriesBeforeAreWalkedOnlyWhenTheStartHasSubdirectories) {
    const Lines before = {"", "mapkey x", p("p/b")};
    EXPECT_EQ(ref::walk(before, p("leer"), ref::kMaxEntries).list, before);
    EXPECT_EQ(ref::walk(before, p("p/a"), ref::kMaxEntries).list,
              (Lines{"", "mapkey x", p("p/b"), p("p/a/a1"), p("p/a/a2"), p("p/b/b1")}));
}

TEST_F(ReferenceModel, StopsAtTheBoundWithTheListFull) {
    const auto w = ref::walk({}, p("p"), 3);
    EXPECT_EQ(w.list, (Lines{p("p/a"), p("p/b"), p("p/a/a1")}));
    EXPECT_TRUE(w.full);
}

TEST(ReferenceModelRules, MapDuplicatesAndTheFileBytes) {
    const std::string lib = std::string(1, ref::kSeparator) + "srv" + ref::kSeparator + "cad";
    const auto sub = lib + ref::kSeparator + "normteile";
    EXPECT_EQ(ref::mapped(sub, {{lib, "P:\\"}}), "P:\\normteile");
    EXPECT_EQ(ref::mapped(lib + "x", {{lib, "P:\\"}}), lib + "x");          // not at a boundary
    EXPECT_EQ(ref::mapped(sub, {{lib, "P:\\"}, {sub, "N:\\n"}}), "N:\\n");  // the longest wins
    EXPECT_EQ(ref::mapped(lib, {{lib, "N:"}}), "N:\\");  // a drive's root, not its folder

    EXPECT_EQ(ref::withoutDuplicates({"a", "", "mapkey m", "a", "", "mapkey m", "A"}),
              (Lines{"a", "", "mapkey m", "", "mapkey m", "A"}));

    EXPECT_EQ(ref::listFileBytes({"C:\\M\xC3\xBCller", "", "\xE2\x82\xAC"}),
              std::string("C:\\M\xFCller\r\n\r\n\x80\r\n"));
    EXPECT_EQ(ref::listFileBytes({"a\rb"}), std::nullopt);
    EXPECT_EQ(ref::listFileLines("a\r\n\r\nb\rc\nd"), (Lines{"a", "", "b", "c\nd"}));
}

}  // namespace
}  // namespace wegnetz
