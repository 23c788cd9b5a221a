// wegnetz-lst, run as a process on seeded random trees with hostile names and random option
// combinations, against the plain model of tests/support/reference_list: the target's bytes
// and the exit code must be the model's, byte for byte. WEGNETZ_LST names another program to
// hold against the model (e.g. a build of a branch).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process.h"
#include "support/hostile_tree.h"
#include "support/reference_list.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

namespace ref = reference;
using testing::CaseId;
using testing::escaped;
using testing::HostileTree;
using testing::leftOut;
using testing::Random;
using testing::TempTree;
using Lines = std::vector<std::string>;

constexpr char kSep = ref::kSeparator;

std::filesystem::path native(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<std::string> fileBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native(path), ec)) return std::nullopt;
    std::ifstream in(native(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string program() {
    const char* other = std::getenv("WEGNETZ_LST");
    return other && *other ? other : testing::wegnetzLstProgram();
}

// Patterns that hit some of the tree's names: the name itself, with a `?`, cut short by a `*`,
// a set, a negated set, and patterns over the whole path.
std::string excludePattern(Random& rnd, const HostileTree& tree) {
    if (tree.names().empty()) return "nichts";
    const std::string name = rnd.pick(tree.names());
    std::string first = name.substr(0, 1);
    if (static_cast<unsigned char>(name[0]) >= 0x80) first = name.substr(0, 2);
    switch (rnd.below(8)) {
        case 0:
            return name;
        case 1:
            return "?" + name.substr(first.size());
        case 2:
            return first + "*";
        case 3: {
            // Cut between characters, not inside one.
            auto half = name.size() / 2;
            while (half > 0 && (static_cast<unsigned char>(name[half]) & 0xC0) == 0x80) --half;
            return "*" + name.substr(half);
        }
        case 4:
            return "[" + first + "x]" + name.substr(first.size());
        case 5:
            return "[!" + first + "]*";
        case 6:
            return tree.root() + kSep + "*" + kSep + first + "*";
        default:
            return std::string("*") + kSep + name;
    }
}

std::string onlyWithPattern(Random& rnd) {
    static const Lines kPatterns = {"*.prt",     "*.prt*",   "*.PRT", "*.asm",
                                    "[bt]*.prt", "?eil.prt", "*.drw", "nichts*"};
    return rnd.pick(kPatterns);
}

std::pair<std::string, std::string> randomMap(Random& rnd, const HostileTree& tree) {
    static const Lines kReplacements = {"P:\\",     "P:\\cad lib", "N:", "\\\\server\\cad",
                                        "/mnt/cad", "Q:\\x;y"};
    std::string prefix = tree.root();
    if (!tree.folders().empty() && rnd.chance(2)) prefix = rnd.pick(tree.folders());
    if (ref::kIgnoreCase && rnd.chance(2))
        for (auto& c : prefix)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    std::string replacement = rnd.pick(kReplacements);
    if (replacement == "N:" && leftOut("map-drive")) replacement = "P:\\";
    return {prefix, replacement};
}

struct Call {
    ref::CliCall model;
    Lines args;
    std::optional<std::string> targetBefore;
};

Call randomCall(Random& rnd, const HostileTree& tree, const std::string& basePath,
                const std::string& workingFolder) {
    Call c;
    auto& m = c.model;
    m.starts.push_back(!tree.folders().empty() && rnd.chance(3) ? rnd.pick(tree.folders())
                                                                : tree.root());
    if (!leftOut("multi-start") && !tree.folders().empty() && rnd.chance(6))
        m.starts.push_back(rnd.pick(tree.folders()));
    if (!leftOut("base") && rnd.chance(3)) {
        auto bytes = ref::listFileBytes(testing::randomListLines(rnd, tree));
        if (bytes) {
            // Files from elsewhere: lines ended by a lone CR, the last line without an end.
            if (rnd.chance(3))
                for (auto at = bytes->find("\r\n"); at != std::string::npos;
                     at = bytes->find("\r\n", at + 1))
                    if (rnd.chance(2)) bytes->erase(at + 1, 1);
            if (rnd.chance(3) && bytes->size() >= 2 && bytes->substr(bytes->size() - 2) == "\r\n")
                bytes->resize(bytes->size() - 2);
            std::ofstream(native(basePath), std::ios::binary) << *bytes;
            m.baseBytes = *bytes;
            c.args.insert(c.args.end(), {"--base", basePath});
        }
    }
    if (!leftOut("dedupe") && rnd.chance(2)) {
        m.dedupe = true;
        c.args.push_back("--dedupe");
    }
    if (!leftOut("exclude") && rnd.chance(3))
        for (auto n = 1 + rnd.below(2); n > 0; --n) {
            m.exclude.push_back(excludePattern(rnd, tree));
            c.args.insert(c.args.end(), {"--exclude", m.exclude.back()});
        }
    // Not on the fan: it holds no files, and --only-with would walk its 65,000 paths in vain.
    if (!leftOut("only-with") && !tree.hasFan() && rnd.chance(3))
        for (auto n = 1 + rnd.below(2); n > 0; --n) {
            m.onlyWith.push_back(onlyWithPattern(rnd));
            c.args.insert(c.args.end(), {"--only-with", m.onlyWith.back()});
        }
    if (!leftOut("map") && rnd.chance(3))
        for (auto n = 1 + rnd.below(2); n > 0; --n) {
            // The first "=" ends the prefix, so a prefix cannot hold one (a folder name may).
            const auto [prefix, replacement] = randomMap(rnd, tree);
            const std::string arg = prefix + "=" + replacement;
            const auto eq = arg.find('=');
            m.maps.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
            c.args.insert(c.args.end(), {"--map", arg});
        }
    if (!leftOut("quote") && rnd.chance(3)) {
        m.quote = true;
        c.args.push_back("--quote");
    }
    if (!leftOut("allow-empty") && rnd.chance(8)) {
        m.allowEmpty = true;
        c.args.push_back("--allow-empty");
    }
    if (!leftOut("target-before")) {
        if (rnd.chance(3))
            c.targetBefore = "C:\\alt\r\n";
        else if (rnd.chance(5))
            c.targetBefore = "";
    }
    for (const auto& s : m.starts) c.args.push_back(s);
    // A start may be given relative to the current folder, which is the fixture's root.
    if (!leftOut("relative-start") && rnd.chance(4)) {
        const std::string& start = c.args[c.args.size() - m.starts.size()];
        c.args[c.args.size() - m.starts.size()] = start.substr(workingFolder.size() + 1);
    }
    return c;
}

std::string shown(const std::optional<std::string>& bytes) {
    if (!bytes) return "    (no file)\n";
    if (bytes->empty()) return "    (an empty file)\n";
    std::string out;
    const auto lines = ref::listFileLines(*bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 40 && lines.size() > 50 && !std::getenv("WEGNETZ_REFERENCE_WHOLE")) {
            out += "    ... " + std::to_string(lines.size() - 40) + " more lines\n";
            break;
        }
        out += "    " + escaped(lines[i]) + "\n";
    }
    if (!bytes->empty() && bytes->size() < 2000 && bytes->substr(bytes->size() - 2) != "\r\n")
        out += "    (no CR LF at the end)\n";
    return out;
}

// The first line where two lists part, for a report on lists too long to show whole.
std::string firstDifference(const std::optional<std::string>& a,
                            const std::optional<std::string>& b) {
    if (!a || !b) return "";
    const auto la = ref::listFileLines(*a), lb = ref::listFileLines(*b);
    for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "(end)", y = i < lb.size() ? lb[i] : "(end)";
        if (x != y)
            return "  first difference at line " + std::to_string(i + 1) +
                   ":\n    model: " + escaped(x) + "\n    got:   " + escaped(y) + "\n";
    }
    return la.size() == lb.size() ? "  same lines, other bytes\n" : "";
}

