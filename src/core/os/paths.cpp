/*
 * Resolves and compares path texts by string work alone; no file is touched, and a System is asked
 * only for its separator and root rule. Everything rests on rootLength, which splits a path into a
 * root and the components after it. absoluteStartPath first builds one absolute text, then unifies
 * separators, measures the root and rebuilds the rest from a stack of components. The name
 * functions instead fold letter case, for sorting or for equality.
 */
#include "core/os/paths.h"

#include <algorithm>
#include <vector>

#include "core/os/case_fold.h"
#include "core/os/system.h"
#include "core/os/utf8.h"

namespace wegnetz {

namespace {

// ASCII ranges only, so neither the locale nor a byte of a multi-byte UTF-8 character can make a
// drive letter.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::size_t PathStyle::rootLength(std::string_view p) const {
    if (!windows) return !p.empty() && p[0] == '/' ? 1 : 0;
    if (p.size() >= 3 && beginsWithDrive(p) && isSeparator(p[2])) return 3;
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1])) {
        // \\server\share\ : the server and the share belong to the root.
        std::size_t i = 2;
        int parts = 0;
        // For "\\srv\lib\a" the first pass stops at 5 and steps to 6, the second stops at 9 and
        // steps to 10, the length of "\\srv\lib\". A bare "\\srv" ends the loop early and gives 5.
        while (i < p.size() && parts < 2) {
            while (i < p.size() && !isSeparator(p[i])) ++i;
            ++parts;
            if (i < p.size()) ++i;
        }
        return i;
    }
    return 0;
}

bool PathStyle::isRoot(std::string_view p) const {
    if (!windows) return p.size() == 1 && p[0] == separator;
    // Compares with the separator itself, not isSeparator: "C:/" has a root length of 3 but is no
    // root here.
    return p.size() == 3 && beginsWithDrive(p) && p[2] == separator;
}

bool beginsWithDrive(std::string_view path) {
    return path.size() >= 2 && isLetter(path[0]) && path[1] == ':';
}

bool isDrivePath(std::string_view path) {
    if (beginsWithDrive(path)) return path.size() == 2 || kWindowsStyle.isSeparator(path[2]);
    return path.size() >= 3 && kWindowsStyle.isSeparator(path[0]) &&
           kWindowsStyle.isSeparator(path[1]) && !kWindowsStyle.isSeparator(path[2]);
}

std::string absoluteStartPath(std::string_view path, std::string_view currentDirectory,
                              PathStyle style) {
    std::string whole;
    if (style.isAbsolute(path)) {
        whole.assign(path);
    } else if (style.windows && beginsWithDrive(path)) {
        // "C:lib" is relative to the current directory of that drive, which only the command
        // shell keeps; take it from the drive's root, the nearest thing a program can know.
        whole = std::string(path.substr(0, 2)) + style.separator + std::string(path.substr(2));
    } else if (style.windows && !path.empty() && style.isSeparator(path[0])) {
        // "\lib" lies on the drive or the share of the current directory.
        whole = std::string(currentDirectory.substr(0, style.rootLength(currentDirectory))) +
                std::string(path);
    } else {
        whole.assign(currentDirectory);
        // A current directory that already ends in a separator yields two in a row; the empty
        // component between them is dropped below.
        whole += style.separator;
        whole += path;
    }
    if (style.windows) std::replace(whole.begin(), whole.end(), '/', '\\');

    const std::size_t root = style.rootLength(whole);
    std::string out = whole.substr(0, root);
    // The root of a UNC path is written with one closing separator.
    if (style.windows && !out.empty() && out.size() > 3 && !style.isSeparator(out.back()))
        out += style.separator;
    std::vector<std::string> parts;
    std::size_t i = root;
    // `<=` is safe: at i == size substr gives an empty part, which is skipped, and i then becomes
    // size + 1 and ends the loop.
    while (i <= whole.size()) {
        std::size_t j = i;
        while (j < whole.size() && !style.isSeparator(whole[j])) ++j;
        const std::string part = whole.substr(i, j - i);
        if (part == "..") {
            // With nothing left to take back, ".." is ignored, so "C:\..\lib" becomes "C:\lib" and
            // the root is never eaten.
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
    if (!style.windows || path.size() < 2 || !style.isSeparator(path[0]) ||
        !style.isSeparator(path[1]))
        return false;
    std::size_t i = 2;
    while (i < path.size() && !style.isSeparator(path[i])) ++i;
    while (i < path.size() && style.isSeparator(path[i])) ++i;
    // True only if nothing follows the separators after the server: "\\srv\" ends at 6, its size,
    // while "\\srv\lib" stops at 6 of 9.
    return i == path.size();
}

bool directoryNameLess(const std::string& a, const std::string& b) {
    const int folded = compareFolded(a, b);
    if (folded != 0) return folded < 0;
    // Names equal but for case still need an order: "Lib" comes before "lib", as 'L' is the
    // smaller byte.
    return a < b;
}

std::string windowsNameKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        // nextCharacter moves `i` on, which is why the loop header has no step.
        const char32_t c = nextCharacter(path, i);
        appendUtf8(key, c == U'/' ? U'\\' : foldCase(c));
    }
    return key;
}

std::string joinPath(char sep, const std::string& dir, const std::string& name) {
    std::string joined;
    joined.reserve(dir.size() + 1 + name.size());
    joined += dir;
    // An empty `dir` also gets the separator, so "lib" joined to "" with '/' becomes "/lib".
    if (joined.empty() || joined.back() != sep) joined += sep;
    joined += name;
    return joined;
}

std::string joinPath(const System& os, const std::string& dir, const std::string& name) {
    return joinPath(os.separator(), dir, name);
}

// The root test is repeated before each removal, so "C:\\" loses one backslash and stops at "C:\";
// a lone separator stays because of the size check.
std::string withoutClosingSeparator(const System& os, std::string text) {
    while (text.size() > 1 && text.back() == os.separator() && !os.isRoot(text)) text.pop_back();
    return text;
}

}  // namespace wegnetz
