// The plain model the comparison tests trust, held against the worked examples the program's
// documentation gives: where model and program agree on a wrong answer, only this catches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/reference_list.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

namespace ref = reference;
using Lines = std::vector<std::string>;

// gtest builds a new fixture for each TEST_F, so no test sees another's tree. The walk from p
// finds five folders, a, b, a1, a2 and b1, and the bounds used below are counted from that five.
// leer has no subfolders.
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
    // The second walk keeps the five old entries, appends p/a and p/b again, then goes through the
    // list from its top. So p/a stands there twice. p/a/a1 stands there three times: once from
    // before, and once for each of the two p/a lines.
    EXPECT_EQ(std::count(twice.begin(), twice.end(), p("p/a")), 2);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), p("p/a/a1")), 3);
}

TEST_F(ReferenceModel, EntriesBeforeAreWalkedOnlyWhenTheStartHasSubdirectories) {
    const Lines before = {"", "mapkey x", p("p/b")};
    // p/b would yield p/b/b1 if it were walked, so the unchanged list shows that a start without
    // subfolders ends the walk at once.
    EXPECT_EQ(ref::walk(before, p("leer"), ref::kMaxEntries).list, before);
    // The start's own children come first. Only then is the list gone through from the top, where
    // the empty entry and the mapkey line add nothing and p/b adds b1 at the end.
    EXPECT_EQ(ref::walk(before, p("p/a"), ref::kMaxEntries).list,
              (Lines{"", "mapkey x", p("p/b"), p("p/a/a1"), p("p/a/a2"), p("p/b/b1")}));
}

TEST_F(ReferenceModel, StopsAtTheBoundWithTheListFull) {
    // p/a, p/b and p/a/a1 take the three places, so p/a/a2 finds no room and the list counts as
    // full.
    const auto w = ref::walk({}, p("p"), 3);
    EXPECT_EQ(w.list, (Lines{p("p/a"), p("p/b"), p("p/a/a1")}));
    EXPECT_TRUE(w.full);
}

