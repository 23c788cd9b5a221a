#include "cli/list_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "cli/check_source.h"
#include "cli/message_text.h"
#include "core/engine/dir_exists.h"
#include "core/engine/duplicates.h"
#include "core/os/paths.h"
#include "core/os/utf8.h"

namespace wegnetz::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A search_path_file may name a config.pro that names the list again; so deep and no deeper.
constexpr int kMaxFileDepth = 8;

// So many folders' listings are kept for the lookup ignoring case; then they are dropped.
constexpr std::size_t kKeptListings = 4096;

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// A control character as the messages show it: "\t", "\x1b".
std::string shownControl(unsigned char c) {
    if (c == '\t') return "\\t";
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    return buf;
}

// The drive ("P:\\") or share ("\\\\server\\cad") a client's path begins with, as --map would
// name it.
std::string clientRoot(std::string_view path) {
    if (beginsWithDrive(path)) return std::string(path.substr(0, 2)) + '\\';
    std::size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
        if (part > 0) ++end;
        while (end < path.size() && !kWindowsStyle.isSeparator(path[end])) ++end;
    }
    return std::string(path.substr(0, end));
}

// A path cut into its root ("P:\", "\\server\share\", "/", or "" for a relative one) and its
// folder names, as the file system walks it: empty names and "." dropped, ".." taking back the
// name before it.
struct PathParts {
    std::string root;
    std::vector<std::string> names;
};

PathParts partsOf(std::string_view path, bool windows) {
    PathParts out;
    const PathStyle style = windows ? kWindowsStyle : kPosixStyle;
    const auto sep = [&](char c) { return style.isSeparator(c); };
    std::size_t i = 0;
    if (windows && beginsWithDrive(path)) {
        // "P:lib" is taken from the drive's root, as the window's start paths are.
        out.root = std::string(1, path[0]) + ":\\";
        i = 2;
    } else if (windows && path.size() >= 2 && sep(path[0]) && sep(path[1])) {
        i = 2;
        std::string share[2];
        for (auto& name : share) {
            const std::size_t start = i;
            while (i < path.size() && !sep(path[i])) ++i;
            name.assign(path.substr(start, i - start));
            if (i < path.size()) ++i;
        }
        out.root = "\\\\" + share[0] + '\\' + share[1] + '\\';
    } else if (!path.empty() && sep(path[0])) {
        out.root = windows ? "\\" : "/";
        i = 1;
    }
    while (i <= path.size()) {
        std::size_t j = i;
        while (j < path.size() && !sep(path[j])) ++j;
        const std::string_view name = path.substr(i, j - i);
        if (name == "..") {
            // A relative path may leave the start folder: "..\teile" is kept for the join.
            if (!out.names.empty() && out.names.back() != "..")
                out.names.pop_back();
            else if (out.root.empty())
                out.names.emplace_back(name);
        } else if (!name.empty() && name != ".") {
            out.names.emplace_back(name);
        }
        i = j + 1;
    }
    return out;
}

std::string joined(const PathParts& p, char sep) {
    std::string out = p.root;
    for (std::size_t k = 0; k < p.names.size(); ++k) {
        if (k > 0) out += sep;
        out += p.names[k];
    }
    return out;
}

// Windows drops blanks and dots at the end of a path that does not end with a separator
// ("P:\lib " is the folder "P:\lib"), except from a closing "." or "..".
std::string withoutWindowsTail(std::string path) {
    if (path.empty() || kWindowsStyle.isSeparator(path.back())) return path;
    const auto lastSep = path.find_last_of("\\/");
    const std::string_view last =
        std::string_view(path).substr(lastSep == std::string::npos ? 0 : lastSep + 1);
    if (last == "." || last == "..") return path;
    while (!path.empty() && (path.back() == ' ' || path.back() == '.')) path.pop_back();
    return path;
}

// A config.pro option line: a name of letters, digits and "_", a blank or tab, a value.
struct OptionLine {
    std::string name;  // in lower case: the CAD system takes option names in any case
    std::string_view value;
};

