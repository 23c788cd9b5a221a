/*
 * Builds a folder tree from a seed on the real file system, describes it, and drives randomized
 * cases over such trees. The constructor makes folders first, then links and sometimes a fan of
 * links, and takes permissions away last; the destructor gives them back in reverse. Every choice
 * comes from one Random stream, so the order of draws is part of what a seed means. Folder paths
 * and names collect in members that later draws pick from. The case runner turns one base seed
 * into many case seeds of growing size, and the last function mixes paths of a finished tree with
 * fixed lines.
 */
#include "support/hostile_tree.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "support/test_files.h"

namespace fs = std::filesystem;

namespace wegnetz::testing {

namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr char kSep = '\\';
#else
constexpr bool kWindows = false;
constexpr char kSep = '/';
#endif

// Letters as a case-blind file system compares them: ASCII and the Latin-1 capitals (UTF-8
// C3 80..C3 9E, not the multiplication sign).
std::string caseKey(const std::string& name) {
    std::string k = name;
    for (std::size_t i = 0; i < k.size(); ++i) {
        // For ASCII the lower-case letter lies 32 above the capital: 'A' (65) becomes 'a' (97).
        if (k[i] >= 'A' && k[i] <= 'Z') k[i] = static_cast<char>(k[i] + 32);
        // The test on i + 1 keeps a lone C3 at the end from reading past the string. "Ü" is C3 9C
        // and becomes C3 BC, "ü"; the rewritten second byte is at least 0x80, so the next round
        // leaves it alone.
        if (static_cast<unsigned char>(k[i]) == 0xC3 && i + 1 < k.size()) {
            const auto b = static_cast<unsigned char>(k[i + 1]);
            if (b >= 0x80 && b <= 0x9E && b != 0x97) k[i + 1] = static_cast<char>(b + 0x20);
        }
    }
    return k;
}

// The same name with the case of every ASCII and Latin-1 letter turned over.
std::string twinOf(const std::string& name) {
    std::string t = name;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c >= 'a' && c <= 'z')
            t[i] = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z')
            t[i] = static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < t.size()) {
            // Both ranges leave out the signs × (C3 97) and ÷ (C3 B7), and also ß (C3 9F) and ÿ
            // (C3 BF), whose other case is not a C3 pair. So "straße" turns into "STRAßE", and
            // turning it again gives the first name back.
            const auto b = static_cast<unsigned char>(t[i + 1]);
            if (b >= 0x80 && b <= 0x9E && b != 0x97)
                t[i + 1] = static_cast<char>(b + 0x20);
            else if (b >= 0xA0 && b <= 0xBE && b != 0xB7)
                t[i + 1] = static_cast<char>(b - 0x20);
            // The second byte has been dealt with, so it is skipped along with the C3.
            ++i;
        }
    }
    return t;
}

// Windows reserves device names whatever their case and extension, so only the part before the
// first dot counts: "Con.txt" gives "con". Names without a dot are compared whole, as find then
// returns npos. "." and ".." have an empty stem and need their own test.
bool reserved(const std::string& name) {
    static const std::set<std::string> kDevices = {
        "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
        "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    const std::string stem = caseKey(name.substr(0, name.find('.')));
    return name == "." || name == ".." || kDevices.count(stem) > 0;
}

// One to six characters. The first comes from the leading 62 of kChars, the letters and digits, so
// a plain name never starts with a dot, a dash or another sign.
std::string plainName(Random& rnd) {
    static const std::string kChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.+~#@()&=%'";
    std::string s;
    const auto len = 1 + rnd.below(6);
    for (std::uint64_t i = 0; i < len; ++i) s += kChars[rnd.below(i == 0 ? 62 : kChars.size())];
    return s;
}

}  // namespace

bool leftOut(std::string_view what) {
    // The variable is read once, at the first call; changing it later in the same process has no
    // effect. Unset counts as an empty list.
    static const std::string list = [] {
        const char* v = std::getenv("WEGNETZ_REFERENCE_LEAVE_OUT");
        return "," + std::string(v ? v : "") + ",";
    }();
    // Commas on both sides make the search match whole entries: "lf" is not found inside
    // "link-self". Blanks around an entry are not trimmed.
    std::string key = ",";
    key.append(what).append(",");
    return list.find(key) != std::string::npos;
}