TEST(ReferenceModelRules, MapDuplicatesAndTheFileBytes) {
    const std::string lib = std::string(1, ref::kSeparator) + "srv" + ref::kSeparator + "cad";
    const auto sub = lib + ref::kSeparator + "normteile";
    // The target already ends in a backslash, so none is added before the rest of the path.
    EXPECT_EQ(ref::mapped(sub, {{lib, "P:\\"}}), "P:\\normteile");
    EXPECT_EQ(ref::mapped(lib + "x", {{lib, "P:\\"}}), lib + "x");          // not at a boundary
    EXPECT_EQ(ref::mapped(sub, {{lib, "P:\\"}, {sub, "N:\\n"}}), "N:\\n");  // the longest wins
    EXPECT_EQ(ref::mapped(lib, {{lib, "N:"}}), "N:\\");  // a drive's root, not its folder

    // Only the second "a" goes. Empty entries and mapkey lines may repeat, and "A" differs from
    // "a" by case.
    EXPECT_EQ(ref::withoutDuplicates({"a", "", "mapkey m", "a", "", "mapkey m", "A"}),
              (Lines{"a", "", "mapkey m", "", "mapkey m", "A"}));

    EXPECT_EQ(ref::listFileBytes({"C:\\M\xC3\xBCller", "", "\xE2\x82\xAC"}),
              std::string("C:\\M\xFCller\r\n\r\n\x80\r\n"));
    // An entry holding a line end makes the whole result nullopt, even for the lone LF that
    // listFileLines would keep inside its line.
    EXPECT_EQ(ref::listFileBytes({"a\rb"}), std::nullopt);
    EXPECT_EQ(ref::listFileBytes({"a\nb"}), std::nullopt);
    EXPECT_EQ(ref::listFileLines("a\r\n\r\nb\rc\nd"), (Lines{"a", "", "b", "c\nd"}));
    // A --base file without any CR comes from a Unix editor: its lines end at LF.
    EXPECT_EQ(ref::baseFileLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    // One CR anywhere brings back the list file's rule, so the LF stays in its line.
    EXPECT_EQ(ref::baseFileLines("a\rb\nc"), (Lines{"a", "b\nc"}));
}

TEST(ReferenceModelRules, PathsInMessagesAreShownOnOneLineAndLongOnesCut) {
    // A lone \xE4 is no valid UTF-8 and is shown as an escape, while the two bytes of ä pass
    // unchanged.
    EXPECT_EQ(ref::shownPath("/a\nb\rc\x1b\xE4 \xC3\xA4"), "/a\\nb\\rc\\x1b\\xe4 \xC3\xA4");
    const std::string longPath = "/srv/" + std::string(400, 'x') + "/ende";
    EXPECT_TRUE(ref::names("Verzeichnis /srv/xxxx\xE2\x80\xA6xxx/ende nicht lesbar", longPath));
    EXPECT_FALSE(ref::names("Verzeichnis /srv/xxxx\xE2\x80\xA6xxx/anders nicht lesbar", longPath));
    EXPECT_FALSE(ref::names("/srv/xxxx\xE2\x80\xA6xxx/ende", "/srv/x/ende"));  // short: whole
}

TEST_F(ReferenceModel, UnreadableAndVanishedFoldersAreNamedAndKeepTheirOwnLines) {
    // "a" cannot be read; "b1" is gone when its turn comes; the old entry "b" gone before is
    // no loss.
    const ref::Faults faults{{"b1", "weg"}, {"a"}};
    const auto w = ref::walk({p("weg")}, p("p"), ref::kMaxEntries, {}, faults);
    // a1 and a2 are missing because p/a could not be read. b1 was listed by p/b before its own
    // turn came, so its line stays.
    EXPECT_EQ(w.list, (Lines{p("weg"), p("p/a"), p("p/b"), p("p/b/b1")}));
    EXPECT_EQ(w.unreadable, Lines{p("p/a")});
    EXPECT_EQ(w.vanished, Lines{p("p/b/b1")});
}

TEST_F(ReferenceModel, WegnetzLstTellsByItsExitCode) {
    struct Row {
        const char* name;
        ref::CliCall call;
        std::optional<std::string> before;
        int exitCode;
        // Judged by comparing the target with what it held before, so a row that writes must
        // produce something other than its starting content.
        bool written;
    };
    auto call = [&](Lines starts) {
        ref::CliCall c;
        for (auto& s : starts) c.starts.push_back(p(s));
        return c;
    };
    std::vector<Row> rows;
    rows.push_back({"complete", call({"p"}), std::nullopt, 0, true});
    auto denied = call({"p"});
    denied.faults.deny = {"a"};
    rows.push_back({"a folder unreadable", denied, std::nullopt, 5, true});
    rows.push_back({"an empty start", call({"leer"}), std::nullopt, 1, false});
    auto allowed = call({"leer"});
    allowed.allowEmpty = true;
    // The old content makes the write of an empty list visible.
    rows.push_back({"an empty start allowed", allowed, std::string("x\r\n"), 0, true});
    auto onlyWith = call({"p"});
    onlyWith.onlyWith = {"*.prt"};
    rows.push_back({"--only-with keeping nothing", onlyWith, std::nullopt, 1, false});
    auto atBound = call({"p"});
    atBound.maxEntries = 5;
    rows.push_back({"--max-entries at the list's length", atBound, std::nullopt, 0, true});
    auto belowBound = call({"p"});
    belowBound.maxEntries = 4;
    rows.push_back({"--max-entries one below it", belowBound, std::nullopt, 3, false});
    auto folder = call({"p"});
    folder.targetKind = ref::TargetKind::Folder;
    rows.push_back({"a folder as the target", folder, std::nullopt, 1, false});
    // Kept out of the rows: the other writer's line changes the target although this run writes
    // nothing, which the comparison in the loop would take for a write.
    auto changed = call({"p"});
    changed.changedDuringWalk = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto r = ref::runCli(row.call, row.before);
        EXPECT_EQ(r.exitCode, row.exitCode) << r.why;
        EXPECT_EQ(r.target != row.before, row.written) << r.why;
    }
    EXPECT_EQ(ref::runCli(denied, std::nullopt).unreadable, std::set<std::string>{p("p/a")});
    // A second writer's line stays, and nothing of this run is written.
    const auto second = ref::runCli(changed, std::string("x\r\n"));
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.target, "x\r\n" + std::string(ref::kForeignLine));
}

}  // namespace
}  // namespace wegnetz
