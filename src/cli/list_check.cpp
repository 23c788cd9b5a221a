#include "cli/list_check.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "cli/message_text.h"
#include "core/engine/dir_exists.h"
#include "core/engine/duplicates.h"
#include "core/os/paths.h"

namespace wegnetz::cli {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9'); }

// A control character as the messages show it: "\t", "\x1b".
std::string shownControl(unsigned char c) {
    if (c == '\t') return "\\t";
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    return buf;
}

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

// The path as Windows compares folder names: letter case folded, "/" read as "\", a closing
// separator dropped (except the one of a drive's root, "P:" being another folder than "P:\").
std::string windowsKey(std::string_view path) {
    std::string out = windowsNameKey(path);
    while (out.size() > 1 && out.back() == '\\' && !(out.size() == 3 && out[1] == ':'))
        out.pop_back();
    return out;
}

// The drive ("P:\\") or share ("\\\\server\\cad") a client's path begins with, as --map would
// name it.
std::string clientRoot(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2)) + '\\';
    std::size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
        if (part > 0) ++end;
        while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    }
    return std::string(path.substr(0, end));
}

}  // namespace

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

ListChecker::ListChecker(const System& os, CheckSettings settings)
    : os_(os), settings_(std::move(settings)) {}

std::vector<Finding> ListChecker::line(std::string_view bytes) {
    const long long number = ++lines_;
    std::vector<Finding> out;
    auto report = [&](std::string text) { out.push_back({number, std::move(text)}); };

    const bool marked = number == 1 && bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (marked) {
        // The CAD system reads the mark as the first characters of the line; the rest of the
        // line is checked as it would be read without it.
        bytes.remove_prefix(kByteOrderMark.size());
        std::string text =
            "die Datei beginnt mit einer UTF-8-Bytereihenfolgemarke (BOM); Pro/ENGINEER liest "
            "sie als Teil der ersten Zeile";
        if (!bytes.empty() && bytes.front() == '!') text += ", der Kommentar wird so zum Pfad";
        report(std::move(text));
    }
    const std::string line = os_.fromAnsi(std::string(bytes));

    // The reader drops blanks at the end of a line (a blank after a closing backslash is even
    // the documented way to write one).
    std::string_view path = line;
    while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
    if (path.empty()) {
        // After a mark the first line holds the mark's characters: not empty to the reader.
        if (number == 1 && !marked)
            report("die erste Zeile ist leer; die Liste darf nicht mit einer Leerzeile beginnen");
        return out;
    }
    if (isCommentLine(path) || isMapkeyLine(path)) return out;
    const auto firstOther = path.find_first_not_of(' ');
    if (path[firstOther] == '!') {
        report("Leerzeichen vor „!“: die Zeile ist kein Kommentar und wird als Pfad gelesen");
        return out;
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
    } else if (needsQuotes(path)) {
        report(
            "Leerzeichen, Komma oder Semikolon ohne Anführungszeichen; der Pfad wird dort "
            "abgeschnitten");
    }
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20) {
            report("Steuerzeichen " + shownControl(u) + " im Pfad");
            break;
        }
    }
    if (path.find('"') != std::string_view::npos) report("Anführungszeichen („\"“) im Pfad");
    const std::size_t length = characterCount(path);
    if (length > kMaxPathCharacters)
        report("der Pfad ist " + std::to_string(length) + " Zeichen lang, höchstens " +
               std::to_string(kMaxPathCharacters) + " werden gelesen");

    checkPath(std::string(path), out);
    for (auto& f : out) f.line = number;

    // Windows compares folder names ignoring case and a closing separator; so does every
    // drive or server path, wherever the list is checked.
    const bool windowsNames = settings_.style.windows || isDrivePath(path);
    // The spelling tells an exact repeat from another spelling of the same folder; a hash
    // is enough for that, the key itself decides what is a duplicate.
    const auto spelling = static_cast<std::uint32_t>(std::hash<std::string_view>{}(path));
    const auto first =
        seen_.insert(windowsNames ? windowsKey(path) : std::string(path), number, spelling);
    if (first) {
        if (first->spelling == spelling)
            report("doppelt: derselbe Pfad steht schon in Zeile " + std::to_string(first->line));
        else
            report("doppelt: dasselbe Verzeichnis wie Zeile " + std::to_string(first->line) +
                   ", andere Schreibweise");
    }
    return out;
}