std::optional<OptionLine> optionLine(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i >= line.size() || !isLetter(line[i])) return std::nullopt;
    while (i < line.size() && isNameChar(line[i])) ++i;
    const std::size_t end = i;
    if (i >= line.size() || (line[i] != ' ' && line[i] != '\t')) return std::nullopt;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return std::nullopt;
    return OptionLine{asciiLower(line.substr(start, end - start)), line.substr(i)};
}

bool isSearchOption(const std::string& name) {
    return name == "search_path" || name == "search_path_file";
}

// One path of a search_path value: several stand on a line, separated by blanks, tabs, commas
// or semicolons; one holding such a character stands in double quotes.
struct ValuePath {
    std::string text;
    bool quoted;
    bool open;  // a quote left open
    bool last;  // nothing follows it on the line, not even a blank
};

std::vector<ValuePath> valuePaths(std::string_view value) {
    std::vector<ValuePath> out;
    const auto isSeparator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; };
    std::size_t i = 0;
    while (i < value.size()) {
        if (isSeparator(value[i])) {
            ++i;
            continue;
        }
        ValuePath p{{}, false, false, false};
        if (value[i] == '"') {
            const auto close = value.find('"', i + 1);
            p.quoted = true;
            p.open = close == std::string_view::npos;
            const std::size_t end = p.open ? value.size() : close;
            p.text.assign(value.substr(i + 1, end - i - 1));
            i = p.open ? value.size() : close + 1;
        } else {
            const std::size_t start = i;
            while (i < value.size() && !isSeparator(value[i])) ++i;
            p.text.assign(value.substr(start, i - start));
        }
        p.last = i >= value.size();
        out.push_back(std::move(p));
    }
    return out;
}

// The value of a search_path_file option: one file, the rest of the line (a path with a blank
// is written so in real files), without quotes around it and blanks after it.
std::string fileValue(std::string_view value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

const char* closingBackslashText() {
    return "der Pfad endet mit „\\“ ohne Anführungszeichen und ohne Leerzeichen danach; PTC: den "
           "letzten Backslash weglassen, den Pfad in Anführungszeichen setzen oder ein "
           "Leerzeichen anhängen";
}

}  // namespace

// A path shown inside a finding: a long one by its start and end, its control characters
// escaped, so the finding stays one line of the report.
std::string shownInFinding(std::string_view whole) {
    const std::string path = shownPath(whole);
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            out += shownControl(u);
        else
            out += c;
    }
    return out;
}

Expansion expandVariables(std::string_view path, const EnvironmentLookup& environment) {
    Expansion out;
    auto substitute = [&](const std::string& name) {
        if (const auto value = environment(name))
            out.path += *value;
        else
            out.unset.push_back(name);
    };
    for (std::size_t i = 0; i < path.size();) {
        const char c = path[i];
        if (c == '%') {
            // A name between two "%" names a variable; a separator cannot stand in one, so
            // "50%\teile\100%" holds none.
            const auto close = path.find('%', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view name = path.substr(i + 1, close - i - 1);
                if (name.find_first_of("\\/=") == std::string_view::npos) {
                    substitute(std::string(name));
                    i = close + 1;
                    continue;
                }
            }
        } else if (c == '$' && i + 1 < path.size()) {
            if (path[i + 1] == '{') {
                const auto close = path.find('}', i + 2);
                if (close != std::string_view::npos && close > i + 2) {
                    const std::string_view name = path.substr(i + 2, close - i - 2);
                    if (name.find_first_of("\\/") == std::string_view::npos) {
                        substitute(std::string(name));
                        i = close + 1;
                        continue;
                    }
                }
            } else if (isNameStart(path[i + 1])) {
                std::size_t end = i + 2;
                while (end < path.size() && isNameChar(path[end])) ++end;
                substitute(std::string(path.substr(i + 1, end - i - 1)));
                i = end;
                continue;
            }
        }
        out.path += c;
        ++i;
    }
    return out;
}

