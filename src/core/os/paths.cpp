/*
 * Works on path text alone, asking the system object only for its separator and whether a text is
 * a root.
 */
#include "core/os/paths.h"

#include "core/os/case_fold.h"
#include "core/os/utf8.h"

namespace wegnetz {

bool directoryNameLess(const std::string& a, const std::string& b) {
    const int folded = compareFolded(a, b);
    if (folded != 0) return folded < 0;
    // Names that differ only in case still get a fixed order: "Ab" comes before "ab".
    return a < b;
}

std::string windowsNameKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        // Moves i past the character it read; the loop has no step of its own.
        const char32_t c = nextCharacter(path, i);
        appendUtf8(key, c == U'/' ? U'\\' : foldCase(c));
    }
    return key;
}

std::string joinPath(char sep, const std::string& dir, const std::string& name) {
    std::string joined;
    joined.reserve(dir.size() + 1 + name.size());
    joined += dir;
    // An empty dir gets the separator too: "" and "a" give "\a".
    if (joined.empty() || joined.back() != sep) joined += sep;
    joined += name;
    return joined;
}

std::string joinPath(const System& os, const std::string& dir, const std::string& name) {
    return joinPath(os.separator(), dir, name);
}

// Checks for a root before each removal, so "C:\\" stops at "C:\".
std::string withoutClosingSeparator(const System& os, std::string text) {
    while (text.size() > 1 && text.back() == os.separator() && !os.isRoot(text)) text.pop_back();
    return text;
}

}  // namespace wegnetz
