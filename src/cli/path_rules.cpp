#include "cli/path_rules.h"

#include "core/os/case_fold.h"

namespace wegnetz::cli {

namespace {

// How many bytes of `entry` the prefix covers, or npos when the entry does not begin with it.
// On Windows letters compare by the fold the directory order uses, and "\" and "/" alike; a
// fold may change how many bytes a letter takes, so the two are walked character by character.
std::size_t prefixMatch(std::string_view prefix, std::string_view entry, PathStyle style) {
    if (!style.windows)
        return entry.substr(0, prefix.size()) == prefix ? prefix.size() : std::string_view::npos;
    std::size_t i = 0, k = 0;
    while (i < prefix.size()) {
        if (k >= entry.size()) return std::string_view::npos;
        if (style.isSeparator(prefix[i]) || style.isSeparator(entry[k])) {
            if (!style.isSeparator(prefix[i]) || !style.isSeparator(entry[k]))
                return std::string_view::npos;
            ++i;
            ++k;
            continue;
        }
        if (foldCase(nextCharacter(prefix, i)) != foldCase(nextCharacter(entry, k)))
            return std::string_view::npos;
    }
    return k;
}

}  // namespace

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
        while (prefix.size() > 1 && style.isSeparator(prefix.back())) prefix.remove_suffix(1);
        const std::size_t matched = prefixMatch(prefix, entry, style);
        if (matched == std::string_view::npos) continue;
        // "/srv/cad" is no prefix of "/srv/cadx"; a root prefix ends with its separator.
        const bool boundary = matched == entry.size() || style.isSeparator(prefix.back()) ||
                              style.isSeparator(entry[matched]);
        if (!boundary) continue;
        if (best == nullptr || prefix.size() > bestLength) {
            best = &m;
            bestLength = prefix.size();
            bestMatched = matched;
        }
    }
    if (best == nullptr) return entry;

    const std::string& rep = best->replacement;
    const bool bareDrive = rep.size() == 2 && beginsWithDrive(rep);
    char sep = style.separator;
    const auto firstSep = rep.find_first_of("\\/");
    if (firstSep != std::string::npos) {
        sep = rep[firstSep];
    } else if (bareDrive) {
        sep = '\\';
    }
    std::string rest = entry.substr(bestMatched);
    for (auto& c : rest)
        if (style.isSeparator(c)) c = sep;
    // "P:" alone is the current folder of drive P to Windows, not its root.
    if (bareDrive && rest.find_first_not_of(sep) == std::string::npos) return rep + sep;
    std::string out = rep;
    // One separator between the replacement and the rest, whichever side brings it.
    const bool repEnds = !out.empty() && kWindowsStyle.isSeparator(out.back());
    if (!rest.empty() && rest.front() == sep) {
        if (repEnds) rest.erase(0, 1);
    } else if (!rest.empty() && !repEnds && !out.empty()) {
        out += sep;
    }
    out += rest;
    return out;
}

std::string unmappedLine(const std::string& line, const std::vector<PathMapping>& mappings,
                         PathStyle style) {
    const PathMapping* best = nullptr;
    std::size_t bestLength = 0;
    PathStyle bestStyle = style;
    for (const auto& m : mappings) {
        const bool windowsSide =
            isDrivePath(m.replacement) || m.replacement.find('\\') != std::string::npos;
        const PathStyle side = windowsSide ? kWindowsStyle : style;
        std::string_view rep = m.replacement;
        while (rep.size() > 1 && side.isSeparator(rep.back())) rep.remove_suffix(1);
        if (rep.empty()) continue;
        const std::size_t covered = prefixMatch(rep, line, side);
        if (covered == std::string_view::npos) continue;
        // "P:\teile" begins no line "P:\teilex"; a root replacement ("/") ends with its
        // separator.
        const bool boundary = covered == line.size() || side.isSeparator(rep.back()) ||
                              side.isSeparator(line[covered]);
        if (!boundary || (best != nullptr && covered <= bestLength)) continue;
        best = &m;
        bestLength = covered;
        bestStyle = side;
    }
    if (best == nullptr) return line;

    std::string out = best->prefix;
    std::string rest = line.substr(bestLength);
    for (auto& c : rest)
        if (bestStyle.isSeparator(c)) c = style.separator;
    // "P:\" is the prefix's folder itself, named as the prefix names it.
    if (rest.find_first_not_of(style.separator) == std::string::npos) rest.clear();
    const bool prefixEnds = !out.empty() && style.isSeparator(out.back());
    if (!rest.empty() && rest.front() == style.separator) {
        if (prefixEnds) rest.erase(0, 1);
    } else if (!rest.empty() && !prefixEnds) {
        out += style.separator;
    }
    out += rest;
    return out;
}

}  // namespace wegnetz::cli