std::string escaped(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c == 0x7F) {
            // Two hex digits, high half first: byte 0x1B becomes \x1b. Bytes from 0x80 up pass
            // unchanged below, so umlauts stay readable.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else
            out += ch;
    }
    return out;
}

HostileTree::HostileTree(const std::string& rootPath, std::uint64_t seed, int size)
    : root_(rootPath) {
    // Every draw moves this stream on, so adding, dropping or reordering one changes what existing
    // seeds build. Leaving a name class out does so too, since it alters the weights or skips
    // draws.
    Random rnd(seed);
    // One tree in four may hold a single name with a line end; freshName uses this allowance up.
    lineEndsLeft_ = rnd.chance(4) ? 1 : 0;
    for (int i = 0; i < size; ++i) {
        // Mostly below a folder made lately, so trees get deep as well as wide.
        std::string parent = root_;
        if (!folders_.empty() && !rnd.chance(4)) {
            // With 20 folders made, the window is the last 8, indexes 12 to 19. Half of these
            // choices are then replaced by a pick among all folders.
            const auto recent = std::min<std::uint64_t>(folders_.size(), 8);
            parent = folders_[folders_.size() - 1 - rnd.below(recent)];
            if (rnd.chance(2)) parent = rnd.pick(folders_);
        }
        makeFolder(rnd, parent);
    }
    if (!kWindows) {
        // A size of 40 gives 6 or 7 attempts; makeLink may still add nothing.
        const int links = size / 6 + static_cast<int>(rnd.below(2));
        for (int i = 0; i < links; ++i)
            makeLink(rnd, folders_.empty() || rnd.chance(4) ? root_ : rnd.pick(folders_));
        if (size >= 40 && !leftOut("fan") && rnd.chance(40)) makeFan(rnd);
    }
    // Last, so that what lies inside is made first: folders this user cannot read.
    if (!runningAsRoot() && !kWindows && !leftOut("unreadable") && !folders_.empty() &&
        rnd.chance(3)) {
        std::vector<std::string> chosen;
        for (auto n = 1 + rnd.below(2); n > 0; --n) {
            // The same folder can be drawn twice; the search below keeps it from being locked and
            // recorded twice.
            const std::string& f = rnd.pick(folders_);
            if (std::find(chosen.begin(), chosen.end(), f) == chosen.end()) chosen.push_back(f);
        }
        // The deeper one first: once a folder is closed, nothing inside it can be changed.
        std::sort(chosen.begin(), chosen.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
        for (const auto& f : chosen) {
            const bool searchable = rnd.chance(2);
            // With execute permission alone a folder can be passed through by name but not listed;
            // with none it cannot even be passed through.
            fs::permissions(native(f), searchable ? fs::perms::owner_exec : fs::perms::none);
            // Recorded in the order of closing, inner before outer, which the destructor relies on
            // when it walks the list backwards.
            locked_.push_back(f);
            lines_.push_back("u " + relative(f) + (searchable ? " (mode 100)" : " (mode 000)"));
        }
    }
}

HostileTree::~HostileTree() {
    // The overload with an error code does not throw on a failed change, as a destructor must not,
    // and the remaining folders still get their turn.
    std::error_code ec;
    // The outer one first, so that the inner one can be reached again.
    for (auto f = locked_.rbegin(); f != locked_.rend(); ++f)
        fs::permissions(native(*f), fs::perms::owner_all, ec);
}

std::string HostileTree::relative(const std::string& path) const {
    // Expects a path that is the root or starts with the root and one separator: below "/t",
    // "/t/a/b" gives "a/b". The root itself gives ".".
    return path.size() > root_.size() ? path.substr(root_.size() + 1) : std::string(".");
}

bool HostileTree::taken(const std::string& parent, const std::string& name) const {
    std::error_code ec;
    const fs::path p = native(parent) / native(name);
    // symlink_status looks at the link itself, so a dangling or looping link also counts as a
    // taken name. Following it would report the name as free.
    if (fs::exists(fs::symlink_status(p, ec))) return true;
    if (!kWindows) return false;
    // A case-blind system: a twin is the same name.
    for (const auto& e : fs::directory_iterator(native(parent), ec)) {
        const auto u = e.path().filename().u8string();
        if (caseKey(std::string(u.begin(), u.end())) == caseKey(name)) return true;
    }
    return false;
}

std::string HostileTree::freshName(Random& rnd, const std::string& parent) {
    // One class of names: the word leftOut knows it by, its share of the draw, and whether it is
    // used on Windows, where letter case does not tell names apart and quotes, control characters
    // and trailing dots do not survive in a name.
    struct Kind {
        const char* name;
        int weight;
        bool windows;
    };
    static const std::vector<Kind> kKinds = {
        {"plain", 8, true}, {"blank", 3, true},      {"umlaut", 3, true},      {"twin", 3, false},
        {"comma", 2, true}, {"semicolon", 2, true},  {"quote-name", 1, false}, {"dot", 2, false},
        {"long", 1, true},  {"model-name", 1, true}, {"lf", 1, false},         {"cr", 1, false}};
    // Some literals are split because a hex escape swallows all hex digits after it: "\x9F"
    // followed directly by "e" would be read as one longer number.
    static const std::vector<std::string> kUmlauts = {"m\xC3\xBCller",
                                                      "\xC3\x9C"
                                                      "bersicht",
                                                      "gr\xC3\xB6\xC3\x9F"
                                                      "e",
                                                      "\xC3\x84\xC3\x96\xC3\x9C",
                                                      "\xC3\xA4rger",
                                                      "\xC3\x96l",
                                                      "stra\xC3\x9F"
                                                      "e",
                                                      "\xC3\xA9t\xC3\xA9",
                                                      "\xC3\xB1"
                                                      "and\xC3\xBA"};
    static const std::vector<std::string> kModelNames = {"teil.prt", "x.ASM", "b.prt.2"};
    for (int attempt = 0;; ++attempt) {
        // The sum covers the same classes as the picking loop below, so the roll always falls into
        // one of them. If all are left out the sum is 0, below(0) gives 0, and the kind stays
        // "plain".
        int total = 0;
        for (const auto& k : kKinds)
            if ((k.windows || !kWindows) && !leftOut(k.name)) total += k.weight;
        auto roll = static_cast<int>(rnd.below(static_cast<std::uint64_t>(total)));
        std::string kind = "plain";
        for (const auto& k : kKinds) {
            if ((!k.windows && kWindows) || leftOut(k.name)) continue;
            // Weighted choice by subtraction: with every class allowed, a roll of 9 passes "plain"
            // (9 - 8 = 1) and lands in "blank", as 1 is below 3.
            if (roll < k.weight) {
                kind = k.name;
                break;
            }
            roll -= k.weight;
        }
        // One name with a line end in a few trees only, or most runs would stop at it.
        if (kind == "lf" || kind == "cr") {
            if (!lineEndsLeft_)
                kind = "plain";
            else
                --lineEndsLeft_;
        }
        const std::string a = plainName(rnd), b = plainName(rnd);
        std::string name = a;
        if (kind == "blank") {
            const std::vector<std::string> forms = {"teil " + a, a + " " + b, " " + a,
                                                    a + "  " + b};
            name = rnd.pick(forms);
            if (!kWindows && rnd.chance(4)) name += " ";
        } else if (kind == "umlaut") {
            name = rnd.pick(kUmlauts) + (rnd.chance(2) ? a : "");
        } else if (kind == "twin") {
            // Candidates are names already present in this parent whose twin is not. A name
            // without letters is its own twin and drops out here. With no candidate the name stays
            // a plain one.
            std::vector<std::string> here;
            for (const auto& n : names_)
                if (!taken(parent, twinOf(n)) && taken(parent, n)) here.push_back(n);
            if (!here.empty()) name = twinOf(rnd.pick(here));
        } else if (kind == "comma") {
            name = rnd.chance(3) ? "," + a : a + "," + b;
        } else if (kind == "semicolon") {
            name = rnd.chance(3) ? a + ";" : a + ";" + b;
        } else if (kind == "quote-name") {
            name = rnd.chance(2) ? a + "\"" + b : a + "\" " + b;
        } else if (kind == "dot") {
            name = a + (rnd.chance(2) ? "." : "..");
        } else if (kind == "long") {
            // Bytes, not characters, because common file systems limit a name to 255 bytes. The
            // loop stops before passing the target: with "abc" and the 5-byte piece "äabc", a
            // target of 200 ends at 3 + 39 * 5 = 198.
            const std::size_t bytes = kWindows ? 100 : 200 + rnd.below(50);
            const std::string piece = rnd.chance(2) ? a + " " : "\xC3\xA4" + a;
            while (name.size() + piece.size() <= bytes) name += piece;
            if (name.back() == ' ') name.pop_back();
        } else if (kind == "model-name") {
            name = rnd.pick(kModelNames);
        } else if (kind == "lf" || kind == "cr") {
            name = a + (kind == "lf" ? "\n" : "\r") + b;
        }
        // Windows drops a trailing blank or dot when it makes the folder, so the recorded name
        // would not match the one on disk.
        if (kWindows && (name.back() == ' ' || name.back() == '.')) continue;
        // A rejected name starts a new round with a newly drawn class, so a class with few names,
        // such as "model-name", cannot hold the loop up.
        if (reserved(name) || taken(parent, name)) continue;
        if (attempt > 50) name = a + std::to_string(attempt);
        return name;
    }
}

void HostileTree::makeFolder(Random& rnd, const std::string& parent) {
    const std::string name = freshName(rnd, parent);
    const std::string path = parent + kSep + name;
    fs::create_directory(native(path));
    // Recorded only after the folder exists, since later folders, links and locks pick from these
    // lists.
    folders_.push_back(path);
    names_.push_back(name);
    lines_.push_back("d " + relative(path));
    // Models in some folders, for --only-with; a folder named like a model is no model.
    static const std::vector<std::string> kFiles = {"teil.prt",  "teil.prt.7",     "BAUGRUPPE.ASM",
                                                    "notiz.txt", "\xC3\xA4 b.prt", "zeichnung.drw"};
    // One folder in three gets one or two files. They appear in the description but not in names_,
    // so twins are not derived from them.
    if (rnd.chance(3)) {
        const auto n = 1 + rnd.below(2);
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::string file = path + kSep + rnd.pick(kFiles);
            std::ofstream(native(file)) << "x";
            lines_.push_back("f " + relative(file));
        }
    }
}