bool TextDecoder::decide(const std::function<void(std::string_view)>& onText, std::string& error,
                         bool last) {
    const auto u = [&](std::size_t i) { return static_cast<unsigned char>(head_[i]); };
    if (!last && head_.size() < 64) return true;
    decided_ = true;
    std::string_view rest = head_;
    if (rest.substr(0, 3) == kByteOrderMark) {
        encoding_ = TextEncoding::Utf8;
        rest.remove_prefix(3);
    } else if (head_.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE) {
        encoding_ = TextEncoding::Utf16Le;
        rest.remove_prefix(2);
    } else if (head_.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF) {
        encoding_ = TextEncoding::Utf16Be;
        rest.remove_prefix(2);
    } else {
        // Without a mark every second byte 0 is UTF-16 of Latin letters: no text of a code
        // page holds so many NULs.
        std::size_t pairs = 0, halfZero = 0;
        for (std::size_t i = 0; i + 1 < head_.size(); i += 2, ++pairs)
            if ((u(i) == 0) != (u(i + 1) == 0)) ++halfZero;
        if (pairs >= 2 && halfZero * 4 >= pairs * 3) {
            error =
                "die Datei ist UTF-16 ohne Bytereihenfolgemarke; Pro/ENGINEER erkennt Unicode "
                "nur an der Marke und liest sie so nicht (als Unicode mit Marke oder in der "
                "ANSI-Codepage speichern)";
            return false;
        }
    }
    const std::string held = std::string(rest);
    head_.clear();
    if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be)
        decodeUtf16(held, onText);
    else if (!held.empty())
        onText(held);
    return true;
}

void TextDecoder::decodeUtf16(std::string_view bytes,
                              const std::function<void(std::string_view)>& onText) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 4);
    std::size_t i = 0;
    const auto unit = [&](unsigned char a, unsigned char b) -> char16_t {
        return encoding_ == TextEncoding::Utf16Le ? static_cast<char16_t>(a | (b << 8))
                                                  : static_cast<char16_t>((a << 8) | b);
    };
    const auto put = [&](char16_t c) {
        if (high_ != 0) {
            if (c >= 0xDC00 && c <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((char32_t{high_} - 0xD800) << 10) + (c - 0xDC00));
                high_ = 0;
                return;
            }
            broken_ = true;
            appendUtf8(out, 0xFFFD);
            high_ = 0;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            high_ = c;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            broken_ = true;
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    };
    if (!odd_.empty() && !bytes.empty()) {
        put(unit(static_cast<unsigned char>(odd_[0]), static_cast<unsigned char>(bytes[0])));
        odd_.clear();
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        put(unit(static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])));
    if (i < bytes.size()) odd_.assign(1, bytes[i]);
    if (!out.empty()) onText(out);
}

bool TextDecoder::feed(std::string_view bytes, const std::function<void(std::string_view)>& onText,
                       std::string& error) {
    if (!decided_) {
        head_.append(bytes);
        return decide(onText, error, false);
    }
    if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be)
        decodeUtf16(bytes, onText);
    else
        onText(bytes);
    return true;
}

bool TextDecoder::finish(const std::function<void(std::string_view)>& onText, std::string& error) {
    if (!decided_ && !decide(onText, error, true)) return false;
    if (!odd_.empty() || high_ != 0) {
        broken_ = true;
        odd_.clear();
        high_ = 0;
    }
    return true;
}

struct ListChecker::Located {
    // The local path found, or the one looked for when none was found.
    std::string path;
    bool found = false;
    // How the finding names the place: " (gesucht als ...)", " (relativ zum Startordner ...)".
    std::string where;
};

ListChecker::ListChecker(const System& os, CheckSettings settings, ListFacts facts)
    : os_(os), settings_(std::move(settings)), facts_(facts) {
    if (!settings_.environmentAnyCase) settings_.environmentAnyCase = settings_.environment;
}

