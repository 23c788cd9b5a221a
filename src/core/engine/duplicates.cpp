#include "core/engine/duplicates.h"

#include <cstddef>
#include <unordered_set>

namespace wegnetz {

bool isExemptFromDuplicateRemoval(std::string_view entry) {
    return entry.empty() || isMapkeyLine(entry);
}

std::vector<std::string> withoutDuplicates(std::vector<std::string> snapshot) {
    // First decide, then move: the set holds views into the snapshot, which must not change
    // while the set is in use.
    std::vector<bool> keep(snapshot.size(), false);
    std::size_t kept = 0;
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve(snapshot.size());
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            const std::string_view e = snapshot[i];
            // An exempt text is kept wherever it stands; every copy passes the same test, so
            // it never needs to be looked up.
            if (isExemptFromDuplicateRemoval(e) || seen.insert(e).second) {
                keep[i] = true;
                ++kept;
            }
        }
    }
    std::vector<std::string> retained;
    retained.reserve(kept);
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        if (keep[i]) retained.push_back(std::move(snapshot[i]));
    return retained;
}

}  // namespace wegnetz