void HostileTree::makeLink(Random& rnd, const std::string& in) {
    std::vector<std::string> kinds;
    for (const char* k :
         {"link-ancestor", "link-sibling", "link-self", "link-loop", "link-dangling"})
        if (!leftOut(k)) kinds.emplace_back(k);
    // With every kind left out there is nothing to pick from, and pick needs a vector that is not
    // empty.
    if (kinds.empty()) return;
    const std::string kind = rnd.pick(kinds);
    const std::string name = freshName(rnd, in);
    const std::string path = in + kSep + name;
    std::string target;
    if (kind == "link-ancestor") {
        // Up one or more levels, relative, never above the tree.
        const std::string rel = relative(in);
        // Levels between the folder and the root: "a/b" has one separator, so the depth is 2. The
        // target is then ".." (a) or "../.." (the root), as a relative target is resolved from the
        // folder that holds the link. In the root itself it is ".".
        const auto depth = in == root_ ? 0 : std::count(rel.begin(), rel.end(), kSep) + 1;
        target = depth == 0 ? "." : "..";
        for (auto k = rnd.below(static_cast<std::uint64_t>(depth)); k > 0; --k) target += "/..";
    } else if (kind == "link-sibling") {
        // Any folder of the tree by its full path, so it may also turn out to be an ancestor or
        // the folder itself.
        target = folders_.empty() ? root_ : rnd.pick(folders_);
    } else if (kind == "link-self") {
        target = ".";
    } else if (kind == "link-loop") {
        // The link names itself, so resolving it never reaches a folder.
        target = name;
    } else {
        target = "nirgends-" + plainName(rnd);
    }
    std::error_code ec;
    fs::create_directory_symlink(native(target), native(path), ec);
    // Links are described only when they were made. They do not enter folders_, so nothing is
    // later built or locked through them.
    if (!ec) lines_.push_back("l " + relative(path) + " -> " + target);
}