std::vector<Finding> ListChecker::line(const SplitLine& split) {
    number_ = ++lines_;
    std::vector<Finding> out;
    auto report = [&](std::string text) { out.push_back({number_, std::move(text), {}}); };
    std::string_view bytes = split.bytes;

    if (number_ == 1 && facts_.encoding != TextEncoding::CodePage) {
        if (facts_.encoding == TextEncoding::Utf8) {
            std::string text =
                "die Datei beginnt mit einer UTF-8-Bytereihenfolgemarke (BOM): Pro/ENGINEER "
                "liest sie ab Wildfire 4.0 als Unicode; ältere Versionen nehmen die Marke als "
                "Teil der ersten Zeile";
            if (!bytes.empty() && bytes.front() == '!')
                text += " (der Kommentar wird dort zum Pfad)";
            text += ", und das Fenster dieses Programms liest die Datei in der ANSI-Codepage";
            report(std::move(text));
        } else {
            report(std::string("die Datei ist UTF-16 (") +
                   (facts_.encoding == TextEncoding::Utf16Le ? "LE" : "BE") +
                   ", „Unicode“): Pro/ENGINEER liest Unicode als UTF-8 mit "
                   "Bytereihenfolgemarke, UTF-16 nennt seine Dokumentation nicht, und das "
                   "Fenster dieses Programms liest es nicht; als UTF-8 oder ANSI speichern "
                   "(geprüft wurde der Text, wie er gemeint ist)");
        }
    }
    if (split.end == LineEnd::Lf && facts_.crLineEnds && !toldLoneLf_) {
        toldLoneLf_ = true;
        report(
            "die Zeile endet mit LF allein, andere mit CR LF: Pro/ENGINEER liest hier ein "
            "Zeilenende, --base und das Fenster lesen das LF als Teil der Zeile und nehmen die "
            "Datei nicht an");
    }
    if (split.length > split.bytes.size()) {
        report("die Zeile ist " + std::to_string(split.length) +
               " Bytes lang; kein Pfad, den Pro/ENGINEER liest, ist so lang (höchstens " +
               std::to_string(kMaxPathCharacters) + " Zeichen)");
        return out;
    }
    // Two files joined: the mark of the second stands inside the text, and the CAD system
    // reads it as characters of the line.
    if (bytes.find(kByteOrderMark) != std::string_view::npos) {
        report(
            "Bytereihenfolgemarke (BOM) mitten in der Datei, wohl zwei aneinandergehängte "
            "Dateien: Pro/ENGINEER liest sie als Zeichen der Zeile");
    }
    std::string text = facts_.encoding == TextEncoding::CodePage ? os_.fromAnsi(std::string(bytes))
                                                                 : std::string(bytes);
    if (facts_.encoding != TextEncoding::CodePage) {
        for (auto at = text.find(kByteOrderMark); at != std::string::npos;
             at = text.find(kByteOrderMark, at))
            text.erase(at, kByteOrderMark.size());
    } else if (bytes.find(kByteOrderMark) != std::string_view::npos) {
        text = os_.fromAnsi([&] {
            std::string b(bytes);
            for (auto at = b.find(kByteOrderMark); at != std::string::npos;
                 at = b.find(kByteOrderMark, at))
                b.erase(at, kByteOrderMark.size());
            return b;
        }());
    }
    // The reader's string ends at a NUL; what stands before it is the line.
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        report("NUL-Zeichen in der Zeile: Pro/ENGINEER liest die Zeile nur bis dorthin");
        text.erase(nul);
    }
    if (facts_.config)
        configLine(text, out);
    else
        listLine(text, out);
    for (auto& f : out) f.line = number_;
    return out;
}

