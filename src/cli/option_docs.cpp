#include "cli/option_docs.h"

#include <cstddef>
#include <vector>

namespace wegnetz::cli {

namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter that begins a word in the middle: a-z, or ä, ö, ü, ß in UTF-8.
bool startsLowercase(std::string_view s) {
    if (s.empty()) return false;
    if (s[0] >= 'a' && s[0] <= 'z') return true;
    return s.size() >= 2 && s[0] == '\xC3' &&
           (s[1] == '\xA4' || s[1] == '\xB6' || s[1] == '\xBC' || s[1] == '\x9F');
}

// The end of a line that breaks a word at a hyphen ("Anführungs-", "OEM-"): a letter, then the
// hyphen. UTF-8 letters end in a continuation byte.
bool endsInBrokenWord(std::string_view s) {
    if (s.size() < 2 || s.back() != '-') return false;
    const char before = s[s.size() - 2];
    return isAsciiLetter(before) || (static_cast<unsigned char>(before) & 0xC0) == 0x80;
}

// What may stand before a dash that begins an option's name, or a dash standing alone.
bool beginsWord(char before) {
    switch (before) {
        case ' ':
        case '(':
        case '"':
        case '[':
        case '/':
        case '\n':
            return true;
        default:
            // The last byte of „ (U+201E).
            return before == '\x9E';
    }
}

bool isNameChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-'; }

bool isOptionName(std::string_view word) {
    if (word == "--") return true;
    for (const OptionSpec& o : optionTable()) {
        if (word.size() == 2 && word[0] == '-' && o.shortName != 0 && word[1] == o.shortName)
            return true;
        if (word.size() > 2 && word.substr(0, 2) == "--" && word.substr(2) == o.longName)
            return true;
    }
    return false;
}

// Backslashes and every dash escaped: the text as it is typed.
std::string literal(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// A line that would begin with a control character of roff begins with a zero-width one.
std::string guardedLines(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

bool isExample(std::string_view line) { return line.substr(0, 12) == "wegnetz-lst "; }

void appendEntry(std::string& out, const std::string& heading, std::string_view details) {
    const std::string text = withExamplePaths(std::string(details));
    const std::vector<std::string_view> lines = linesOf(text);
    std::size_t firstExample = 0;
    while (firstExample < lines.size() && !isExample(lines[firstExample])) ++firstExample;
    std::string description;
    for (std::size_t i = 0; i < firstExample; ++i) {
        if (i > 0) description += '\n';
        description += lines[i];
    }
    out += ".TP\n" + heading + "\n";
    if (!description.empty()) out += roffText(description) + "\n";
    if (firstExample == lines.size()) return;
    std::string examples;
    for (std::size_t i = firstExample; i < lines.size(); ++i) examples += literal(lines[i]) + "\n";
    // Each on a line of its own at the text's indent, as --help shows them.
    out += ".nf\n" + guardedLines(examples) + ".fi\n";
}

}  // namespace

std::string roffText(std::string_view text) {
    // The lines joined as roff reads them, a word broken at a hyphen made whole again.
    std::string joined;
    for (const std::string_view line : linesOf(text)) {
        if (joined.empty()) {
            joined = line;
        } else if (endsInBrokenWord(joined)) {
            if (startsLowercase(line)) joined.pop_back();
            joined += line;
        } else {
            joined += '\n';
            joined += line;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < joined.size();) {
        const char c = joined[i];
        if (c == '\\') {
            out += "\\e";
            ++i;
            continue;
        }
        if (c != '-' || (i > 0 && !beginsWord(joined[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        // A dash that begins a word: an option's name, or a dash that stands for itself.
        std::size_t end = i;
        while (end < joined.size() && isNameChar(joined[end])) ++end;
        const std::string_view word = std::string_view(joined).substr(i, end - i);
        if (isOptionName(word))
            out += "\\fB" + literal(word) + "\\fR";
        else
            out += literal(word);
        i = end;
    }
    return guardedLines(out);
}

std::string manPageOptions() {
    std::string out;
    for (const OptionSpec& o : optionTable()) {
        std::string heading;
        if (o.shortName != 0) heading += std::string("\\fB\\-") + o.shortName + "\\fR, ";
        heading += "\\fB" + literal(std::string("--") + o.longName) + "\\fR";
        if (o.takesValue()) heading += std::string(" \\fI") + o.argument + "\\fR";
        appendEntry(out, heading, o.details);
    }
    appendEntry(out, "\\fB\\-\\-\\fR", kEndOfOptionsDetails);
    return out;
}

ValueKind valueKind(const OptionSpec& option) {
    if (!option.takesValue()) return ValueKind::None;
    const std::string_view argument = option.argument;
    if (argument == "DATEI") return ValueKind::File;
    if (argument == "ORDNER") return ValueKind::Folder;
    return ValueKind::Text;
}

namespace {

// Where `marker` stands as a line of its own (leading blanks aside) in `text`: the start of
// that line and the marker's place; npos unless there is exactly one such line.
struct MarkerLine {
    std::size_t lineStart = std::string_view::npos;
    std::size_t at = std::string_view::npos;
};
MarkerLine markerLine(std::string_view text, std::string_view marker) {
    MarkerLine found;
    int count = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, at + marker.size())) {
        std::size_t start = at;
        while (start > 0 && text[start - 1] == ' ') --start;
        const std::size_t end = at + marker.size();
        const bool alone =
            (start == 0 || text[start - 1] == '\n') && (end == text.size() || text[end] == '\n');
        if (!alone) continue;
        ++count;
        found = {start, at};
    }
    return count == 1 ? found : MarkerLine{};
}

std::size_t occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

}  // namespace

std::string manPage(std::string_view page) {
    const MarkerLine m = markerLine(page, kManOptionsMarker);
    if (m.at == std::string_view::npos || occurrences(page, kManOptionsMarker) != 1) return {};
    std::string out(page.substr(0, m.lineStart));
    out += manPageOptions();
    std::size_t rest = m.at + kManOptionsMarker.size();
    if (rest < page.size()) ++rest;  // the marker's line end
    out += page.substr(rest);
    return out;
}

std::string bashCompletion(std::string_view script) {
    const MarkerLine cases = markerLine(script, kCompletionCasesMarker);
    if (cases.at == std::string_view::npos || occurrences(script, kCompletionCasesMarker) != 1 ||
        occurrences(script, kCompletionOptionsMarker) != 1)
        return {};

    std::string words;
    std::string patterns[3];  // File, Folder, Text
    for (const OptionSpec& o : optionTable()) {
        std::string names;
        if (o.shortName != 0) names += std::string("-") + o.shortName + " ";
        names += std::string("--") + o.longName;
        words += (words.empty() ? "" : " ") + names;
        const ValueKind kind = valueKind(o);
        if (kind == ValueKind::None) continue;
        std::string& p = patterns[static_cast<int>(kind) - 1];
        for (std::string_view rest = names; !rest.empty();) {
            const std::size_t space = rest.find(' ');
            p += (p.empty() ? "" : " | ") + std::string(rest.substr(0, space));
            rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
        }
    }
    words += " --";

    const std::string indent(cases.at - cases.lineStart, ' ');
    // Each arm's lines, one string each (joined, they would look like a missing comma).
    constexpr std::string_view kFiles =
        "compopt -o filenames 2>/dev/null\n"
        "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "return\n";
    constexpr std::string_view kFolders =
        "compopt -o filenames 2>/dev/null\n"
        "mapfile -t COMPREPLY < <(compgen -d -- \"$cur\")\n"
        "return\n";
    constexpr std::string_view kNothing =
        "# Something to type (a pattern, a prefix, a number): nothing to offer.\n"
        "return\n";
    const std::string_view bodies[3] = {kFiles, kFolders, kNothing};
    std::string arms;
    for (int k = 0; k < 3; ++k) {
        if (patterns[k].empty()) continue;
        arms += indent + patterns[k] + ")\n";
        for (const std::string_view line : linesOf(bodies[k]))
            arms += indent + "    " + std::string(line) + "\n";
        arms += indent + "    ;;\n";
    }

    std::string out(script.substr(0, cases.lineStart));
    out += arms;
    std::size_t rest = cases.at + kCompletionCasesMarker.size();
    if (rest < script.size()) ++rest;
    out += script.substr(rest);
    out.replace(out.find(kCompletionOptionsMarker), kCompletionOptionsMarker.size(), words);
    return out;
}

}  // namespace wegnetz::cli