bool oneCase(const CaseId& id) {
    TempTree t;
    t.mkdirs("t");
    t.mkdirs("s");
    t.mkdirs("out");
    const std::string target = t.path("out/wegnetz.lst");
    std::optional<ref::CliResult> expected;
    Call call;
    std::string description;
    {
        HostileTree tree(t.path("t"), id.seed, id.size);
        Random rnd(id.seed ^ 0x5DEECE66Dull);
        call = randomCall(rnd, tree, t.path("s/basis.lst"), t.root());
        if (call.targetBefore) t.writeFile("out/wegnetz.lst", *call.targetBefore);
        call.args.insert(call.args.end(), {"-o", target});
        expected = ref::runCli(call.model, call.targetBefore);
        const auto got = testing::runProcess(program(), call.args, t.path("s"), t.root());
        const auto after = fileBytes(target);
        if (got.exitCode == expected->exitCode && after == expected->target) return true;

        std::string args;
        for (const auto& a : call.args) args += " '" + escaped(a) + "'";
        ADD_FAILURE() << "wegnetz-lst differs from the model (case " << id.seed << ":" << id.size
                      << ", rerun with WEGNETZ_REFERENCE_CASE=" << id.seed << ":" << id.size
                      << ")\n  in " << t.root() << ":\n  " << program() << args << "\n  tree "
                      << tree.root() << ":\n"
                      << tree.describe() << "  --base file:\n"
                      << shown(call.model.baseBytes) << "  target before:\n"
                      << shown(call.targetBefore) << "  model: exit " << expected->exitCode << " ("
                      << expected->why << ")\n"
                      << shown(expected->target) << "  got: exit " << got.exitCode << "\n"
                      << shown(after) << firstDifference(expected->target, after)
                      << "  stderr: " << escaped(got.err) << "\n";
    }
    return false;
}

#ifdef _WIN32
// The random patterns once cut a name inside a character; the harness passed the program an
// empty argument in its place, and the program's answer looked like a fault of its own.
TEST(ProcessHarness, AnArgumentThatIsNoUtf8IsRefusedNotPassedOnEmpty) {
    TempTree t;
    const auto r = testing::runProcess(
        program(), {"--exclude", "*\xC3", t.root(), "-o", t.path("o.lst")}, t.root());
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_NE(r.err.find("no UTF-8"), std::string::npos) << r.err;
    EXPECT_FALSE(t.exists("o.lst"));
}
#endif

TEST(ReferenceComparison, WegnetzLstWritesWhatTheModelWritesOnRandomTrees) {
    ASSERT_TRUE(std::filesystem::exists(native(program()))) << program() << " is missing";
    const int ran = testing::runGrowingCases(0.6, testing::runningUnderWine(), oneCase);
    RecordProperty("cases", ran);
}

}  // namespace
}  // namespace wegnetz
