/*
 * Filters another lister's result: the constructor sorts the patterns by whether they hold a
 * separator, and list() asks excluded() about each name the inner lister returned.
 */
#include "cli/excluding_lister.h"

#include <algorithm>

#include "cli/glob.h"

namespace wegnetz::cli {

ExcludingLister::ExcludingLister(std::shared_ptr<const DirectoryLister> inner,
                                 std::vector<std::string> patterns, char separator)
    : inner_(std::move(inner)), separator_(separator) {
    for (auto& p : patterns) {
        // The walk writes paths with the system's separator.
        if (kNamesIgnoreCase) std::replace(p.begin(), p.end(), '/', separator);
        // "/srv/cad/alt/" means the directory itself, and "alt/" the name alone.
        while (p.size() > 1 && p.back() == separator) p.pop_back();
        if (p.find(separator) == std::string::npos)
            namePatterns_.push_back(std::move(p));
        else
            pathPatterns_.push_back(std::move(p));
    }
}

bool ExcludingLister::excluded(std::string_view dir, const std::string& name) const {
    for (const auto& p : namePatterns_)
        if (globMatch(p, name, kNamesIgnoreCase)) return true;
    if (pathPatterns_.empty()) return false;
    std::string path(dir);
    // A root such as "/" already ends in the separator; a second one would give "//srv", which the
    // pattern "/srv" does not match.
    if (path.empty() || path.back() != separator_) path += separator_;
    path += name;
    for (const auto& p : pathPatterns_)
        if (globMatch(p, path, kNamesIgnoreCase)) return true;
    return false;
}

void ExcludingLister::list(const ListingRequest& request, Listing& out) const {
    inner_->list(request, out);
    // With any other status the inner lister's answer goes back to the caller unchanged.
    if (out.status != ListingStatus::Listed) return;
    out.names.erase(std::remove_if(out.names.begin(), out.names.end(),
                                   [&](const std::string& n) { return excluded(request.path, n); }),
                    out.names.end());
}

}  // namespace wegnetz::cli
