// One listing as the walk asks for it: by its path, or by its name inside a parent listed
// before, and kept open, so that a listing through it may follow. The names come sorted, for
// comparison.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/os/directory_lister.h"

namespace wegnetz::testing {

inline Listing listed(const DirectoryLister& lister, const std::string& path,
                      const OpenDirectory* parent = nullptr, std::string_view name = {}) {
    ListingRequest request;
    request.path = path;
    request.parent = parent;
    request.name = name;
    request.keepOpen = true;
    Listing l;
    lister.list(request, l);
    std::sort(l.names.begin(), l.names.end());
    return l;
}

}  // namespace wegnetz::testing
