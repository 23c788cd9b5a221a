// What wegnetz-lst says on which output: progress and the summary for a person at a terminal,
// nothing at all for a scheduled run that goes well, every folder a list misses and a target
// changed behind the run's back. The program runs in this process over a real temporary tree,
// with a console that records every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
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
        // The second line counts what the target gained and lost: it did not exist.
        ASSERT_EQ(console.lines.size(), 2u);
        EXPECT_EQ(console.lines[1], "6 neu, 0 entfernt");
        EXPECT_TRUE(std::regex_match(
            console.lines[0],
            std::regex("6 Verzeichnisse durchsucht, 6 Zeilen geschrieben in [0-9]+,[0-9] s: " +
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

// The real system, with one folder of the temporary tree standing for a kernel's pseudo file
// system (the real /proc is not walked by a test).
class PseudoSystem : public NativeSystem {
  public:
    explicit PseudoSystem(std::string pseudo) : pseudo_(std::move(pseudo)) {}
    bool isPseudoFileSystem(const std::string& path) const override {
        return path.rfind(pseudo_, 0) == 0;
    }

  private:
    std::string pseudo_;
};

TEST(CliPseudoStart, IsRefusedWithExitOneAndTheOldListKept) {
    TempTree tree;
    tree.mkdirs("proc/self/root");
    tree.mkdirs("lib/a");
    tree.writeFile("out.lst", "alt\r\n");
    PseudoSystem os(tree.path("proc"));
    RecordingConsole console(false);
    EXPECT_EQ(cli::run({tree.path("lib"), tree.path("proc/self"), "-o", tree.path("out.lst")}, os,
                       console),
              1);
    EXPECT_EQ(console.lines,
              std::vector<std::string>{
                  "wegnetz-lst: Startverzeichnis " + tree.path("proc/self") +
                  " liegt auf einem Pseudo-Dateisystem des Kernels (wie /proc "
                  "oder /sys): dort liegen keine Modelle, es wird nicht durchsucht"});
    EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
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

// --- lists that miss folders, and targets changed during the run ------------------------------

// The real system with a few hooks into a run: listings that fail as an unreadable folder's
// does or come out empty as an unmounted share's do, a count of the walk's listings, something done
// once right after a given directory was listed or a given file was read (a folder deleted on the
// share, a hand edit saved), and a save that refuses a target changed since the stamp it is given,
// as the real save does while it holds the target's lock.
class WatchedSystem : public NativeSystem {
  public:
    struct Hooks {
        std::set<std::string> unreadable;
        std::set<std::string> empty;
        std::atomic<int> listings{0};
        std::string listedAt;
        std::string readAt;
        // The save runs out of memory before its first byte, after its last, or after
        // other bytes than it was given.
        enum class SaveThrows { Never, Before, After, AfterOthers } saveThrows = SaveThrows::Never;
        std::function<void()> action;
        std::once_flag once;
        void fire(const std::string& at, const std::string& path) {
            if (!at.empty() && at == path && action) std::call_once(once, action);
        }
    };

    WatchedSystem() : hooks_(std::make_shared<Hooks>()) {}
    Hooks& hooks() { return *hooks_; }

    std::shared_ptr<const DirectoryLister> directoryLister() const override {
        class Lister : public DirectoryLister {
          public:
            Lister(std::shared_ptr<const DirectoryLister> inner, std::shared_ptr<Hooks> hooks)
                : inner_(std::move(inner)), hooks_(std::move(hooks)) {}
            void list(const ListingRequest& request, Listing& out) const override {
                const std::string path(request.path);
                ++hooks_->listings;
                if (hooks_->empty.count(path)) {
                    out = Listing{};
                    out.status = ListingStatus::Listed;
                    return;
                }
                if (hooks_->unreadable.count(path)) {
                    out = Listing{};
                    out.status = ListingStatus::Unreadable;
                    out.reason = "Zugriff verweigert";
                    return;
                }
                inner_->list(request, out);
                hooks_->fire(hooks_->listedAt, path);
            }

          private:
            std::shared_ptr<const DirectoryLister> inner_;
            std::shared_ptr<Hooks> hooks_;
        };
        return std::make_shared<Lister>(NativeSystem::directoryLister(), hooks_);
    }
    bool readFile(const std::string& path, std::string& bytes, std::string& error,
                  FileStamp* stamp) const override {
        const bool read = NativeSystem::readFile(path, bytes, error, stamp);
        hooks_->fire(hooks_->readAt, path);
        return read;
    }
    using NativeSystem::writeFileReplacing;
    bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
                            SaveCheck* check) const override {
        if (hooks_->saveThrows == Hooks::SaveThrows::Before) throw std::bad_alloc();
        if (hooks_->saveThrows == Hooks::SaveThrows::After) {
            NativeSystem::writeFileReplacing(path, bytes, error, check);
            throw std::bad_alloc();
        }
        if (hooks_->saveThrows == Hooks::SaveThrows::AfterOthers) {
            std::string whole;
            bytes.rewind();
            for (std::string_view piece; bytes.next(piece, error) && !piece.empty();)
                whole += piece;
            BytesSource half(std::string_view(whole).substr(0, whole.size() / 2));
            NativeSystem::writeFileReplacing(path, half, error, nullptr);
            throw std::bad_alloc();
        }
        if (check && check->expected && !fileStamp(path).unchangedSince(*check->expected)) {
            check->changed = true;
            error = "geändert";
            return false;
        }
        return NativeSystem::writeFileReplacing(path, bytes, error, check);
    }

  private:
    std::shared_ptr<Hooks> hooks_;
};

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t a = 0, b; a < bytes.size(); a = b + 2) {
        b = bytes.find("\r\n", a);
        if (b == std::string::npos) b = bytes.size();
        lines.push_back(bytes.substr(a, b - a));
    }
    return lines;
}

// The line with each "ROOT/a/b" written as the tree's path of "a/b", in this system's form.
std::string inTree(const TempTree& tree, const std::string& line) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t root; (root = line.find("ROOT/", at)) != std::string::npos;) {
        const std::size_t end = std::min(line.find(' ', root), line.size());
        out += line.substr(at, root - at) + tree.path(line.substr(root + 5, end - root - 5));
        at = end;
    }
    return out + line.substr(at);
}

