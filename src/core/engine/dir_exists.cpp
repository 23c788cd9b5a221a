/*
 * Answers from a single attribute query; an exception counts as no.
 */
#include "core/engine/dir_exists.h"

namespace wegnetz {

bool DirExists(const System& os, const std::string& path) {
    try {
        const auto attrs = os.attributes(path);
        // attrs must be tested before it is dereferenced.
        return attrs && (*attrs & kAttributeDirectory) != 0;
    } catch (...) {
        return false;
    }
}

}  // namespace wegnetz