void ListChecker::listLine(std::string_view raw, std::vector<Finding>& out) {
    auto report = [&](std::string text) { out.push_back({number_, std::move(text), {}}); };
    // Blanks at the end of a line are not part of the path; a blank after a closing
    // backslash is even the documented way to write one.
    std::string_view path = raw;
    while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
    if (path.empty()) {
        // After a mark older releases read its characters: the line is not empty to them.
        if (number_ == 1 && facts_.encoding == TextEncoding::CodePage)
            report("die erste Zeile ist leer; die Liste darf nicht mit einer Leerzeile beginnen");
        return;
    }
    if (isCommentLine(path) || isMapkeyLine(path)) return;
    const auto firstOther = path.find_first_not_of(' ');
    if (path[firstOther] == '!') {
        report("Leerzeichen vor „!“: die Zeile ist kein Kommentar und wird als Pfad gelesen");
        return;
    }
    if (const auto option = optionLine(path); option && isSearchOption(option->name)) {
        report("sieht aus wie eine config.pro-Zeile (" + option->name +
               " ...): in einer Suchpfad-Datei steht ein Pfad je Zeile");
        if (option->name == "search_path") {
            for (const auto& p : valuePaths(option->value))
                if (!p.text.empty()) checkFolder(p.text, out);
        } else {
            checkFile(fileValue(option->value), out);
        }
        return;
    }

    if (path.front() == '"') {
        const auto close = path.find('"', 1);
        if (close == std::string_view::npos) {
            report("das schließende Anführungszeichen fehlt");
            path.remove_prefix(1);
        } else {
            if (close + 1 != path.size())
                report("nach dem schließenden Anführungszeichen steht noch „" +
                       shownInFinding(path.substr(close + 1)) + "“");
            path = path.substr(1, close - 1);
        }
        if (path.empty()) {
            report("leerer Pfad in Anführungszeichen („\"\"“)");
            return;
        }
    } else {
        if (needsQuotes(path))
            report(
                "Leerzeichen, Komma oder Semikolon ohne Anführungszeichen; der Pfad wird dort "
                "abgeschnitten");
        if (raw.back() == '\\') report(closingBackslashText());
    }
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            report("Steuerzeichen " + shownControl(u) + " im Pfad");
            break;
        }
    }
    if (path.find('"') != std::string_view::npos) report("Anführungszeichen („\"“) im Pfad");
    checkFolder(std::string(path), out);
}

void ListChecker::configLine(std::string_view raw, std::vector<Finding>& out) {
    auto report = [&](std::string text) { out.push_back({number_, std::move(text), {}}); };
    if (isCommentLine(raw) || isMapkeyLine(raw)) return;
    const auto option = optionLine(raw);
    if (!option || !isSearchOption(option->name)) return;
    if (option->name == "search_path") {
        for (const auto& p : valuePaths(option->value)) {
            if (p.open) report("das schließende Anführungszeichen fehlt");
            if (p.text.empty()) {
                if (p.quoted) report("leerer Pfad in Anführungszeichen („\"\"“)");
                continue;
            }
            if (!p.quoted && p.last && p.text.back() == '\\') report(closingBackslashText());
            checkFolder(p.text, out);
        }
        return;
    }
    const std::string file = fileValue(option->value);
    if (file.empty()) return;
    if (const auto found = checkFile(file, out)) namedFiles_.emplace_back(number_, *found);
}

// Where the folder or file a path names lies on this system: a line of the client is taken
// back through --map, a relative one from the start folder; a Windows list is looked for
// ignoring letter case, as its clients find it. False, with a finding, where it cannot be
// looked for here.
bool ListChecker::locate(const std::string& expanded, bool file, Located& where,
                         std::vector<Finding>& out) {
    auto report = [&](std::string text) { out.push_back({number_, std::move(text), {}}); };
    const bool windows = windowsRules();
    std::string tested = unmappedLine(expanded, settings_.mappings, settings_.style);
    const auto exists = [&](const std::string& p) {
        if (!file) return DirExists(os_, p);
        std::error_code ec;
        return std::filesystem::is_regular_file(std::filesystem::u8path(p), ec);
    };
    if (settings_.style.windows) {
        if (!settings_.style.isAbsolute(tested)) {
            tested = absoluteStartPath(tested, settings_.relativeTo, settings_.style);
            where.where =
                " (relativ zum Startordner " + shownInFinding(settings_.relativeTo) + " gesucht)";
        } else if (tested != expanded) {
            where.where = " (gesucht als " + shownInFinding(tested) + ")";
        }
        where.path = tested;
        where.found = exists(tested);
        return true;
    }
    // A client's drive or server, or the root of its current drive, that no --map covers.
    const bool clientPath =
        isDrivePath(tested) || (windows && !tested.empty() && tested[0] == '\\') ||
        (windows && beginsWithDrive(tested));
    if (clientPath) {
        report("ein Laufwerks- oder Netzwerkpfad, hier nicht zu prüfen (--map ORDNER=" +
               shownInFinding(clientRoot(tested)) + " nennt den Ordner, der hier dafür steht)");
        return false;
    }
    std::string base;
    if (!tested.empty() && tested[0] == '/') {
        base = "/";
        if (tested != expanded) where.where = " (gesucht als " + shownInFinding(tested) + ")";
    } else {
        base = settings_.relativeTo;
        where.where =
            " (relativ zum Startordner " + shownInFinding(settings_.relativeTo) + " gesucht)";
    }
    const PathParts parts = partsOf(tested[0] == '/' ? tested.substr(1) : tested, windows);
    std::string local = base;
    for (const auto& n : parts.names) local = joinPath('/', local, n);
    where.path = local;
    if (exists(local)) {
        where.found = true;
        return true;
    }
    if (windows && !parts.names.empty()) {
        if (const auto found = findIgnoringCase(base, parts.names, file, out)) {
            where.path = *found;
            where.found = true;
        }
    }
    return true;
}

