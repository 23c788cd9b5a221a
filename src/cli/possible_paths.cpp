#include "cli/possible_paths.h"

#include "core/os/utf8.h"

namespace wegnetz::cli {

namespace {

// The longest name of one directory: 255 bytes on the file systems of Linux, 255 UTF-16 units
// on Windows; and the longest whole path Windows takes, in UTF-16 units.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestWindowsPath = 32'767;

// How long a piece of a UTF-8 text counts: its bytes, or on Windows its UTF-16 units.
std::size_t units(std::string_view s, PathStyle style) {
    return style.windows ? utf16Length(s) : s.size();
}

constexpr const char* kHoldsNul = "der Pfad enthält ein Nullzeichen";
constexpr const char* kNameTooLong = "ein Name im Pfad ist länger als 255 Zeichen";

// True when the path is the name below a folder's path, with one separator between them.
bool endsWithName(std::string_view path, std::string_view name, PathStyle style) {
    return !name.empty() && path.size() > name.size() &&
           path.substr(path.size() - name.size()) == name &&
           style.isSeparator(path[path.size() - name.size() - 1]);
}

}  // namespace

std::string whyNoDirectory(std::string_view path, PathStyle style) {
    if (path.find('\0') != std::string_view::npos) return kHoldsNul;
    if (style.windows && units(path, style) > kLongestWindowsPath)
        return "der Pfad ist länger als 32.767 Zeichen";
    for (std::size_t i = 0; i < path.size();) {
        std::size_t j = i;
        while (j < path.size() && !style.isSeparator(path[j])) ++j;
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
        if (style.isSeparator(c)) return whyNoDirectory(path, style);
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
