#include "cli/possible_paths.h"

namespace wegnetz::cli {

namespace {

// The longest name of one directory: 255 bytes on the file systems of Linux, 255 UTF-16 units
// on Windows; and the longest whole path Windows takes, in UTF-16 units.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestWindowsPath = 32'767;

bool isSep(char c, PathStyle style) { return c == style.separator || (style.windows && c == '/'); }

// How long a piece of a UTF-8 text counts: its bytes, or on Windows its UTF-16 units (a
// character beyond the first plane takes two; a byte that starts none, one).
std::size_t units(std::string_view s, PathStyle style) {
    if (!style.windows) return s.size();
    std::size_t n = 0;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) ++n;
        if (b >= 0xF0) ++n;
    }
    return n;
}

constexpr const char* kHoldsNul = "der Pfad enthält ein Nullzeichen";
constexpr const char* kNameTooLong = "ein Name im Pfad ist länger als 255 Zeichen";

// True when the path is the name below a folder's path, with one separator between them.
bool endsWithName(std::string_view path, std::string_view name, PathStyle style) {
    return !name.empty() && path.size() > name.size() &&
           path.substr(path.size() - name.size()) == name &&
           isSep(path[path.size() - name.size() - 1], style);
}

}  // namespace

std::string whyNoDirectory(std::string_view path, PathStyle style) {
    if (path.find('\0') != std::string_view::npos) return kHoldsNul;
    if (style.windows && units(path, style) > kLongestWindowsPath)
        return "der Pfad ist länger als 32.767 Zeichen";
    for (std::size_t i = 0; i < path.size();) {
        std::size_t j = i;
        while (j < path.size() && !isSep(path[j], style)) ++j;
        if (units(path.substr(i, j - i), style) > kLongestName) return kNameTooLong;
        i = j + 1;
    }
    return {};
}

std::string whyNoSubdirectory(std::string_view path, std::string_view name, PathStyle style) {
    // Without a whole path to check on Windows: a path of no more bytes than that cannot hold
    // more UTF-16 units.
    if (!endsWithName(path, name, style) || (style.windows && path.size() > kLongestWindowsPath))
        return whyNoDirectory(path, style);
    if (name.find('\0') != std::string_view::npos) return kHoldsNul;
    for (const char c : name)
        if (isSep(c, style)) return whyNoDirectory(path, style);
    if (units(name, style) > kLongestName) return kNameTooLong;
    return {};
}

void PossiblePathsLister::list(const ListingRequest& request, Listing& out) const {
    // A folder listed through its open parent is a child of a folder this lister let through:
    // only its own name is new. On a deep tree the whole path is thousands of bytes.
    const std::string why = request.parent ? whyNoSubdirectory(request.path, request.name, style_)
                                           : whyNoDirectory(request.path, style_);
    if (why.empty()) {
        inner_->list(request, out);
        return;
    }
    out.names.clear();
    out.open.reset();
    out.reason.clear();
    out.status = ListingStatus::NotADirectory;
}

}  // namespace wegnetz::cli