void HostileTree::makeFan(Random& rnd) {
    // A chain of folders, each with two links to the next: few folders, very many paths, so
    // the list runs up to its bound (depth 13 ends a few entries below it, 14 passes it).
    const std::string fan = root_ + kSep +
                            "f\xC3\xA4"
                            "cher";
    if (taken(root_,
              "f\xC3\xA4"
              "cher"))
        return;
    fs::create_directory(native(fan));
    // Set only once the folder is there; when the name is taken, the flag stays false. The folders
    // of the fan stay out of folders_, so they are neither locked nor picked.
    fan_ = true;
    lines_.push_back("d " + relative(fan));
    // Depth 12 to 14. Level i offers 2 ways on, so the paths double per level. At depth 13 the
    // last folder counts 1 path, the one before it 3, then 7, up to 16383 for d0: 32752 together.
    const int depth = 12 + static_cast<int>(rnd.below(3));
    for (int i = 0; i <= depth; ++i) {
        fs::create_directory(native(fan + kSep + "d" + std::to_string(i)));
        lines_.push_back("d " + relative(fan + kSep + "d" + std::to_string(i)));
    }
    // The last folder, d<depth>, gets no links, which ends the chain.
    for (int i = 0; i < depth; ++i)
        for (const char* l : {"a", "b"}) {
            const std::string link = fan + kSep + "d" + std::to_string(i) + kSep + l;
            fs::create_directory_symlink(native(fan + kSep + "d" + std::to_string(i + 1)),
                                         native(link));
            lines_.push_back("l " + relative(link) + " -> " +
                             relative(fan + kSep + "d" + std::to_string(i + 1)));
        }
}

