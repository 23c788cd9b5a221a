#include "cli/list_check.h"

#include <string_view>
#include <unordered_map>

#include "cli/path_rules.h"
#include "core/engine/dir_exists.h"

namespace wegnetz::cli {

namespace {

std::size_t characterCount(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool isBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::vector<Finding> checkListLines(const System& os, const std::vector<std::string>& lines) {
    std::vector<Finding> found;
    // First line of each path seen, to name it in a duplicate's finding.
    std::unordered_map<std::string_view, int> firstSeen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        const std::string& line = lines[i];
        auto report = [&](std::string text) { found.push_back({number, std::move(text)}); };

        if (i == 0 && isBlankLine(line)) {
            report("die erste Zeile ist leer; die Liste darf nicht mit einer Leerzeile beginnen");
            continue;
        }
        if (isBlankLine(line) || isCommentLine(line) || isMapkeyLine(line)) continue;

        std::string_view path = line;
        const bool quoted = line.size() >= 2 && line.front() == '"' && line.back() == '"';
        if (quoted) {
            path = path.substr(1, path.size() - 2);
        } else if (needsQuotes(line)) {
            report(
                "Leerzeichen, Komma oder Semikolon ohne Anführungszeichen; der Pfad wird dort "
                "abgeschnitten");
        }
        const std::size_t length = characterCount(path);
        if (length > kMaxPathCharacters)
            report("der Pfad ist " + std::to_string(length) + " Zeichen lang, höchstens " +
                   std::to_string(kMaxPathCharacters) + " werden gelesen");
        if (path.find('%') != std::string_view::npos)
            report("„%“ im Pfad wird als Beginn einer Variablen gelesen");
        if (!DirExists(os, std::string(path))) report("das Verzeichnis existiert nicht");
        const auto [it, fresh] = firstSeen.emplace(path, number);
        if (!fresh)
            report("doppelt: derselbe Pfad steht schon in Zeile " + std::to_string(it->second));
    }
    return found;
}

}  // namespace wegnetz::cli
