#include "cli/path_rules.h"

#include <algorithm>

#include "core/engine/duplicates.h"
#include "core/os/case_fold.h"

namespace wegnetz::cli {

namespace {

bool isSep(char c, PathStyle style) { return c == style.separator || (style.windows && c == '/'); }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// How many bytes of `entry` the prefix covers, or npos when the entry does not begin with it.
// On Windows letters compare by the fold the directory order uses, and "\" and "/" alike; a
// fold may change how many bytes a letter takes, so the two are walked character by character.
std::size_t prefixMatch(std::string_view prefix, std::string_view entry, PathStyle style) {
    if (!style.windows)
        return entry.substr(0, prefix.size()) == prefix ? prefix.size() : std::string_view::npos;
    std::size_t i = 0, k = 0;
    while (i < prefix.size()) {
        if (k >= entry.size()) return std::string_view::npos;
        if (isSep(prefix[i], style) || isSep(entry[k], style)) {
            if (!isSep(prefix[i], style) || !isSep(entry[k], style)) return std::string_view::npos;
            ++i;
            ++k;
            continue;
        }
        if (foldCase(nextCharacter(prefix, i)) != foldCase(nextCharacter(entry, k)))
            return std::string_view::npos;
    }
    return k;
}

// The part of an absolute path that names its root, and whether the path is absolute:
// "/" on POSIX; "C:\" or "\\server\share\" on Windows.
std::size_t rootLength(std::string_view p, PathStyle style, bool& absolute) {
    absolute = false;
    if (!style.windows) {
        absolute = !p.empty() && p[0] == '/';
        return absolute ? 1 : 0;
    }
    if (p.size() >= 3 && isLetter(p[0]) && p[1] == ':' && isSep(p[2], style)) {
        absolute = true;
        return 3;
    }
    if (p.size() >= 2 && isSep(p[0], style) && isSep(p[1], style)) {
        // \\server\share\ : the server and the share belong to the root.
        std::size_t i = 2;
        int parts = 0;
        while (i < p.size() && parts < 2) {
            while (i < p.size() && !isSep(p[i], style)) ++i;
            ++parts;
            if (i < p.size()) ++i;
        }
        absolute = true;
        return i;
    }
    return 0;
}

}  // namespace

std::string absoluteStartPath(std::string_view path, std::string_view currentDirectory,
                              PathStyle style) {
    std::string whole;
    bool absolute = false;
    rootLength(path, style, absolute);
    if (absolute) {
        whole.assign(path);
    } else if (style.windows && path.size() >= 2 && isLetter(path[0]) && path[1] == ':') {
        // "C:lib" is relative to the current directory of that drive, which only the command
        // shell keeps; take it from the drive's root, the nearest thing a program can know.
        whole = std::string(path.substr(0, 2)) + style.separator + std::string(path.substr(2));
    } else if (style.windows && !path.empty() && isSep(path[0], style)) {
        // "\lib" lies on the drive of the current directory.
        whole = std::string(currentDirectory.substr(0, 2)) + std::string(path);
    } else {
        whole.assign(currentDirectory);
        whole += style.separator;
        whole += path;
    }
    if (style.windows) std::replace(whole.begin(), whole.end(), '/', '\\');

    const std::size_t root = rootLength(whole, style, absolute);
    std::string out = whole.substr(0, root);
    // The root of a UNC path is written with one closing separator.
    if (style.windows && !out.empty() && out.size() > 3 && !isSep(out.back(), style))
        out += style.separator;
    std::vector<std::string> parts;
    std::size_t i = root;
    while (i <= whole.size()) {
        std::size_t j = i;
        while (j < whole.size() && !isSep(whole[j], style)) ++j;
        const std::string part = whole.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k > 0) out += style.separator;
        out += parts[k];
    }
    // Only a drive's root keeps its closing separator; a UNC share is named without it, as the
    // directory list shows it.
    if (!parts.empty()) return out;
    if (style.windows && out.size() > 3) out.pop_back();
    return out;
}

bool isUncWithoutShare(std::string_view path, PathStyle style) {
    if (!style.windows || path.size() < 2 || !isSep(path[0], style) || !isSep(path[1], style))
        return false;
    std::size_t i = 2;
    while (i < path.size() && !isSep(path[i], style)) ++i;
    while (i < path.size() && isSep(path[i], style)) ++i;
    return i == path.size();
}

bool parseMapping(std::string_view text, PathMapping& out) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    out.prefix.assign(text.substr(0, eq));
    out.replacement.assign(text.substr(eq + 1));
    return true;
}