struct MissingCase {
    const char* name;
    std::vector<std::string> unreadable;  // below the tree
    bool bVanishes;                       // lib/b is deleted right after lib was listed
    std::vector<std::string> said;        // every line, "ROOT/..." for a path in the tree
    int exitCode;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class CliMissing : public ::testing::TestWithParam<MissingCase> {};

// A list that misses folders is written, but never passes for complete: each folder is named
// and the run ends with 5.
TEST_P(CliMissing, NamesEveryFolderAndEndsWithFive) {
    const auto& c = GetParam();
    TempTree tree;
    for (const char* d : {"lib/a/a1", "lib/b/b1", "lib/c/c1"}) tree.mkdirs(d);
    // A line of the list before the walk that names no folder is no missing folder.
    tree.writeFile("base.lst", tree.path("fehlt") + "\r\n");
    WatchedSystem os;
    for (const auto& u : c.unreadable) os.hooks().unreadable.insert(tree.path(u));
    if (c.bVanishes) {
        os.hooks().listedAt = tree.path("lib");
        os.hooks().action = [&] { std::filesystem::remove_all(tree.path("lib/b")); };
    }
    RecordingConsole console(false);
    const int code =
        cli::run({"--base", tree.path("base.lst"), tree.path("lib"), "-o", tree.path("out.lst")},
                 os, console);
    EXPECT_EQ(code, c.exitCode);
    std::vector<std::string> said;
    for (const auto& line : c.said) said.push_back(inTree(tree, line));
    EXPECT_EQ(console.lines, said);
    // The folders that could not be listed are in the list; nothing below them.
    const auto written = linesOf(tree.readFile("out.lst"));
    auto has = [&](const std::string& d) {
        return std::find(written.begin(), written.end(), tree.path(d)) != written.end();
    };
    for (const char* d : {"lib/a", "lib/b", "lib/c"}) EXPECT_TRUE(has(d)) << d;
    for (const char* d : {"lib/a", "lib/c"}) {
        const bool listed =
            std::find(c.unreadable.begin(), c.unreadable.end(), d) == c.unreadable.end();
        EXPECT_EQ(has(std::string(d) + "/" + d[4] + "1"), listed) << d;
    }
    EXPECT_EQ(has("lib/b/b1"), !c.bVanishes);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CliMissing,
    ::testing::Values(
        MissingCase{"Complete", {}, false, {}, 0},
        MissingCase{"Unreadable",
                    {"lib/a"},
                    false,
                    {"wegnetz-lst: Verzeichnis ROOT/lib/a nicht lesbar, ausgelassen: Zugriff "
                     "verweigert",
                     "wegnetz-lst: geschrieben, aber unvollständig (1 Verzeichnis ausgelassen): "
                     "ROOT/out.lst"},
                    5},
        MissingCase{"Vanished",
                    {},
                    true,
                    {"wegnetz-lst: Verzeichnis ROOT/lib/b während des Laufs verschwunden, "
                     "ausgelassen",
                     "wegnetz-lst: geschrieben, aber unvollständig (1 Verzeichnis ausgelassen): "
                     "ROOT/out.lst"},
                    5},
        MissingCase{"UnreadableAndVanished",
                    {"lib/a", "lib/c"},
                    true,
                    {"wegnetz-lst: Verzeichnis ROOT/lib/a nicht lesbar, ausgelassen: Zugriff "
                     "verweigert",
                     "wegnetz-lst: Verzeichnis ROOT/lib/c nicht lesbar, ausgelassen: Zugriff "
                     "verweigert",
                     "wegnetz-lst: Verzeichnis ROOT/lib/b während des Laufs verschwunden, "
                     "ausgelassen",
                     "wegnetz-lst: geschrieben, aber unvollständig (3 Verzeichnisse "
                     "ausgelassen): ROOT/out.lst"},
                    5}),
    testing::RowName());

// A dry run of a list that would miss folders ends as the run would, with 5, and says it would
// be incomplete, never that it was written.
TEST(CliMissingDryRun, EndsWithFiveAndWritesNothing) {
    TempTree tree;
    for (const char* d : {"lib/a/a1", "lib/b/b1"}) tree.mkdirs(d);
    tree.writeFile("out.lst", tree.path("lib/a") + "\r\n");
    WatchedSystem os;
    os.hooks().unreadable.insert(tree.path("lib/a"));
    RecordingConsole console(false);
    EXPECT_EQ(cli::run({"--dry-run", tree.path("lib"), "-o", tree.path("out.lst")}, os, console),
              5);
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{
                  inTree(tree,
                         "wegnetz-lst: Verzeichnis ROOT/lib/a nicht lesbar, ausgelassen: "
                         "Zugriff verweigert"),
                  inTree(tree,
                         "wegnetz-lst: Probelauf: die Liste wäre unvollständig "
                         "(1 Verzeichnis ausgelassen); nichts geschrieben: ROOT/out.lst")}));
    EXPECT_EQ(console.outText, "+ " + tree.path("lib/b") + "\n+ " + tree.path("lib/b/b1") +
                                   "\n2 neu, 0 entfernt; Probelauf, nichts geschrieben: " +
                                   tree.path("out.lst") + "\n");
    EXPECT_EQ(tree.readFile("out.lst"), tree.path("lib/a") + "\r\n");
}