const std::vector<std::string>& ListChecker::namesIn(const std::string& dir, bool files) {
    const std::string key = (files ? "f" : "d") + dir;
    if (const auto it = listings_.find(key); it != listings_.end()) return it->second;
    if (listings_.size() >= kKeptListings) listings_.clear();
    std::vector<std::string> names;
    if (files) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(std::filesystem::u8path(dir), ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            if (!it->is_regular_file(ec2)) continue;
            const std::u8string name = it->path().filename().u8string();
            names.emplace_back(name.begin(), name.end());
        }
    } else {
        os_.subdirectoryNames(dir, names);
    }
    std::sort(names.begin(), names.end());
    return listings_[key] = std::move(names);
}

// The folder `parts` names below `base`, each name looked for ignoring letter case where no
// folder has it exactly (as a Windows client and a Samba share find it); where several differ
// only in case, the finding says which one was taken.
std::optional<std::string> ListChecker::findIgnoringCase(const std::string& base,
                                                         const std::vector<std::string>& parts,
                                                         bool file, std::vector<Finding>& out) {
    std::string dir = base;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const bool lastName = k + 1 == parts.size();
        const std::string exact = joinPath('/', dir, parts[k]);
        if (lastName ? (file ? false : DirExists(os_, exact)) : DirExists(os_, exact)) {
            dir = exact;
            continue;
        }
        const std::string key = windowsNameKey(parts[k]);
        std::vector<std::string> matches;
        for (const auto& name : namesIn(dir, lastName && file))
            if (name == parts[k]) {
                matches.assign(1, name);
                break;
            } else if (windowsNameKey(name) == key) {
                matches.push_back(name);
            }
        if (matches.empty()) return std::nullopt;
        if (matches.size() > 1) {
            std::string names;
            for (const auto& m : matches) names += (names.empty() ? "„" : ", „") + m + "“";
            out.push_back({number_,
                           "in " + shownInFinding(dir) + " unterscheiden sich " + names +
                               " nur in der Groß-/Kleinschreibung; genommen: „" + matches[0] + "“",
                           {}});
        }
        dir = joinPath('/', dir, matches[0]);
    }
    return dir;
}

