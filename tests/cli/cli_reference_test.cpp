// wegnetz-lst, run as a process on seeded random trees with hostile names and random option
// combinations, against the plain model of tests/support/reference_list: the target's bytes,
// the exit code and the folders named on standard error (unreadable, vanished) must be the
// model's, and a refusal must name what it refused. Faults a library share has come from a
// preload library of the test's own (fault_preload.cpp): folders gone or unreadable from
// their first open on, few descriptors, an allocation that fails, a second writer during the
// walk. WEGNETZ_LST names another program to hold against the model (e.g. a build of a branch).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/process.h"
#include "support/hostile_tree.h"
#include "support/reference_list.h"
#include "support/temp_tree.h"
#include "support/test_files.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace wegnetz {
namespace {

namespace ref = reference;
namespace fs = std::filesystem;
using testing::CaseId;
using testing::escaped;
using testing::fileBytes;
using testing::HostileTree;
using testing::leftOut;
using testing::native;
using testing::Random;
using testing::runningAsRoot;
using testing::TempTree;
using Lines = std::vector<std::string>;

constexpr char kSep = ref::kSeparator;

std::string program() {
    const char* other = std::getenv("WEGNETZ_LST");
    return other && *other ? other : testing::wegnetzLstProgram();
}

// The preload library beside the test, where the faults of a share come from; none under
// Windows, and none in a sanitizer build, whose runtime must be loaded first.
std::string faultLibrary() {
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return {};
#else
    const std::string lib =
        fs::path(testing::wegnetzLstProgram()).parent_path().string() + "/libfault_preload.so";
    std::error_code ec;
    return fs::exists(lib, ec) ? lib : std::string();
#endif
}

// --- what standard error told ------------------------------------------------------------

struct Told {
    Lines unreadable;
    Lines vanished;
};

Told toldOf(const std::string& err) {
    static const std::string kHead = "wegnetz-lst: Verzeichnis ";
    static const std::string kUnreadable = " nicht lesbar, ausgelassen: ";
    static const std::string kVanished = " w\xC3\xA4hrend des Laufs verschwunden, ausgelassen";
    Told t;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(kHead, 0) != 0) continue;
        const std::string rest = line.substr(kHead.size());
        if (const auto at = rest.rfind(kUnreadable); at != std::string::npos)
            t.unreadable.push_back(rest.substr(0, at));
        else if (rest.size() > kVanished.size() &&
                 rest.compare(rest.size() - kVanished.size(), kVanished.size(), kVanished) == 0)
            t.vanished.push_back(rest.substr(0, rest.size() - kVanished.size()));
    }
    return t;
}

// Each told path is one of the model's (whole, or cut with an ellipsis), and each of the
// model's is told. Empty when they agree, else what differs.
std::string namedApart(const char* what, const std::set<std::string>& model, const Lines& told) {
    std::string out;
    for (const auto& t : told) {
        bool known = false;
        for (const auto& m : model)
            known = known || t == ref::shownPath(m) ||
                    (t.find("\xE2\x80\xA6") != std::string::npos && ref::names(t, m));
        if (!known) out += std::string("    told as ") + what + ", not by the model: " + t + "\n";
    }
    for (const auto& m : model) {
        bool said = false;
        for (const auto& t : told) said = said || t == ref::shownPath(m) || ref::names(t, m);
        if (!said) out += std::string("    not told as ") + what + ": " + ref::shownPath(m) + "\n";
    }
    return out;
}

// --- the random calls -------------------------------------------------------------------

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

std::string lastName(const std::string& path) { return path.substr(path.rfind(kSep) + 1); }

// A path the settings file can hold as it is (no character an INI value escapes).
bool plainPath(const std::string& path) {
    for (const char c : path)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '-' &&
            c != '.')
            return false;
    return true;
}

enum class Shape {
    Absent,
    Empty,
    WithLines,
    HardLink,
    SymLink,
    Folder,
    Socket,
    WriteProtected,
    NoFolder
};
const char* shapeName(Shape s) {
    static const char* kNames[] = {"absent",      "empty",           "with lines",
                                   "a hard link", "a symlink",       "a folder",
                                   "a socket",    "write-protected", "in no folder"};
    return kNames[static_cast<int>(s)];
}

