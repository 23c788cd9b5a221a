#include "support/reference_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace wegnetz::reference {

namespace {

fs::path native(const std::string& utf8) {
#ifdef _WIN32
    // Paths past 260 characters are read as the program reads them: in the long form.
    if (utf8.size() >= 3 && utf8[1] == ':' && utf8[2] == '\\') {
        // The prefix takes four characters, which puts the drive letter at index 4.
        std::string longForm = "\\\\?\\" + utf8;
        // The long form is taken as it is written, and Wine knows its drives in capitals only.
        if (longForm[4] >= 'a' && longForm[4] <= 'z')
            longForm[4] = static_cast<char>(longForm[4] - 32);
        return fs::path(std::u8string(longForm.begin(), longForm.end()));
    }
#endif
    // Built from char8_t so that the bytes are taken as UTF-8 and not in the system's narrow
    // encoding.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

[[maybe_unused]] std::string utf8Of(const fs::path& p) {
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// UTF-8 to characters; a byte that starts no valid sequence stands for its Latin-1 character.
std::u32string characters(const std::string& s) {
    // The lead byte gives the length and the first bits, and each following byte adds six more: C3
    // A4 starts with 3 and becomes (3 << 6) | 0x24 = 0xE4.
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past 0x10FFFF are no valid UTF-8, even if their
        // bytes have the right shape. C0 80 would decode to 0, so it counts as two characters,
        // 0xC0 and 0x80.
        if (ok && len == 2 && c < 0x80) ok = false;
        if (ok && len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (ok && len == 4 && (c < 0x10000 || c > 0x10FFFF)) ok = false;
        if (!ok) {
            out += static_cast<char32_t>(b);
            // Only one byte is used up, so a valid sequence that starts right after a bad byte is
            // still found.
            ++i;
        } else {
            out += c;
            i += static_cast<std::size_t>(len);
        }
    }
    return out;
}

// Folds ASCII and the Latin-1 capitals, where small letters lie 32 higher (0xC4 to 0xE4). 0xD7 is
// the multiplication sign and has no small form. Characters beyond Latin-1 stay as they are.
char32_t folded(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// The 1252 bytes 0x80..0x9F and the characters they stand for (0 where the byte is unused).
constexpr char32_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isMapkey(const std::string& line) {
    if (line.rfind("mapkey", 0) != 0) return false;
    return line.size() == 6 || line[6] == ' ' || line[6] == '\t' || line[6] == '(';
}

bool isSeparator(char c) { return c == kSeparator; }

// A root ends in its separator already; a second one would give another text for the same folder
// and break comparisons.
std::string joined(const std::string& parent, const std::string& name) {
    if (!parent.empty() && isSeparator(parent.back())) return parent + name;
    return parent + kSeparator + name;
}

std::u32string foldedCharacters(const std::string& s) {
    auto c = characters(s);
    for (auto& ch : c) ch = folded(ch);
    return c;
}

// Cutting the text at the prefix's byte count works with case ignored too, because the letters
// that folded changes keep their length in UTF-8.
bool startsWith(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    if (!kIgnoreCase) return text.compare(0, prefix.size(), prefix) == 0;
    return foldedCharacters(text.substr(0, prefix.size())) == foldedCharacters(prefix);
}

// Matches the whole of t from ti on, not just a part of it. Nothing treats separators specially,
// so '*' and '?' also match a separator when a full path is tested.
bool matchFrom(const std::u32string& p, std::size_t pi, const std::u32string& t, std::size_t ti) {
    while (pi < p.size()) {
        const char32_t pc = p[pi];
        if (pc == U'*') {
            // The star first takes nothing, then one character more each time, up to the end of
            // the text. For "a*c" on "abc" the rest "c" fails at "b" and matches at "c".
            for (std::size_t k = ti; k <= t.size(); ++k)
                if (matchFrom(p, pi + 1, t, k)) return true;
            return false;
        }
        // Checked after the star, which may match nothing; every other pattern element needs a
        // character.
        if (ti >= t.size()) return false;
        if (pc == U'?') {
            ++pi;
            ++ti;
            continue;
        }
        if (pc == U'[') {
            // A set runs to the next ']'; without one the '[' is an ordinary character.
            const std::size_t close = p.find(U']', pi + 1);
            if (close != std::u32string::npos) {
                // An empty set "[]" matches no character, and "[!]" matches any one character.
                std::size_t k = pi + 1;
                const bool negated = k < close && p[k] == U'!';
                if (negated) ++k;
                bool in = false;
                while (k < close) {
                    // A range needs a character on both sides of the '-' before the ']'. In "[a-]"
                    // there is none on the right, so 'a' and '-' are taken singly.
                    if (k + 2 < close && p[k + 1] == U'-') {
                        in = in || (t[ti] >= p[k] && t[ti] <= p[k + 2]);
                        k += 3;
                    } else {
                        in = in || t[ti] == p[k];
                        ++k;
                    }
                }
                if (in == negated) return false;
                pi = close + 1;
                ++ti;
                continue;
            }
        }
        if (pc != t[ti]) return false;
        ++pi;
        ++ti;
    }
    return ti == t.size();
}

// What a folder is, whatever path leads there.
#ifndef _WIN32
using Identity = std::pair<dev_t, ino_t>;
// stat follows links, so a link and the folder it leads to give the same device and inode numbers.
// A dangling link gives nullopt.
std::optional<Identity> identityOf(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}
#endif

// Decides whether runCli tests a pattern against the full path or the name alone. A backslash
// counts only where it separates folders, since elsewhere it may be part of a name.
bool holdsSeparator(const std::string& pattern) {
    return pattern.find('/') != std::string::npos ||
           (kSeparator == '\\' && pattern.find('\\') != std::string::npos);
}

// The last name of a path's text.
std::string lastName(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && (isSeparator(path[end - 1]) || path[end - 1] == '/')) --end;
    std::size_t begin = end;
    while (begin > 0 && !isSeparator(path[begin - 1]) && path[begin - 1] != '/') --begin;
    return path.substr(begin, end - begin);
}

// The state a planted fault gives the folder, or Listed when none applies.
DirState faulted(const std::string& path, const Faults& faults) {
    const std::string name = lastName(path);
    auto in = [&](const std::vector<std::string>& v) {
        return std::find(v.begin(), v.end(), name) != v.end();
    };
    if (in(faults.vanish)) return DirState::NotADirectory;
    if (in(faults.deny)) return DirState::Unreadable;
    return DirState::Listed;
}

// The first name along the path that holds one of `chars`: what a refusal must name, whether
// it shows the path as walked or as --map made it. Nothing for a path shown cut short.
std::optional<std::string> nameHolding(const std::string& path, const char* chars) {
    if (shownPath(path).size() > 300) return std::nullopt;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        const std::string name = path.substr(begin, end - begin);
        if (name.find_first_of(chars) != std::string::npos) return name;
        begin = end + 1;
    }
    return std::nullopt;
}

}  // namespace

// Case twins are equal once folded, so the raw bytes decide between them: "A" comes before "a".
// Only identical names give 0, which keeps the sorted order the same whatever order the system
// lists them in.
int compareNames(const std::string& a, const std::string& b) {
    const auto fa = foldedCharacters(a);
    const auto fb = foldedCharacters(b);
    if (fa != fb) return fa < fb ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

// Works on characters, not bytes, so '?' matches a whole "ä". With case ignored the pattern is
// folded too, range ends included: "[A-C]" is tested as "[a-c]".
bool globMatches(const std::string& pattern, const std::string& text, bool ignoreCase) {
    const auto p = ignoreCase ? foldedCharacters(pattern) : characters(pattern);
    const auto t = ignoreCase ? foldedCharacters(text) : characters(text);
    return matchFrom(p, 0, t, 0);
}

#ifdef _WIN32

namespace {

std::string narrow(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    // With -1 as the input length, n counts the closing zero, which the string must not hold as a
    // character.
    std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

// The system's own calls, in the long form: the C library's directory reading under MinGW
// stops at 260 characters, where the program goes on.
std::wstring longForm(const std::string& path) { return native(path).native(); }

// Every entry of a folder by name, marked as a directory or not; false when it cannot be read.
bool entriesOf(const std::string& path, std::vector<std::pair<std::string, bool>>& out) {
    std::wstring pattern = longForm(path);
    // A root such as "C:\" has its backslash already, and the long form is not tidied by the
    // system, so a doubled one would stay.
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return false;
    do {
        const std::string name = narrow(found.cFileName);
        if (name == "." || name == "..") continue;
        out.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

}  // namespace

Subdirectories subdirectoriesOf(const std::string& path, const Faults& faults) {
    Subdirectories out;
    if (path.empty()) return out;
    if (const auto f = faulted(path, faults); f != DirState::Listed) {
        out.state = f;
        return out;
    }
    const DWORD attributes = GetFileAttributesW(longForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return out;
    std::vector<std::pair<std::string, bool>> entries;
    if (!entriesOf(path, entries)) {
        out.state = DirState::Unreadable;
        return out;
    }
    for (const auto& [name, directory] : entries)
        if (directory) out.names.push_back(name);
    std::sort(out.names.begin(), out.names.end(),
              [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });
    out.state = DirState::Listed;
    return out;
}

std::vector<std::string> filesIn(const std::string& path, const Faults& faults) {
    std::vector<std::pair<std::string, bool>> entries;
    std::vector<std::string> out;
    if (faulted(path, faults) != DirState::Listed || !entriesOf(path, entries)) return out;
    for (const auto& [name, directory] : entries)
        if (!directory) out.push_back(name);
    return out;
}

#else

Subdirectories subdirectoriesOf(const std::string& path, const Faults& faults) {
    Subdirectories out;
    std::error_code ec;
    if (path.empty() || !fs::is_directory(native(path), ec)) return out;
    if (const auto f = faulted(path, faults); f != DirState::Listed) {
        out.state = f;
        return out;
    }
    fs::directory_iterator it(native(path), ec);
    if (ec) {
        out.state = DirState::Unreadable;
        return out;
    }
    // The folder and every folder its text passes through, by identity: a link to one of
    // them leads back.
    std::vector<Identity> along;
    for (fs::path p = native(path);; p = p.parent_path()) {
        if (const auto id = identityOf(p)) along.push_back(*id);
        if (p.parent_path() == p || p.parent_path().empty()) break;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        const auto kind = fs::symlink_status(entry, ec);
        if (fs::is_directory(kind)) {
            out.names.push_back(utf8Of(entry.filename()));
            continue;
        }
        if (!fs::is_symlink(kind) || !fs::is_directory(fs::status(entry, ec))) continue;
        const auto id = identityOf(entry);
        if (id && std::find(along.begin(), along.end(), *id) == along.end())
            out.names.push_back(utf8Of(entry.filename()));
    }
    if (ec) {
        out.state = DirState::Unreadable;
        out.names.clear();
        return out;
    }
    std::sort(out.names.begin(), out.names.end(),
              [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });
    out.state = DirState::Listed;
    return out;
}

std::vector<std::string> filesIn(const std::string& path, const Faults& faults) {
    std::vector<std::string> out;
    std::error_code ec;
    if (faulted(path, faults) != DirState::Listed) return out;
    fs::directory_iterator it(native(path), ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec))
        if (fs::is_regular_file(fs::status(it->path(), ec)))
            out.push_back(utf8Of(it->path().filename()));
    return out;
}

#endif

Walk walk(std::vector<std::string> list, const std::string& start, std::size_t limit,
          const LeaveOut& leaveOut, const Faults& faults) {
    Walk w;
    w.list = std::move(list);
    const std::size_t before = w.list.size();
    // `named`: a listing of this walk gave the folder, so its absence is a loss, not an old
    // entry that has gone.
    auto appendChildren = [&](const std::string& dir, bool named, bool isStart) {
        const auto sub = subdirectoriesOf(dir, faults);
        ++w.walked;
        if (sub.state == DirState::Unreadable) w.unreadable.push_back(dir);
        if (sub.state == DirState::NotADirectory && named) w.vanished.push_back(dir);
        if (isStart) w.startSubdirectories = sub.names.size();
        for (const auto& name : sub.names) {
            const std::string child = joined(dir, name);
            if (leaveOut && leaveOut(name, child)) continue;
            if (w.list.size() >= limit) {
                w.full = true;
                return false;
            }
            w.list.push_back(child);
        }
        return true;
    };
    if (!appendChildren(start, false, true)) return w;
    // A start without subdirectories (none left after leaving some out) walks nothing, not
    // even the entries there before: the window has always done so.
    if (w.list.size() == before) return w;
    for (std::size_t i = 0; i < w.list.size(); ++i) {
        const std::string dir = w.list[i];
        if (!appendChildren(dir, i >= before, false)) return w;
    }
    return w;
}

// The first copy keeps its place. Lines are compared byte for byte, so case twins both stay, and
// empty and mapkey lines are kept however often they come.
std::vector<std::string> withoutDuplicates(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& line : lines)
        if (line.empty() || isMapkey(line) || seen.insert(line).second) out.push_back(line);
    return out;
}

std::optional<std::string> listFileBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        for (const char32_t c : characters(line)) {
            if (c == U'\r' || c == U'\n') return std::nullopt;
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
                bytes += static_cast<char>(c);
                continue;
            }
            const auto* hit = std::find(std::begin(kHigh1252), std::end(kHigh1252), c);
            if (c == 0 || hit == std::end(kHigh1252)) return std::nullopt;
            bytes += static_cast<char>(0x80 + (hit - std::begin(kHigh1252)));
        }
        bytes += "\r\n";
    }
    return bytes;
}

std::vector<std::string> listFileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r') {
            lines.push_back(line);
            line.clear();
            // Takes the '\n' of a pair along, so that it does not become the first character of
            // the next line.
            i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (b >= 0x80 && b < 0xA0 && kHigh1252[b - 0x80] != 0)
            appendUtf8(line, kHigh1252[b - 0x80]);
        else
            appendUtf8(line, b);
        ++i;
        // Keeps a last line without a line end. After a closing "\r\n" this is not reached, so
        // "a\r\n" gives one line and not a second, empty one.
        if (i == bytes.size()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> baseFileLines(const std::string& bytes) {
    if (bytes.find('\r') != std::string::npos) return listFileLines(bytes);
    std::string asWindows;
    for (const char c : bytes) {
        if (c == '\n')
            asWindows += "\r\n";
        else
            asWindows += c;
    }
    return listFileLines(asWindows);
}

std::string shownPath(const std::string& path) {
    static const char kHex[] = "0123456789abcdef";
    auto hex = [&](unsigned char c) { return std::string("\\x") + kHex[c >> 4] + kHex[c & 15]; };
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (b == '\r' || b == '\n' || b == '\t') {
            out += b == '\r' ? "\\r" : b == '\n' ? "\\n" : "\\t";
            ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            out += hex(b);
            ++i;
            continue;
        }
        // A whole UTF-8 character passes as it is; any other byte is shown by its value.
        const std::string rest = path.substr(i, 4);
        const auto c = characters(rest);
        std::string first;
        appendUtf8(first, c.empty() ? 0 : c[0]);
        if (b < 0x80 || (c[0] >= 0x80 && rest.compare(0, first.size(), first) == 0)) {
            out += b < 0x80 ? std::string(1, path[i]) : first;
            i += b < 0x80 ? 1 : first.size();
        } else {
            out += hex(b);
            ++i;
        }
    }
    return out;
}

bool names(const std::string& text, const std::string& path) {
    const std::string shown = shownPath(path);
    if (text.find(shown) != std::string::npos) return true;
    // Cut: a start of the shown form, an ellipsis, an end of it (each at least a few bytes).
    static const std::string kEllipsis = "\xE2\x80\xA6";
    constexpr std::size_t kSome = 8;
    if (shown.size() <= 300) return false;
    const std::string head = shown.substr(0, kSome);
    for (auto p = text.find(head); p != std::string::npos; p = text.find(head, p + 1)) {
        const auto e = text.find(kEllipsis, p);
        if (e == std::string::npos || shown.compare(0, e - p, text, p, e - p) != 0) continue;
        const std::size_t from = e + kEllipsis.size();
        for (std::size_t k = kSome; k <= shown.size() && from + k <= text.size(); ++k)
            if (text.compare(from, k, shown, shown.size() - k, k) == 0) return true;
    }
    return false;
}

std::string mapped(const std::string& line,
                   const std::vector<std::pair<std::string, std::string>>& maps) {
    const std::pair<std::string, std::string>* best = nullptr;
    for (const auto& m : maps) {
        const std::string& prefix = m.first;
        if (!startsWith(line, prefix)) continue;
        // The prefix must end where a folder name ends: "/home/p" covers "/home/p/a" but not
        // "/home/pq".
        if (line.size() > prefix.size() && !isSeparator(line[prefix.size()])) continue;
        // The longest prefix wins; of two equally long ones the first given does.
        if (!best || prefix.size() > best->first.size()) best = &m;
    }
    if (!best) return line;
    const std::string& replacement = best->second;
    const auto drive = replacement.size() == 2 && replacement[1] == ':';
    const auto at = replacement.find_first_of("\\/");
    // The rest of the line takes the separator style of the replacement. Where '/' is the
    // separator, "/home/p/a" with "/home" mapped to "X:" becomes "X:\p\a".
    const char sep = at != std::string::npos ? replacement[at] : drive ? '\\' : kSeparator;
    std::string out = replacement;
    // A line that is just the prefix gets a backslash after a drive, because "X:" alone means the
    // current folder on that drive.
    if (line.size() == best->first.size()) return drive ? out + sep : out;
    if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += sep;
    for (std::size_t i = best->first.size() + 1; i < line.size(); ++i)
        out += isSeparator(line[i]) ? sep : line[i];
    return out;
}

CliResult runCli(const CliCall& call, const std::optional<std::string>& targetBefore) {
    CliResult r;
    auto refused = [&](int code, std::string why, std::optional<std::string> subject = {}) {
        r.exitCode = code;
        r.target = targetBefore;
        r.why = std::move(why);
        r.namedTarget = subject && *subject == "-o";
        r.named = r.namedTarget ? std::nullopt : std::move(subject);
        r.unreadable.clear();
        r.vanished.clear();
        return r;
    };
    const std::size_t bound = call.maxEntries.value_or(kMaxEntries);

    // The target and every start are looked at before the first walk.
    bool startsFine = true;
    for (const auto& start : call.starts)
        startsFine = startsFine && subdirectoriesOf(start, call.faults).state == DirState::Listed;
    // A --base file longer than the bound passes it before any walk.
    const std::size_t baseLines = call.baseBytes ? baseFileLines(*call.baseBytes).size() : 0;
    if (baseLines > bound) r.orExit = 3;
    // A target that is a folder or lies in none is looked at first; one that is no regular
    // file or may not be written shows only when it is opened, after the walk.
    const bool targetLooked =
        call.targetKind == TargetKind::Folder || call.targetKind == TargetKind::NoFolder;
    if (targetLooked)
        return refused(1, "a target that cannot be written",
                       startsFine ? std::optional<std::string>("-o") : std::nullopt);
    for (const auto& start : call.starts)
        if (subdirectoriesOf(start, call.faults).state != DirState::Listed)
            return refused(1, "a start that is no readable folder", start);
    auto leaveOut = [&](const std::string& name, const std::string& path) {
        return std::any_of(call.exclude.begin(), call.exclude.end(), [&](const std::string& g) {
            return globMatches(g, holdsSeparator(g) ? path : name, kIgnoreCase);
        });
    };
    // A start that yields no subfolder is what an unmounted share looks like (or an --exclude
    // that leaves out all of it).
    for (const auto& start : call.starts) {
        const auto names = subdirectoriesOf(start, call.faults).names;
        const bool yields = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return !leaveOut(n, joined(start, n));
        });
        if (!call.allowEmpty && !yields) return refused(1, "a start without any subfolder", start);
    }

    std::vector<std::string> list;
    if (call.baseBytes) list = baseFileLines(*call.baseBytes);
    const std::size_t fromBase = list.size();

    const std::size_t limit = call.onlyWith.empty() ? bound : std::max(kOnlyWithWalkLimit, bound);
    // Each folder once, in the order met; the first kNamedMissing of each kind are named.
    std::set<std::string> unreadable, vanished;
    std::size_t unreadableMet = 0, vanishedMet = 0;
    auto meet = [](std::set<std::string>& named, std::size_t& met,
                   const std::vector<std::string>& found) {
        for (const auto& f : found) {
            if (named.count(f)) continue;
            if (met++ < kNamedMissing) named.insert(f);
        }
    };
    for (const auto& start : call.starts) {
        const std::size_t had = list.size();
        Walk w = walk(std::move(list), start, limit, leaveOut, call.faults);
        list = std::move(w.list);
        r.walkedLines = list.size();
        if (w.full) return refused(3, "the walk passes its bound");
        meet(unreadable, unreadableMet, w.unreadable);
        meet(vanished, vanishedMet, w.vanished);
        // The folders whose turn came: the start, then the list from its first entry on (when
        // the start gave any).
        r.walkedFolders.push_back(start);
        if (list.size() > had)
            r.walkedFolders.insert(r.walkedFolders.end(), list.begin(), list.end());
    }

    std::vector<std::string> lines(list.begin(), list.begin() + static_cast<long>(fromBase));
    for (std::size_t i = fromBase; i < list.size(); ++i) {
        const std::string& dir = list[i];
        bool keep = call.onlyWith.empty();
        for (const auto& file : keep ? std::vector<std::string>{} : filesIn(dir, call.faults))
            for (const auto& g : call.onlyWith) keep = keep || globMatches(g, file, kIgnoreCase);
        if (keep) lines.push_back(dir);
    }
    // A list past the bound is that whatever else it is (the --base file's lines alone may pass
    // it).
    r.measured = call.onlyWith.empty() ? list.size() : lines.size();
    if (lines.size() > bound) return refused(3, "more lines than the bound");
    if (!call.onlyWith.empty() && lines.size() == fromBase && !call.allowEmpty)
        return refused(1, "--only-with kept no walked folder");

    for (auto& line : lines) {
        const std::string before = line;
        if (!call.maps.empty()) line = mapped(line, call.maps);
        // Only a line end that is written breaks the file: one in a folder left out, or in a
        // prefix that --map replaces, does not.
        if (line.find_first_of("\r\n") != std::string::npos)
            return refused(1, "a line end in a written line", nameHolding(before, "\r\n"));
        if (!call.quote) continue;
        // A line quoted already is one pair of quotes around a path without any.
        const bool quoted = line.size() >= 2 && line.front() == '"' && line.back() == '"' &&
                            line.find('"', 1) == line.size() - 1;
        if ((!line.empty() && line[0] == '!') || isMapkey(line) || quoted) continue;
        // Asked for quotes, a line holding one is refused whether it needs quotes or not: the
        // reader takes every quote for the start or end of a quoted path.
        if (line.find('"') != std::string::npos)
            return refused(1, "a quote inside a line", nameHolding(before, "\""));
        if (line.find_first_of(" ,;") == std::string::npos) continue;
        line = '"' + line + '"';
    }
    if (call.dedupe) lines = withoutDuplicates(lines);

    const auto bytes = listFileBytes(lines);
    if (!bytes) return refused(1, "a line the list file cannot hold");
    if (bytes->empty() && targetBefore && !targetBefore->empty() && !call.allowEmpty)
        return refused(1, "an empty list would replace a list with lines", "-o");
    if (call.targetKind != TargetKind::File)
        return refused(1, "a target that cannot be written", "-o");
    if (call.changedDuringWalk) {
        CliResult changed = refused(1, "the target changed during the walk", "-o");
        changed.target = targetBefore.value_or("") + kForeignLine;
        return changed;
    }
    r.target = *bytes;
    r.unreadable = unreadable;
    r.vanished = vanished;
    r.unreadableCounted = unreadableMet - unreadable.size();
    r.vanishedCounted = vanishedMet - vanished.size();
    r.exitCode = unreadable.empty() && vanished.empty() ? 0 : 5;
    r.why = r.exitCode == 0 ? "written" : "written, but incomplete";
    return r;
}

}  // namespace wegnetz::reference