std::string mappedEntry(const std::string& entry, const std::vector<PathMapping>& mappings,
                        PathStyle style) {
    const PathMapping* best = nullptr;
    std::size_t bestLength = 0;
    std::size_t bestMatched = 0;
    for (const auto& m : mappings) {
        // A prefix given with a closing separator means the same folder.
        std::string_view prefix = m.prefix;
        while (prefix.size() > 1 && isSep(prefix.back(), style)) prefix.remove_suffix(1);
        const std::size_t matched = prefixMatch(prefix, entry, style);
        if (matched == std::string_view::npos) continue;
        // "/srv/cad" is no prefix of "/srv/cadx"; a root prefix ends with its separator.
        const bool boundary =
            matched == entry.size() || isSep(prefix.back(), style) || isSep(entry[matched], style);
        if (!boundary) continue;
        if (best == nullptr || prefix.size() > bestLength) {
            best = &m;
            bestLength = prefix.size();
            bestMatched = matched;
        }
    }
    if (best == nullptr) return entry;

    const std::string& rep = best->replacement;
    const bool bareDrive = rep.size() == 2 && isLetter(rep[0]) && rep[1] == ':';
    char sep = style.separator;
    const auto firstSep = rep.find_first_of("\\/");
    if (firstSep != std::string::npos) {
        sep = rep[firstSep];
    } else if (bareDrive) {
        sep = '\\';
    }
    std::string rest = entry.substr(bestMatched);
    for (auto& c : rest)
        if (isSep(c, style)) c = sep;
    // "P:" alone is the current folder of drive P to Windows, not its root.
    if (bareDrive && rest.find_first_not_of(sep) == std::string::npos) return rep + sep;
    std::string out = rep;
    // One separator between the replacement and the rest, whichever side brings it.
    const bool repEnds = !out.empty() && (out.back() == '\\' || out.back() == '/');
    if (!rest.empty() && rest.front() == sep) {
        if (repEnds) rest.erase(0, 1);
    } else if (!rest.empty() && !repEnds && !out.empty()) {
        out += sep;
    }
    out += rest;
    return out;
}

bool needsQuotes(std::string_view line) {
    return line.find_first_of(" ,;") != std::string_view::npos;
}

bool isCommentLine(std::string_view line) { return !line.empty() && line.front() == '!'; }

std::string quotedEntry(const std::string& line) {
    if (line.empty() || isCommentLine(line) || isMapkeyLine(line) || !needsQuotes(line))
        return line;
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') return line;
    return '"' + line + '"';
}

bool isAbsolutePath(std::string_view path, PathStyle style) {
    bool absolute = false;
    rootLength(path, style, absolute);
    return absolute;
}

bool isDrivePath(std::string_view path) {
    constexpr PathStyle windows{'\\', true};
    if (path.size() >= 2 && isLetter(path[0]) && path[1] == ':')
        return path.size() == 2 || isSep(path[2], windows);
    return path.size() >= 3 && isSep(path[0], windows) && isSep(path[1], windows) &&
           !isSep(path[2], windows);
}

std::string unmappedLine(const std::string& line, const std::vector<PathMapping>& mappings,
                         PathStyle style) {
    constexpr PathStyle windows{'\\', true};
    const PathMapping* best = nullptr;
    std::size_t bestLength = 0;
    PathStyle bestStyle = style;
    for (const auto& m : mappings) {
        const bool windowsSide =
            isDrivePath(m.replacement) || m.replacement.find('\\') != std::string::npos;
        const PathStyle side = windowsSide ? windows : style;
        std::string_view rep = m.replacement;
        while (rep.size() > 1 && isSep(rep.back(), side)) rep.remove_suffix(1);
        if (rep.empty()) continue;
        const std::size_t covered = prefixMatch(rep, line, side);
        if (covered == std::string_view::npos) continue;
        // "P:\teile" begins no line "P:\teilex"; a root replacement ("/") ends with its
        // separator.
        const bool boundary =
            covered == line.size() || isSep(rep.back(), side) || isSep(line[covered], side);
        if (!boundary || (best != nullptr && covered <= bestLength)) continue;
        best = &m;
        bestLength = covered;
        bestStyle = side;
    }
    if (best == nullptr) return line;

    std::string out = best->prefix;
    std::string rest = line.substr(bestLength);
    for (auto& c : rest)
        if (isSep(c, bestStyle)) c = style.separator;
    // "P:\" is the prefix's folder itself, named as the prefix names it.
    if (rest.find_first_not_of(style.separator) == std::string::npos) rest.clear();
    const bool prefixEnds = !out.empty() && isSep(out.back(), style);
    if (!rest.empty() && rest.front() == style.separator) {
        if (prefixEnds) rest.erase(0, 1);
    } else if (!rest.empty() && !prefixEnds) {
        out += style.separator;
    }
    out += rest;
    return out;
}

}  // namespace wegnetz::cli
