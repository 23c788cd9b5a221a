// What wegnetz-lst says on which output: progress and the summary for a person at a terminal,
// nothing at all for a scheduled run that goes well. The program runs in this process over a
// real temporary tree, with a console that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/run.h"
#include "core/os/native_system.h"
#include "support/row_names.h"
#include "support/slow_lister.h"
#include "support/temp_tree.h"
#include "support/throwing_lister.h"

namespace wegnetz {
namespace {

using testing::TempTree;

class RecordingConsole : public cli::Console {
  public:
    explicit RecordingConsole(bool terminal) : terminal_(terminal) {}
    void out(const std::string& text) override { outText += text; }
    void errLine(const std::string& line) override {
        events.push_back("line:" + line);
        lines.push_back(line);
    }
    bool errIsTerminal() const override { return terminal_; }
    void progress(const std::string& text) override { events.push_back("progress:" + text); }

    std::string outText;
    std::vector<std::string> lines;
    // Lines and progress texts in the order they came.
    std::vector<std::string> events;

  private:
    bool terminal_;
};

// The real system, with every listing slowed down as on a network drive, so that the walk
// lasts long enough to be watched.
class SlowSystem : public NativeSystem {
  public:
    std::shared_ptr<const DirectoryLister> directoryLister() const override {
        return std::make_shared<testing::SlowLister>(NativeSystem::directoryLister(),
                                                     std::chrono::milliseconds(40));
    }
};

struct TalkCase {
    const char* name;
    bool terminal;
    std::vector<std::string> flags;
    bool progress;
    bool summary;
};

void PrintTo(const TalkCase& c, std::ostream* os) { *os << c.name; }

class CliTalk : public ::testing::TestWithParam<TalkCase> {
  protected:
    CliTalk() {
        for (const char* d : {"lib/a/a1", "lib/a/a2", "lib/b/b1", "lib/c"}) tree.mkdirs(d);
    }
    TempTree tree;
};

TEST_P(CliTalk, ShowsProgressAndSummaryOnlyWhereAsked) {
    const auto& c = GetParam();
    SlowSystem os;
    RecordingConsole console(c.terminal);
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {tree.path("lib"), "-o", tree.path("out.lst")});
    EXPECT_EQ(cli::run(args, os, console), 0);
    EXPECT_EQ(console.outText, "");

    std::vector<std::string> shown;
    for (const auto& e : console.events)
        if (e.rfind("progress:", 0) == 0 && e.size() > 9) shown.push_back(e.substr(9));
    if (c.progress) {
        // A count updated in place, and the line cleared before anything else is written.
        ASSERT_FALSE(shown.empty());
        for (const auto& s : shown)
            EXPECT_TRUE(std::regex_match(s, std::regex(R"([0-9.]+ Verzeichnisse \.\.\.)"))) << s;
        for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]);
    } else {
        EXPECT_TRUE(shown.empty()) << shown.front();
    }

    if (c.summary) {
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_TRUE(std::regex_match(
            console.lines[0],
            std::regex("6 Verzeichnisse in [0-9]+,[0-9] s, geschrieben: " +
                       std::regex_replace(tree.path("out.lst"),
                                          std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"))))
            << console.lines[0];
        if (c.progress) {
            const auto last =
                std::find_if(console.events.rbegin(), console.events.rend(),
                             [](const std::string& e) { return e.rfind("progress:", 0) == 0; });
            EXPECT_EQ(*last, "progress:");
            EXPECT_EQ(console.events.back().rfind("line:", 0), 0u);
        }
    } else {
        EXPECT_TRUE(console.lines.empty()) << console.lines.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliTalk,
                         ::testing::Values(TalkCase{"Terminal", true, {}, true, true},
                                           TalkCase{"TerminalQuiet", true, {"-q"}, false, false},
                                           TalkCase{"NoTerminal", false, {}, false, false},
                                           TalkCase{
                                               "NoTerminalVerbose", false, {"-v"}, false, true}),
                         testing::RowName());

// The real system, whose listing of one directory breaks off as when memory runs out.
class ThrowingSystem : public NativeSystem {
  public:
    explicit ThrowingSystem(std::string at) : at_(std::move(at)) {}
    std::shared_ptr<const DirectoryLister> directoryLister() const override {
        return std::make_shared<testing::ThrowingLister>(NativeSystem::directoryLister(), at_,
                                                         testing::ThrowingLister::Throws::BadAlloc);
    }

  private:
    std::string at_;
};

// A walk that breaks off has not found the tree: nothing is written, on the walk's own thread
// (a terminal watching) as on the caller's.
TEST(CliBreakingOff, WritesNothingAndSaysWhy) {
    TempTree tree;
    tree.mkdirs("lib/a");
    tree.writeFile("out.lst", "alt\r\n");
    for (const bool terminal : {false, true}) {
        ThrowingSystem os(tree.path("lib"));
        RecordingConsole console(terminal);
        EXPECT_EQ(cli::run({tree.path("lib"), "-o", tree.path("out.lst")}, os, console), 1);
        EXPECT_EQ(console.lines,
                  std::vector<std::string>{"wegnetz-lst: die Suche unter " + tree.path("lib") +
                                           " brach ab: Speicher voll; nichts "
                                           "geschrieben"});
        EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
    }
}

// The real system, which runs out of memory reading a list file.
class ShortOfMemorySystem : public NativeSystem {
  public:
    bool readFile(const std::string&, std::string&, std::string&, FileStamp*) const override {
        throw std::bad_alloc();
    }
};

TEST(CliBreakingOff, RunningOutOfMemoryWritesNothingAndSaysSo) {
    TempTree tree;
    tree.mkdirs("lib/a");
    tree.writeFile("base.lst", "a\r\n");
    tree.writeFile("out.lst", "alt\r\n");
    ShortOfMemorySystem os;
    RecordingConsole console(false);
    EXPECT_EQ(
        cli::run({"--base", tree.path("base.lst"), tree.path("lib"), "-o", tree.path("out.lst")},
                 os, console),
        1);
    EXPECT_EQ(console.lines,
              std::vector<std::string>{"wegnetz-lst: zu wenig Speicher; nichts geschrieben"});
    EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
}

TEST(CliTalkCheck, ReportGoesToStandardOutputAndCountOnlyToATerminal) {
    TempTree tree;
    tree.mkdirs("lib");
    tree.writeFile("a.lst", tree.path("lib") + "\r\n" + tree.path("lib") + "\r\n");
    for (const bool terminal : {false, true}) {
        NativeSystem os;
        RecordingConsole console(terminal);
        EXPECT_EQ(cli::run({"--check", tree.path("a.lst")}, os, console), 4);
        EXPECT_EQ(console.outText,
                  tree.path("a.lst") + ":2: doppelt: derselbe Pfad steht schon in Zeile 1\n");
        if (terminal) {
            ASSERT_EQ(console.lines.size(), 1u);
            EXPECT_EQ(console.lines[0], "1 Befund in 2 Zeilen: " + tree.path("a.lst"));
        } else {
            EXPECT_TRUE(console.lines.empty());
        }
    }
}

}  // namespace
}  // namespace wegnetz