// Whether the folder a path names exists, looked for where the CAD system would look, how
// long the path is it looks for, and whether an earlier line named the same folder.
void ListChecker::checkFolder(const std::string& written, std::vector<Finding>& out) {
    auto report = [&](std::string text) { out.push_back({number_, std::move(text), {}}); };
    const bool windows = windowsRules();
    const Expansion expanded =
        expandVariables(written, windows ? settings_.environmentAnyCase : settings_.environment);
    std::string client = windows ? withoutWindowsTail(expanded.path) : expanded.path;
    Located where;

    // The key of the folder as the client's file system compares it: variables replaced,
    // "." and ".." taken, doubled separators read as one, a relative path joined to the start
    // folder; on Windows letter case folded and "/" read as "\".
    const PathParts parts = partsOf(expanded.unset.empty() ? client : written, windows);
    const bool relative = parts.root.empty();
    std::string key = joined(parts, windows ? '\\' : '/');
    if (relative) key = settings_.relativeTo + '\x01' + key;
    if (windows) key = windowsNameKey(key);

    if (!expanded.unset.empty()) {
        for (const auto& name : expanded.unset)
            report("die Umgebungsvariable " + shownInFinding(name) + " ist nicht gesetzt");
    } else if (isUncWithoutShare(client, kWindowsStyle)) {
        report("„" + shownInFinding(client) +
               "“ nennt einen Server, aber keine Freigabe darauf: kein Verzeichnis");
        return;
    } else {
        const std::size_t asWritten = characterCount(written);
        const std::size_t lookedFor =
            relative ? characterCount(settings_.relativeTo) + 1 + characterCount(client)
                     : characterCount(client);
        if (lookedFor > kMaxPathCharacters) {
            std::string text = "der Pfad ist " + std::to_string(lookedFor) + " Zeichen lang";
            if (lookedFor != asWritten || relative)
                text += std::string(relative ? " mit dem Startordner" : " mit den Variablen") +
                        " (so geschrieben " + std::to_string(asWritten) + ")";
            report(text + ", höchstens " + std::to_string(kMaxPathCharacters) + " werden gelesen");
        }
        if (locate(client, false, where, out) && !where.found)
            report("das Verzeichnis existiert nicht" + where.where);
    }

    // The spelling tells an exact repeat from another spelling of the same folder; a hash
    // is enough for that, the key itself decides what is a duplicate.
    const auto spelling = static_cast<std::uint32_t>(std::hash<std::string_view>{}(written));
    if (const auto first = seen_.insert(key, number_, spelling)) {
        if (first->spelling == spelling)
            report("doppelt: derselbe Pfad steht schon in Zeile " + std::to_string(first->line));
        else
            report("doppelt: dasselbe Verzeichnis wie Zeile " + std::to_string(first->line) +
                   ", andere Schreibweise");
        return;
    }
    // A folder is told once, at its first line: the CAD system finds nothing new at a repeat.
    if (where.found && settings_.onFolder) settings_.onFolder({number_, {}, written, where.path});
}

// Whether the file a search_path_file option names exists; the file as found here.
std::optional<std::string> ListChecker::checkFile(const std::string& written,
                                                  std::vector<Finding>& out) {
    auto report = [&](std::string text) { out.push_back({number_, std::move(text), {}}); };
    const bool windows = windowsRules();
    const Expansion expanded =
        expandVariables(written, windows ? settings_.environmentAnyCase : settings_.environment);
    if (!expanded.unset.empty()) {
        for (const auto& name : expanded.unset)
            report("die Umgebungsvariable " + shownInFinding(name) + " ist nicht gesetzt");
        return std::nullopt;
    }
    const std::string client = windows ? withoutWindowsTail(expanded.path) : expanded.path;
    Located where;
    if (!locate(client, true, where, out)) return std::nullopt;
    if (!where.found) {
        report("die Datei " + shownInFinding(written) + " (search_path_file) existiert nicht" +
               where.where);
        return std::nullopt;
    }
    return where.path;
}