struct Call {
    ref::CliCall model;
    Lines args;
    std::optional<std::string> targetBefore;
    Shape shape = Shape::Absent;
    std::map<std::string, std::string> env;
    bool relativeStart = false;
    std::string notes;
};

// Names the faults may hit: a folder's, never a start's, the scaffolding's or a --base line's
// (an old entry that is gone is passed over, which would hide the fault).
Lines faultableNames(const HostileTree& tree, const Call& c) {
    std::set<std::string> banned = {"t", "s", "out", "config", "wegnetz.lst", "basis.lst"};
    for (const auto& s : c.model.starts) banned.insert(lastName(s));
    if (c.model.baseBytes)
        for (const auto& l : ref::baseFileLines(*c.model.baseBytes)) banned.insert(lastName(l));
    Lines out;
    for (const auto& f : tree.folders())
        if (!banned.count(lastName(f))) out.push_back(lastName(f));
    return out;
}

Call randomCall(Random& rnd, const HostileTree& tree, const TempTree& t) {
    Call c;
    auto& m = c.model;
    m.starts.push_back(!tree.folders().empty() && rnd.chance(3) ? rnd.pick(tree.folders())
                                                                : tree.root());
    if (!leftOut("multi-start") && !tree.folders().empty() && rnd.chance(6))
        m.starts.push_back(rnd.pick(tree.folders()));
    if (!leftOut("base") && rnd.chance(3)) {
        auto bytes = ref::listFileBytes(testing::randomListLines(rnd, tree));
        if (bytes) {
            // Files from elsewhere: lines ended by a lone CR, or by LF alone (a Unix editor),
            // the last line without an end.
            if (rnd.chance(3))
                for (auto at = bytes->find("\r\n"); at != std::string::npos;
                     at = bytes->find("\r\n", at + 1))
                    if (rnd.chance(2)) bytes->erase(at + 1, 1);
            if (rnd.chance(4)) {
                std::string unix;
                for (std::size_t i = 0; i < bytes->size(); ++i)
                    if ((*bytes)[i] != '\r') unix += (*bytes)[i];
                *bytes = unix;
            }
            if (rnd.chance(3) && bytes->size() >= 2 && bytes->substr(bytes->size() - 2) == "\r\n")
                bytes->resize(bytes->size() - 2);
            std::ofstream(native(t.path("s/basis.lst")), std::ios::binary) << *bytes;
            m.baseBytes = *bytes;
            c.args.insert(c.args.end(), {"--base", t.path("s/basis.lst")});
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

    // The target, in every shape.
    std::vector<Shape> shapes = {Shape::Absent,    Shape::Empty,  Shape::WithLines,
                                 Shape::WithLines, Shape::Folder, Shape::NoFolder};
#ifndef _WIN32
    shapes.insert(shapes.end(), {Shape::HardLink, Shape::SymLink, Shape::Socket});
    if (!runningAsRoot()) shapes.push_back(Shape::WriteProtected);
#endif
    c.shape = leftOut("target-before") ? Shape::Absent : rnd.pick(shapes);
    switch (c.shape) {
        case Shape::Absent:
            break;
        case Shape::Empty:
            c.targetBefore = "";
            break;
        case Shape::WithLines:
        case Shape::HardLink:
        case Shape::SymLink:
        case Shape::WriteProtected:
            c.targetBefore = "C:\\alt\r\n";
            break;
        case Shape::Folder:
            m.targetKind = ref::TargetKind::Folder;
            break;
        case Shape::Socket:
            m.targetKind = ref::TargetKind::NotAFile;
            break;
        case Shape::NoFolder:
            m.targetKind = ref::TargetKind::NoFolder;
            break;
    }
    if (c.shape == Shape::WriteProtected) m.targetKind = ref::TargetKind::WriteProtected;

    // Folders that go or cannot be read, for root too.
    if (!faultLibrary().empty() && !leftOut("faults") && rnd.chance(3)) {
        const Lines names = faultableNames(tree, c);
        if (!names.empty()) {
            if (rnd.chance(2)) m.faults.vanish.push_back(rnd.pick(names));
            if (rnd.chance(2)) m.faults.deny.push_back(rnd.pick(names));
            if (m.faults.vanish.empty() && m.faults.deny.empty())
                m.faults.vanish.push_back(rnd.pick(names));
        }
    }
    return c;
}

void joinInto(std::map<std::string, std::string>& env, const char* name, const Lines& names) {
    std::string v;
    for (const auto& n : names) v += (v.empty() ? "" : "/") + n;
    if (!v.empty()) env[name] = v;
}

// The command line of the call, its environment and the target made in its shape.
void lay(Call& c, Random& rnd, const TempTree& t, const std::string& target) {
    auto& m = c.model;
    // --from-settings: the start and the target from the window's stored settings, either
    // overridden by the command line.
    bool fromSettings =
        !leftOut("from-settings") && rnd.chance(6) && plainPath(m.starts[0]) && plainPath(target);
    bool startGiven = true, targetGiven = true;
    if (fromSettings) {
        startGiven = m.starts.size() > 1 || rnd.chance(3);
        targetGiven = rnd.chance(3);
        t.writeFile("config/wegnetz_lst_generator/wegnetz_lst_generator.ini",
                    "[Optionen]\nDir1.Path=" + (startGiven ? t.path("s") : m.starts[0]) +
                        "\nlbl_file.Caption=" + (targetGiven ? t.path("s/anderswo.lst") : target) +
                        "\n");
        c.env["XDG_CONFIG_HOME"] = t.path("config");
        c.args.push_back("--from-settings");
    }
    if (startGiven) {
        for (const auto& s : m.starts) c.args.push_back(s);
        // A start may be given relative to the current folder, which is the fixture's root.
        if (!leftOut("relative-start") && rnd.chance(4)) {
            std::string& start = c.args[c.args.size() - m.starts.size()];
            start = start.substr(t.root().size() + 1);
            c.relativeStart = true;
        }
    }
    if (targetGiven) c.args.insert(c.args.end(), {"-o", target});

    switch (c.shape) {
        case Shape::Empty:
        case Shape::WithLines:
            t.writeFile("out/wegnetz.lst", *c.targetBefore);
            break;
        case Shape::HardLink:
            t.writeFile("out/wegnetz.lst", *c.targetBefore);
            fs::create_hard_link(native(target), native(t.path("out/zweiter.lst")));
            break;
        case Shape::SymLink:
            t.writeFile("out/echt.lst", *c.targetBefore);
            fs::create_symlink("echt.lst", native(target));
            break;
        case Shape::WriteProtected:
            t.writeFile("out/wegnetz.lst", *c.targetBefore);
            fs::permissions(native(target), fs::perms::owner_read | fs::perms::group_read);
            break;
        case Shape::Folder:
            t.mkdirs("out/wegnetz.lst");
            break;
        case Shape::Socket: {
#ifndef _WIN32
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // The test folder's path may be too long for a socket's address: bound from within.
            const std::string here = fs::current_path().string();
            fs::current_path(native(t.path("out")));
            std::snprintf(a.sun_path, sizeof a.sun_path, "%s", "wegnetz.lst");
            [[maybe_unused]] const int bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fs::current_path(here);
            ::close(s);
#endif
            break;
        }
        case Shape::Absent:
        case Shape::NoFolder:
            break;
    }
    joinInto(c.env, "WEGNETZ_FAULT_VANISH", m.faults.vanish);
    joinInto(c.env, "WEGNETZ_FAULT_DENY", m.faults.deny);
    bool faulty = false;
    for (const auto& e : c.env) faulty = faulty || e.first.rfind("WEGNETZ_FAULT_", 0) == 0;
    if (faulty) c.env["LD_PRELOAD"] = faultLibrary();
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

// What the target's path holds, followed where the shape leads (the file a link names), and
// whether the shape itself survived (the second name, the link, the socket).
std::optional<std::string> targetAfter(const Call& c, const TempTree& t, std::string& broken) {
    const std::string target = t.path("out/wegnetz.lst");
    std::error_code ec;
    switch (c.shape) {
        case Shape::HardLink: {
            const auto a = fileBytes(target), b = fileBytes(t.path("out/zweiter.lst"));
            if (a != b) broken = "the hard link's two names hold other bytes";
            return a;
        }
        case Shape::SymLink:
            if (!fs::is_symlink(fs::symlink_status(native(target), ec)))
                broken = "the link was replaced by a file";
            return fileBytes(t.path("out/echt.lst"));
        case Shape::Socket:
            if (fs::symlink_status(native(target), ec).type() != fs::file_type::socket)
                broken = "the socket is gone";
            return std::nullopt;
        case Shape::Folder:
            if (!fs::is_directory(native(target), ec)) broken = "the folder is gone";
            return std::nullopt;
        case Shape::NoFolder:
            return fileBytes(t.path("out/fehlt/wegnetz.lst"));
        default:
            return fileBytes(target);
    }
}

// Holds the run against the model: exit code, bytes, what was told. Empty when they agree.
std::string judged(const ref::CliResult& expected, const testing::ProcessResult& got,
                   const std::optional<std::string>& after, const std::string& broken,
                   const Call& c, const std::string& target) {
    std::string why;
    if (expected.orExit && got.exitCode == *expected.orExit && after == expected.target &&
        broken.empty())
        return why;
    if (got.exitCode != expected.exitCode) why += "  other exit code\n";
    if (after != expected.target) why += "  other target bytes\n";
    if (!broken.empty()) why += "  " + broken + "\n";
    if (got.exitCode == expected.exitCode && (expected.exitCode == 0 || expected.exitCode == 5)) {
        const Told told = toldOf(got.err);
        why += namedApart("unreadable", expected.unreadable, told.unreadable);
        why += namedApart("vanished", expected.vanished, told.vanished);
    }
    if (got.exitCode == expected.exitCode && expected.exitCode != 0 && expected.exitCode != 5) {
        const bool startGivenRelative = c.relativeStart && expected.named &&
                                        std::find(c.model.starts.begin(), c.model.starts.end(),
                                                  *expected.named) != c.model.starts.end();
        if (expected.named && !startGivenRelative && !ref::names(got.err, *expected.named))
            why += "  the refusal does not name " + escaped(*expected.named) + "\n";
        if (expected.namedTarget && !ref::names(got.err, target))
            why += "  the refusal does not name the target\n";
    }
    return why;
}

std::string report(const char* what, const CaseId& id, const Call& c, const TempTree& t,
                   const HostileTree& tree, const ref::CliResult& expected,
                   const testing::ProcessResult& got, const std::optional<std::string>& after,
                   const std::string& why) {
    std::string args, env;
    for (const auto& a : c.args) args += " '" + escaped(a) + "'";
    for (const auto& [k, v] : c.env) env += k + "='" + escaped(v) + "' ";
    std::ostringstream o;
    o << what << " (case " << id.seed << ":" << id.size
      << ", rerun with WEGNETZ_REFERENCE_CASE=" << id.seed << ":" << id.size << ")\n"
      << why << "  in " << t.root() << ":\n  " << env << program() << args << "\n  target "
      << shapeName(c.shape) << (c.model.changedDuringWalk ? ", changed during the walk" : "")
      << c.notes << "\n  tree " << tree.root() << ":\n"
      << tree.describe() << "  --base file:\n"
      << shown(c.model.baseBytes) << "  target before:\n"
      << shown(c.targetBefore) << "  model: exit " << expected.exitCode << " (" << expected.why
      << ")\n"
      << shown(expected.target);
    for (const auto& u : expected.unreadable) o << "    unreadable: " << ref::shownPath(u) << "\n";
    for (const auto& v : expected.vanished) o << "    vanished: " << ref::shownPath(v) << "\n";
    o << "  got: exit " << got.exitCode << "\n"
      << shown(after) << firstDifference(expected.target, after) << "  stderr: " << escaped(got.err)
      << "\n";
    return o.str();
}

// A case laid out and run: its tree, its call, the model's answer and the program's.
struct Run {
    Call call;
    ref::CliResult expected;
    testing::ProcessResult got;
    std::optional<std::string> after;
    std::string broken;
};

// Builds the call of the case and runs it, with `extra` added to its environment.
Run runCase(const CaseId& id, const HostileTree& tree, const TempTree& t,
            const std::map<std::string, std::string>& extra) {
    Run r;
    Random rnd(id.seed ^ 0x5DEECE66Dull);
    r.call = randomCall(rnd, tree, t);
    auto& m = r.call.model;
    const std::string target = m.targetKind == ref::TargetKind::NoFolder
                                   ? t.path("out/fehlt/wegnetz.lst")
                                   : t.path("out/wegnetz.lst");
    // --max-entries one below, at and one above what the tree gives.
    if (!leftOut("max-entries") && rnd.chance(4)) {
        ref::CliCall probe = m;
        probe.maxEntries = ref::kMaxEntriesLimit;
        probe.targetKind = ref::TargetKind::File;
        const auto measured = ref::runCli(probe, r.call.targetBefore).measured;
        if (measured > 0) {
            const auto n = std::max<std::size_t>(1, measured - 1 + rnd.below(3));
            m.maxEntries = n;
            r.call.args.insert(r.call.args.begin(), {"--max-entries", std::to_string(n)});
            r.call.notes += ", the tree gives " + std::to_string(measured);
        }
    }
    // A second writer: a line added to the target when the walk opens a folder it reaches.
    if (!faultLibrary().empty() && !leftOut("second-writer") && rnd.chance(8)) {
        const auto first = ref::runCli(m, r.call.targetBefore);
        Lines reached;
        const Lines names = faultableNames(tree, r.call);
        const std::set<std::string> allowed(names.begin(), names.end());
        const std::set<std::string> folders(tree.folders().begin(), tree.folders().end());
        for (const auto& f : first.walkedFolders)
            if (folders.count(f) && allowed.count(lastName(f)) &&
                ref::subdirectoriesOf(f, m.faults).state == ref::DirState::Listed)
                reached.push_back(f);
        if ((first.exitCode == 0 || first.exitCode == 5) && !reached.empty()) {
            m.changedDuringWalk = true;
            r.call.env["WEGNETZ_FAULT_CHANGE_ON"] = lastName(rnd.pick(reached));
            r.call.env["WEGNETZ_FAULT_CHANGE_FILE"] =
                r.call.shape == Shape::SymLink ? t.path("out/echt.lst") : target;
        }
    }
    lay(r.call, rnd, t, target);
    for (const auto& [k, v] : extra) r.call.env[k] = v;
    if (!extra.empty()) r.call.env["LD_PRELOAD"] = faultLibrary();
    r.expected = ref::runCli(m, r.call.targetBefore);
#ifdef _WIN32
    // On Windows, output to a file is in the console's code page unless asked for in UTF-8,
    // the form the names told are compared in.
    r.call.args.insert(r.call.args.begin(), "--utf8");
#endif
    r.got = testing::runProcess(program(), r.call.args, t.path("s"), t.root(), r.call.env);
    r.after = targetAfter(r.call, t, r.broken);
    return r;
}

bool oneCase(const CaseId& id) {
    TempTree t;
    for (const char* d : {"t", "s", "out"}) t.mkdirs(d);
    HostileTree tree(t.path("t"), id.seed, id.size);
    const Run r = runCase(id, tree, t, {});
    const std::string target = r.call.model.targetKind == ref::TargetKind::NoFolder
                                   ? t.path("out/fehlt/wegnetz.lst")
                                   : t.path("out/wegnetz.lst");
    const std::string why = judged(r.expected, r.got, r.after, r.broken, r.call, target);
    if (why.empty()) return true;
    ADD_FAILURE() << report("wegnetz-lst differs from the model", id, r.call, t, tree, r.expected,
                            r.got, r.after, why);
    return false;
}

// Under a system limit the model's answer holds, or the run wrote nothing and said so
// (exit 1): a list missing folders is never written.
// An abort (`aborts`) is taken as nothing written as well, as long as the old file stands;
// no caller allows it now: an allocation failing anywhere from main() on ends with exit 1.
bool underLimit(const CaseId& id, const char* what, bool aborts,
                const std::function<std::map<std::string, std::string>(
                    const TempTree&, Random&, const HostileTree&)>& limit) {
    TempTree t;
    for (const char* d : {"t", "s", "out"}) t.mkdirs(d);
    HostileTree tree(t.path("t"), id.seed, id.size);
    Random rnd(id.seed ^ 0xA5A5A5A5ull);
    const auto extra = limit(t, rnd, tree);
    const Run r = runCase(id, tree, t, extra);
    const std::string target = r.call.model.targetKind == ref::TargetKind::NoFolder
                                   ? t.path("out/fehlt/wegnetz.lst")
                                   : t.path("out/wegnetz.lst");
    std::optional<std::string> before = r.call.targetBefore;
    if (r.call.model.changedDuringWalk)
        before = r.after;  // the second writer may or may not have come before the failure
    const bool failed = r.got.exitCode == 1 || (aborts && r.got.exitCode == -1);
    if (failed && r.after == before && r.broken.empty()) return true;
    const std::string why = judged(r.expected, r.got, r.after, r.broken, r.call, target);
    if (why.empty()) return true;
    ADD_FAILURE() << report(what, id, r.call, t, tree, r.expected, r.got, r.after,
                            "  neither the model's answer nor nothing and exit 1\n" + why);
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

TEST(ReferenceComparison, WegnetzLstWritesAndTellsWhatTheModelDoesOnRandomTrees) {
    ASSERT_TRUE(fs::exists(native(program()))) << program() << " is missing";
    const int ran = testing::runGrowingCases(0.4, testing::runningUnderWine(), oneCase);
    RecordProperty("cases", ran);
}

TEST(ReferenceComparison, UnderFewDescriptorsTheWholeListOrNothingAndExit1) {
    if (faultLibrary().empty()) GTEST_SKIP() << "no preload library in this build";
    const int ran = testing::runGrowingCases(0.15, false, [](const CaseId& id) {
        return underLimit(id, "wegnetz-lst under few descriptors", false,
                          [](const TempTree&, Random& rnd, const HostileTree& tree) {
                              std::map<std::string, std::string> env{
                                  {"WEGNETZ_FAULT_NOFILE", std::to_string(4 + rnd.below(28))}};
                              // Now and then a folder finds no descriptor free for a moment.
                              if (!tree.folders().empty() && rnd.chance(2))
                                  env["WEGNETZ_FAULT_BUSY"] = lastName(rnd.pick(tree.folders()));
                              return env;
                          });
    });
    RecordProperty("cases", ran);
}

TEST(ReferenceComparison, OutOfMemoryAnywhereTheWholeListOrNothingAndExit1) {
    if (faultLibrary().empty()) GTEST_SKIP() << "no preload library in this build";
    const int ran = testing::runGrowingCases(0.15, false, [](const CaseId& id) {
        return underLimit(id, "wegnetz-lst with an allocation failing", false,
                          [&id](const TempTree& t, Random& rnd, const HostileTree& tree) {
                              // The same call once, counting its allocations; then one of them
                              // fails.
                              TempTree counting;
                              for (const char* d : {"t", "s", "out"}) counting.mkdirs(d);
                              const std::string file = counting.path("s/news.txt");
                              (void)t;
                              (void)tree;
                              HostileTree twin(counting.path("t"), id.seed, id.size);
                              runCase(id, twin, counting, {{"WEGNETZ_FAULT_NEW_COUNT", file}});
                              const long total = std::atol(counting.readFile("s/news.txt").c_str());
                              return std::map<std::string, std::string>{
                                  {"WEGNETZ_FAULT_NEW_FAIL_AT",
                                   std::to_string(1 + rnd.below(static_cast<std::uint64_t>(
                                                          std::max(1L, total))))}};
                          });
    });
    RecordProperty("cases", ran);
}

// Past the first 1,000 folders it could not read, one line counts the rest: the named ones
// are the first met, in the walk's order.
TEST(ReferenceComparison, TheFirstThousandMissingFoldersAreNamed) {
    if (faultLibrary().empty()) GTEST_SKIP() << "no preload library in this build";
    TempTree t;
    for (const char* d : {"s", "out"}) t.mkdirs(d);
    for (int i = 0; i < 1003; ++i) t.mkdirs("t/d" + std::to_string(10000 + i) + "/x");
    ref::CliCall m;
    m.starts = {t.path("t")};
    m.faults.deny = {"x"};
    const auto expected = ref::runCli(m, std::nullopt);
    ASSERT_EQ(expected.unreadable.size(), ref::kNamedMissing);
    ASSERT_EQ(expected.unreadableCounted, 3u);
    const auto got = testing::runProcess(
        program(), {t.path("t"), "-o", t.path("out/w.lst")}, t.path("s"), t.root(),
        {{"LD_PRELOAD", faultLibrary()}, {"WEGNETZ_FAULT_DENY", "x"}});
    EXPECT_EQ(got.exitCode, 5);
    EXPECT_EQ(fileBytes(t.path("out/w.lst")), expected.target);
    const Told told = toldOf(got.err);
    EXPECT_EQ(namedApart("unreadable", expected.unreadable, told.unreadable), "");
    // One more line, beside the thousand named and the closing one, counts the rest.
    const auto lines = std::count(got.err.begin(), got.err.end(), '\n');
    EXPECT_EQ(lines, static_cast<long>(ref::kNamedMissing) + 2)
        << got.err.substr(got.err.size() - 600);
}

// --only-with walks on past the list's bound: 33,489 folders to walk (182 links to a pool of
// 182 folders), and a folder holding a model lies below all of them.
TEST(ReferenceComparison, OnlyWithWalksPastTheListBound) {
#ifdef _WIN32
    GTEST_SKIP() << "the wide tree is made of links";
#else
    TempTree t;
    for (const char* d : {"s", "out"}) t.mkdirs(d);
    for (int i = 0; i < 182; ++i) {
        t.mkdirs("t/pool/b" + std::to_string(1000 + i));
        fs::create_directory_symlink(native(t.path("t/pool")),
                                     native(t.path("t/l" + std::to_string(1000 + i))));
    }
    t.mkdirs("t/zz/c1/c2/c3/c4");
    t.writeFile("t/zz/c1/c2/c3/c4/teil.prt", "x");
    t.writeFile("t/a1000/teil.prt", "x");
    struct Row {
        const char* name;
        Lines extra;
        std::optional<std::size_t> maxEntries;
    };
    const Row rows[] = {{"the default bound", {}, std::nullopt},
                        {"--max-entries 2", {"--max-entries", "2"}, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ref::CliCall m;
        m.starts = {t.path("t")};
        m.onlyWith = {"*.prt"};
        m.maxEntries = row.maxEntries;
        const auto expected = ref::runCli(m, std::nullopt);
        // The model itself walks past the bound, or the case shows nothing.
        ASSERT_GT(expected.walkedFolders.size(), ref::kMaxEntries);
        ASSERT_EQ(expected.exitCode, 0);
        Lines args = row.extra;
        args.insert(args.end(), {"--only-with", "*.prt", t.path("t"), "-o", t.path("out/w.lst")});
        const auto got = testing::runProcess(program(), args, t.path("s"), t.root());
        EXPECT_EQ(got.exitCode, expected.exitCode) << got.err;
        EXPECT_EQ(fileBytes(t.path("out/w.lst")), expected.target) << got.err;
        fs::remove(native(t.path("out/w.lst")));
    }
#endif
}

}  // namespace
}  // namespace wegnetz