// A nightly run over a share whose permissions went wrong: the first thousand are named, one
// line counts the rest.
TEST(CliMissingMany, NamesTheFirstThousandAndCountsTheRest) {
    TempTree tree;
    WatchedSystem os;
    for (int i = 0; i < 1'003; ++i) {
        const std::string d = "lib/" + std::to_string(10'000 + i);
        tree.mkdirs(d);
        os.hooks().unreadable.insert(tree.path(d));
    }
    RecordingConsole console(false);
    EXPECT_EQ(cli::run({tree.path("lib"), "-o", tree.path("out.lst")}, os, console), 5);
    ASSERT_EQ(console.lines.size(), 1'002u);
    EXPECT_EQ(console.lines[0], "wegnetz-lst: Verzeichnis " + tree.path("lib/10000") +
                                    " nicht lesbar, ausgelassen: Zugriff verweigert");
    EXPECT_EQ(console.lines[999], "wegnetz-lst: Verzeichnis " + tree.path("lib/10999") +
                                      " nicht lesbar, ausgelassen: Zugriff verweigert");
    EXPECT_EQ(console.lines[1'000], "wegnetz-lst: und 3 weitere Verzeichnisse nicht lesbar");
    EXPECT_EQ(console.lines[1'001],
              "wegnetz-lst: geschrieben, aber unvollständig (1.003 "
              "Verzeichnisse ausgelassen): " +
                  tree.path("out.lst"));
    EXPECT_EQ(linesOf(tree.readFile("out.lst")).size(), 1'003u);
}

// --only-with learns a folder's files from the walk's own listing: each folder is listed once,
// and one the walk could not list (unreadable, or gone at its turn) may have held a model: it
// is named once and left out, and the list is not reported as complete.
TEST(CliMissingOnlyWith, ListsEachFolderOnceAndNamesThoseItCouldNotList) {
    TempTree tree;
    for (const char* d : {"lib/a/a1", "lib/b", "lib/c/c1"})
        tree.writeFile(d + std::string("/x.prt"), "");
    tree.writeFile("lib/c/nur.txt", "");
    WatchedSystem os;
    os.hooks().unreadable.insert(tree.path("lib/a"));
    // Gone after its parent named it, before its own turn.
    os.hooks().listedAt = tree.path("lib");
    os.hooks().action = [&] { std::filesystem::remove_all(tree.path("lib/b")); };
    RecordingConsole console(false);
    EXPECT_EQ(cli::run({"--only-with", "*.prt", tree.path("lib"), "-o", tree.path("out.lst")}, os,
                       console),
              5);
    EXPECT_EQ(console.lines,
              (std::vector<std::string>{
                  "wegnetz-lst: Verzeichnis " + tree.path("lib/a") +
                      " nicht lesbar, ausgelassen: Zugriff verweigert",
                  "wegnetz-lst: Verzeichnis " + tree.path("lib/b") +
                      " während des Laufs verschwunden, ausgelassen",
                  "wegnetz-lst: geschrieben, aber unvollständig (2 Verzeichnisse ausgelassen): " +
                      tree.path("out.lst")}));
    EXPECT_EQ(linesOf(tree.readFile("out.lst")), std::vector<std::string>{tree.path("lib/c/c1")});
    // lib, lib/a, lib/b, lib/c, lib/c/c1: one listing each.
    EXPECT_EQ(os.hooks().listings.load(), 5);
}

// A share not mounted is an empty folder: refused by name whatever the base list adds, before
// any walk where the first look sees it, after the walk where the share went between the two.
TEST(CliEmptyStart, IsRefusedBeforeTheWalkOrAfterIt) {
    TempTree tree;
    tree.mkdirs("lib/a");
    tree.mkdirs("leer");
    tree.writeFile("base.lst", "mapkey $F2 @MAPKEY_LABELsave;\r\n! Bibliothek\r\n");
    tree.writeFile("out.lst", "alt\r\n");
    const std::vector<std::pair<std::string, bool>> rows = {{"leer", false}, {"lib", true}};
    for (const auto& [empty, walked] : rows) {
        SCOPED_TRACE(empty);
        WatchedSystem os;
        // Seen empty by the walk only: unmounted after the first look.
        if (walked) os.hooks().empty.insert(tree.path("lib"));
        RecordingConsole console(false);
        std::vector<std::string> args{"--base", tree.path("base.lst"), tree.path("lib")};
        if (!walked) args.push_back(tree.path(empty));
        args.insert(args.end(), {"-o", tree.path("out.lst")});
        EXPECT_EQ(cli::run(args, os, console), 1);
        EXPECT_EQ(console.lines,
                  std::vector<std::string>{
                      "wegnetz-lst: Startverzeichnis " + tree.path(empty) +
                      " hat kein Unterverzeichnis (eine Freigabe, die nicht "
                      "eingehängt ist?); ohne --allow-empty wird nichts geschrieben"});
        EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
        // Seen at the first look: not even the start before it is walked.
        if (!walked) {
            EXPECT_EQ(os.hooks().listings.load(), 0);
        }
    }
}

struct ChangeCase {
    const char* name;
    std::optional<std::string> before;  // the target's bytes at the start; none: no file
    bool baseIsTarget;                  // --base names the target itself
    const char* when;                   // "walk": while lib is walked, "base": as base.lst is read
    std::optional<std::string> edit;    // what is saved there then; none: the file is removed
    bool refused;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class CliTargetChanged : public ::testing::TestWithParam<ChangeCase> {};

// The target is looked at once before the base list is read and the walk begins; a hand edit
// saved after that look is not lost to the run's save: nothing is written, the file named.
TEST_P(CliTargetChanged, WritesNothingOverAnEditSavedDuringTheRun) {
    const auto& c = GetParam();
    TempTree tree;
    tree.mkdirs("lib/a");
    tree.writeFile("base.lst", "P:\\von Hand\r\n");
    if (c.before) tree.writeFile("out.lst", *c.before);
    const std::string target = tree.path("out.lst");
    WatchedSystem os;
    if (c.when != nullptr) {
        (std::string(c.when) == "walk" ? os.hooks().listedAt : os.hooks().readAt) =
            std::string(c.when) == "walk" ? tree.path("lib") : tree.path("base.lst");
        os.hooks().action = [&] {
            if (c.edit)
                tree.writeFile("out.lst", *c.edit);
            else
                std::filesystem::remove(target);
        };
    }
    RecordingConsole console(false);
    const int code = cli::run(
        {"--base", c.baseIsTarget ? target : tree.path("base.lst"), tree.path("lib"), "-o", target},
        os, console);
    if (c.refused) {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(console.lines, std::vector<std::string>{"wegnetz-lst: Zieldatei " + target +
                                                          " wurde während des Laufs geändert; "
                                                          "nichts geschrieben"});
        ASSERT_EQ(tree.exists("out.lst"), c.edit.has_value());
        if (c.edit) {
            EXPECT_EQ(tree.readFile("out.lst"), *c.edit);
        }
    } else {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(console.lines, std::vector<std::string>{});
        EXPECT_EQ(linesOf(tree.readFile("out.lst")).back(), tree.path("lib/a"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, CliTargetChanged,
    ::testing::Values(
        ChangeCase{"Untouched", "alt\r\n", true, nullptr, std::nullopt, false},
        ChangeCase{"StillAbsent", std::nullopt, false, nullptr, std::nullopt, false},
        ChangeCase{"EditedDuringTheWalk", "alt\r\n", true, "walk", "alt\r\nvon Hand\r\n", true},
        // The same length and, on a coarse clock, the same time: only the bytes tell.
        ChangeCase{"EditedToTheSameLength", "alt\r\n", false, "walk", "neu\r\n", true},
        ChangeCase{"EditedWhileTheBaseIsRead", "alt\r\n", false, "base", "von Hand\r\n", true},
        ChangeCase{"CreatedDuringTheWalk", std::nullopt, false, "walk", "neu\r\n", true},
        ChangeCase{"RemovedDuringTheWalk", "alt\r\n", false, "walk", std::nullopt, true}),
    testing::RowName());

// A console that runs out of memory with the first line that tells of the written list, as the
// summary's text would where memory runs short right after the save.
class ShortOfMemoryConsole : public RecordingConsole {
  public:
    ShortOfMemoryConsole() : RecordingConsole(false) {}
    void errLine(const std::string& line) override {
        if (!thrown_ && line.find(" geschrieben") != std::string::npos) {
            thrown_ = true;
            throw std::bad_alloc();
        }
        RecordingConsole::errLine(line);
    }

  private:
    bool thrown_ = false;
};

// Once the list is saved, running short of memory costs the summary, not the truth: the exit
// code says written (or incomplete), and nothing claims the list was not written.
TEST(CliBreakingOff, RunningOutOfMemoryAfterTheSaveStillSaysWritten) {
    TempTree tree;
    tree.mkdirs("lib/a");
    tree.mkdirs("lib/b");
    for (const bool incomplete : {false, true}) {
        SCOPED_TRACE(incomplete ? "incomplete" : "complete");
        tree.writeFile("out.lst", "alt\r\n");
        WatchedSystem os;
        if (incomplete) os.hooks().unreadable.insert(tree.path("lib/a"));
        ShortOfMemoryConsole console;
        EXPECT_EQ(cli::run({"-v", tree.path("lib"), "-o", tree.path("out.lst")}, os, console),
                  incomplete ? 5 : 0);
        EXPECT_EQ(tree.readFile("out.lst"),
                  tree.path("lib/a") + "\r\n" + tree.path("lib/b") + "\r\n");
        for (const auto& line : console.lines)
            EXPECT_EQ(line.find("nichts geschrieben"), std::string::npos) << line;
    }
}

// A save that runs short of memory may have written its bytes or not: the run says what the
// target shows, and never claims nothing was written over a list it replaced.
TEST(CliBreakingOff, ASaveShortOfMemorySaysWhatTheTargetShows) {
    using SaveThrows = WatchedSystem::Hooks::SaveThrows;
    struct Row {
        const char* name;
        SaveThrows when;
        int exitCode;
        const char* said;  // "" for nothing; the target's path follows a text ending in a blank
        bool written;
    };
    const Row rows[] = {
        {"before", SaveThrows::Before, 1, "zu wenig Speicher; nichts geschrieben", false},
        {"after", SaveThrows::After, 0, "", true},
        {"after other bytes", SaveThrows::AfterOthers, 1,
         "zu wenig Speicher beim Schreiben der Zieldatei ", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree tree;
        tree.mkdirs("lib/a");
        tree.writeFile("out.lst", "alt\r\n");
        WatchedSystem os;
        os.hooks().saveThrows = row.when;
        RecordingConsole console(false);
        EXPECT_EQ(cli::run({tree.path("lib"), "-o", tree.path("out.lst")}, os, console),
                  row.exitCode);
        std::string said = row.said;
        if (!said.empty() && said.back() == ' ')
            said += tree.path("out.lst") + "; ob sie ersetzt wurde, ist ungewiss";
        EXPECT_EQ(console.lines, said.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{"wegnetz-lst: " + said});
        if (row.when == SaveThrows::Before) {
            EXPECT_EQ(tree.readFile("out.lst"), "alt\r\n");
        }
        if (row.written) {
            EXPECT_EQ(tree.readFile("out.lst"), tree.path("lib/a") + "\r\n");
        }
    }
}

}  // namespace
}  // namespace wegnetz