namespace {

// Reads the text of a file (or of bytes given) through the decoder and the splitter.
using Source = std::function<bool(const std::function<void(std::string_view)>&, std::string&)>;

bool readLines(const Source& source, TextDecoder& decoder,
               const std::function<void(const SplitLine&)>& onLine, std::string& error) {
    LineSplitter splitter;
    const auto onText = [&](std::string_view text) { splitter.feed(text, onLine); };
    bool decoded = true;
    const bool read = source(
        [&](std::string_view piece) {
            if (decoded) decoded = decoder.feed(piece, onText, error);
        },
        error);
    if (!read) return false;
    if (!decoded || !decoder.finish(onText, error)) return false;
    splitter.finish(onLine);
    return true;
}

// The first reading: which rules the lines are read by.
bool learnFacts(const Source& source, bool forceList, ListFacts& facts, std::string& error) {
    TextDecoder decoder;
    long long options = 0, others = 0;
    const bool read = readLines(
        source, decoder,
        [&](const SplitLine& l) {
            if (l.end == LineEnd::CrLf || l.end == LineEnd::Cr) facts.crLineEnds = true;
            std::string_view line = l.bytes;
            if (line.substr(0, 3) == kByteOrderMark) line.remove_prefix(3);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.remove_suffix(1);
            if (line.empty() || isCommentLine(line)) return;
            if (isMapkeyLine(line)) {
                ++options;
                return;
            }
            const auto option = optionLine(line);
            if (option)
                ++options;
            else
                ++others;
            if (option && !isSearchOption(option->name)) return;
            for (const auto& p : valuePaths(option ? option->value : line))
                if (isDrivePath(p.text) || p.text.find('\\') != std::string::npos)
                    facts.windows = true;
        },
        error);
    facts.encoding = decoder.encoding();
    facts.brokenUnicode = decoder.broken();
    facts.config = !forceList && options > 0 && others == 0;
    return read;
}

struct Walk {
    const System& os;
    const std::function<void(const Finding&)>& onFinding;
    std::set<std::string> visited;
};

bool checkSource(Walk& walk, const Source& source, const std::string& shownFile,
                 const CheckSettings& settings, bool forceList, int depth, long long& lines,
                 std::string& error) {
    ListFacts facts;
    const auto& known = settings.knownFacts;
    const ListFacts* had = nullptr;
    if (known)
        if (const auto it = known->find(shownFile); it != known->end()) had = &it->second;
    if (had != nullptr) {
        facts = *had;
    } else {
        if (!learnFacts(source, forceList, facts, error)) return false;
        if (known) known->emplace(shownFile, facts);
    }
    // The folders found are told with the file they stand in.
    CheckSettings own = settings;
    if (own.onFolder && !shownFile.empty())
        own.onFolder = [&settings, &shownFile](ListedFolder f) {
            f.file = shownFile;
            settings.onFolder(f);
        };
    ListChecker checker(walk.os, std::move(own), facts);
    TextDecoder decoder;
    const auto named = [&](Finding f) {
        if (f.file.empty()) f.file = shownFile;
        walk.onFinding(f);
    };
    const bool read = readLines(
        source, decoder,
        [&](const SplitLine& l) {
            for (auto& f : checker.line(l)) named(std::move(f));
            for (const auto& namedFile : checker.namedFiles()) {
                // Plain names rather than a structured binding, which clang 14 (it builds the
                // fuzzers) does not let a lambda capture.
                const auto line = namedFile.first;
                const std::string& file = namedFile.second;
                const auto report = [&](std::string text) { named({line, std::move(text), {}}); };
                if (depth + 1 >= kMaxFileDepth || !walk.visited.insert(file).second) {
                    report("die Datei " + shownInFinding(file) +
                           " (search_path_file) ist schon genannt und geprüft");
                    continue;
                }
                long long nestedLines = 0;
                std::string nestedError;
                const Source nested = [&](const std::function<void(std::string_view)>& onPiece,
                                          std::string& e) {
                    return readFilePieces(walk.os, file, onPiece, e);
                };
                if (!checkSource(walk, nested, file, settings, true, depth + 1, nestedLines,
                                 nestedError))
                    report("die Datei " + shownInFinding(file) +
                           " (search_path_file) ist nicht lesbar: " + nestedError);
            }
            checker.namedFiles().clear();
        },
        error);
    lines = checker.lines();
    if (read && facts.brokenUnicode)
        named({lines,
               "die Datei ist kein gültiges UTF-16 (ein halbes Zeichen oder Ersatzzeichen)",
               {}});
    return read;
}

}  // namespace

bool checkListFile(const System& os, const std::string& path, CheckSettings settings,
                   const std::function<void(const Finding&)>& onFinding, long long& lines,
                   std::string& error, bool forceList) {
    Walk walk{os, onFinding, {path}};
    const Source source = [&](const std::function<void(std::string_view)>& onPiece,
                              std::string& e) { return readFilePieces(os, path, onPiece, e); };
    // The checked file is named by the caller; findings of the files it names carry theirs.
    return checkSource(walk, source, {}, settings, forceList, 0, lines, error);
}

std::vector<Finding> checkListBytes(const System& os, std::string_view bytes,
                                    CheckSettings settings) {
    std::vector<Finding> all;
    const std::function<void(const Finding&)> onFinding = [&](const Finding& f) {
        all.push_back(f);
    };
    Walk walk{os, onFinding, {}};
    const Source source = [&](const std::function<void(std::string_view)>& onPiece, std::string&) {
        onPiece(bytes);
        return true;
    };
    long long lines = 0;
    std::string error;
    if (!checkSource(walk, source, {}, settings, false, 0, lines, error))
        all.push_back({0, error, {}});
    return all;
}

}  // namespace wegnetz::cli
