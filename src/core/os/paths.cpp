#include "core/os/paths.h"

#include "core/os/case_fold.h"

namespace wegnetz {

bool directoryNameLess(const std::string& a, const std::string& b) {
    const int folded = compareFolded(a, b);
    if (folded != 0) return folded < 0;
    return a < b;
}

std::string joinPath(char sep, const std::string& dir, const std::string& name) {
    std::string joined;
    joined.reserve(dir.size() + 1 + name.size());
    joined += dir;
    if (joined.empty() || joined.back() != sep) joined += sep;
    joined += name;
    return joined;
}

std::string joinPath(const System& os, const std::string& dir, const std::string& name) {
    return joinPath(os.separator(), dir, name);
}

std::string withoutClosingSeparator(const System& os, std::string text) {
    while (text.size() > 1 && text.back() == os.separator() && !os.isRoot(text)) text.pop_back();
    return text;
}

}  // namespace wegnetz