// Whether the folder a path names exists, looked for where the CAD system would look.
void ListChecker::checkPath(const std::string& written, std::vector<Finding>& out) {
    auto report = [&](std::string text) { out.push_back({0, std::move(text)}); };
    const Expansion expanded = expandVariables(written, settings_.environment);
    if (!expanded.unset.empty()) {
        for (const auto& name : expanded.unset)
            report("die Umgebungsvariable " + shownInFinding(name) + " ist nicht gesetzt");
        return;
    }
    std::string tested = unmappedLine(expanded.path, settings_.mappings, settings_.style);
    std::string where;
    if (!isAbsolutePath(tested, settings_.style)) {
        if (!settings_.style.windows && isDrivePath(tested)) {
            report("ein Laufwerks- oder Netzwerkpfad, hier nicht zu prüfen (--map ORDNER=" +
                   shownInFinding(clientRoot(tested)) + " nennt den Ordner, der hier dafür steht)");
            return;
        }
        tested = absoluteStartPath(tested, settings_.relativeTo, settings_.style);
        where = " (relativ zum Startordner " + shownInFinding(settings_.relativeTo) + " gesucht)";
    } else if (tested != written) {
        where = " (gesucht als " + shownInFinding(tested) + ")";
    }
    // The system call would stop at a NUL and find the folder before it.
    if (tested.find('\0') != std::string::npos || !DirExists(os_, tested))
        report("das Verzeichnis existiert nicht" + where);
}

void LineSplitter::feed(std::string_view bytes,
                        const std::function<void(std::string_view)>& onLine) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        // The LF of a CR LF whose CR ended the last piece.
        if (i == 0 && c == '\n' && afterCr_) {
            afterCr_ = false;
            start = 1;
            continue;
        }
        afterCr_ = false;
        if (partial_.empty()) {
            onLine(bytes.substr(start, i - start));
        } else {
            partial_.append(bytes.substr(start, i - start));
            onLine(partial_);
            partial_.clear();
        }
        if (c == '\r') {
            if (i + 1 < bytes.size()) {
                if (bytes[i + 1] == '\n') ++i;
            } else {
                afterCr_ = true;
            }
        }
        start = i + 1;
    }
    if (start < bytes.size()) {
        afterCr_ = false;
        partial_.append(bytes.substr(start));
    }
}

void LineSplitter::finish(const std::function<void(std::string_view)>& onLine) {
    if (!partial_.empty()) onLine(partial_);
    partial_.clear();
    afterCr_ = false;
}

std::vector<Finding> checkListBytes(const System& os, std::string_view bytes,
                                    CheckSettings settings) {
    ListChecker checker(os, std::move(settings));
    std::vector<Finding> all;
    const auto onLine = [&](std::string_view line) {
        for (auto& f : checker.line(line)) all.push_back(std::move(f));
    };
    LineSplitter splitter;
    splitter.feed(bytes, onLine);
    splitter.finish(onLine);
    return all;
}

bool checkListFile(const System& os, const std::string& path, CheckSettings settings,
                   const std::function<void(const Finding&)>& onFinding, long long& lines,
                   std::string& error) {
    ListChecker checker(os, std::move(settings));
    const auto onLine = [&](std::string_view line) {
        for (const auto& f : checker.line(line)) onFinding(f);
    };
    LineSplitter splitter;
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    // A folder opens as a stream of no lines on some systems; it is no list to pass.
    if (!in || DirExists(os, path)) {
        // The stream knows no reason; the system's whole-file read names it in the user's
        // language, and on a file that cannot be opened it fails before reading anything.
        std::string bytes;
        if (!os.readFile(path, bytes, error)) return false;
        // Readable after all (it came back meanwhile): check what was read.
        splitter.feed(bytes, onLine);
    } else {
        std::string piece(std::size_t{1} << 20, '\0');
        while (in) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got > 0) splitter.feed(std::string_view(piece.data(), got), onLine);
        }
        if (in.bad()) {
            error = "Lesefehler";
            return false;
        }
    }
    splitter.finish(onLine);
    lines = checker.lines();
    return true;
}

}  // namespace wegnetz::cli