std::string HostileTree::describe() const {
    std::string out;
    for (const auto& l : lines_) out += "  " + escaped(l) + "\n";
    return out;
}

}  // namespace wegnetz::testing

namespace wegnetz::testing {

int runGrowingCases(double share, bool underWine, const std::function<bool(const CaseId&)>& one) {
    // "42:7" runs seed 42 with size 7; "42" alone takes size 10. The return value is 1 whether the
    // case passes or not, so a failure has to be reported by `one` itself.
    if (const char* only = std::getenv("WEGNETZ_REFERENCE_CASE")) {
        const std::string s = only;
        const auto colon = s.find(':');
        CaseId c{std::stoull(s.substr(0, colon)),
                 colon == std::string::npos ? 10 : std::stoi(s.substr(colon + 1))};
        one(c);
        return 1;
    }
    double seconds = underWine ? 10 : 6;
    if (const char* b = std::getenv("WEGNETZ_REFERENCE_SECONDS")) seconds = std::stod(b);
    // random_device gives 32 bits per call, so two draws fill the 64-bit seed.
    std::uint64_t base = std::random_device{}();
    base = (base << 32) ^ std::random_device{}();
    if (const char* s = std::getenv("WEGNETZ_REFERENCE_SEED")) base = std::stoull(s);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * share);
    int ran = 0, size = 0;
    // The test comes at the end, so at least one case runs even with a budget of 0.
    do {
        // Neighbouring rounds get unrelated seeds (splitmix64).
        std::uint64_t z = base + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(ran + 1);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Three cases per size: rounds 0 to 2 have size 1, rounds 3 to 5 size 2, and round 117 is
        // the first of size 40. From round 897 on it stays at 300.
        const CaseId c{z ^ (z >> 31), std::min(1 + ran / 3, 300)};
        ++ran;
        size = c.size;
        if (!one(c)) break;
    } while (std::chrono::steady_clock::now() < deadline);
    // Prints the base seed, which repeats the whole series; a single case needs its own seed and
    // size from CaseId. to_string avoids a printf format for 64-bit numbers that differs between
    // systems.
    std::printf("random cases: %d, up to %d folders, seed %s (WEGNETZ_REFERENCE_SEED)\n", ran, size,
                std::to_string(base).c_str());
    return ran;
}

}  // namespace wegnetz::testing

namespace wegnetz::testing {

std::vector<std::string> randomListLines(Random& rnd, const HostileTree& tree) {
    // Drawn once, so the plain, the turned and the quoted entry below all speak of the same
    // folder. A tree without folders falls back to its root.
    const std::string some = tree.folders().empty() ? tree.root() : rnd.pick(tree.folders());
    const std::vector<std::string> kinds = {
        some,
        twinOf(some),
        tree.root() + kSep + "fehlt",
        "mapkey $F2 @MAPKEY_LABELteil;~ Command `ProCmdModelOpen`;",
        "mapkey(continued) ~ Close `main_dlg_cur`;",
        "",
        "! Bibliothek, alt",
        "C:\\Bibliothek\\Ma\xC3\x9F"
        "e \xE2\x82\xAC",
        "\"" + some + "\"",
        tree.root()};
    std::vector<std::string> lines;
    const auto n = rnd.below(7);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string line = rnd.pick(kinds);
        // A line end inside would make two lines of the file.
        if (line.find_first_of("\r\n") == std::string::npos) lines.push_back(line);
    }
    return lines;
}

}  // namespace wegnetz::testing
