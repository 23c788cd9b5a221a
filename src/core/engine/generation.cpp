#include "core/engine/generation.h"

namespace wegnetz {

namespace {

// Appends the subdirectories the list shows; false when the entry list filled up first.
bool appendSubdirectories(EntryList& list, const DirectoryList& dir, GenerationOutcome& out) {
    const std::int16_t n = dir.ListCount();
    for (std::int16_t k = 0; k < n; ++k) {
        if (!list.AddItem(dir.List(k))) {
            out.full = true;
            return false;
        }
        ++out.appended;
    }
    return true;
}

}  // namespace

GenerationOutcome generateList(EntryList& list, DirectoryList& dir,
                               const std::function<bool(const std::string&)>& dirExists,
                               const GenerationProgress& progress) {
    GenerationOutcome out;
    // The directory shown is the start directory; a start directory without subdirectories
    // expands nothing, not even the entries already in the list.
    if (dir.ListCount() == 0) return out;
    if (!appendSubdirectories(list, dir, out)) return out;

    constexpr int kReportEvery = 512;
    for (int j = 0; j < list.ListCount(); ++j) {
        // Only read until the directory list has taken it; appending afterwards may move it.
        const std::string& entry = list.List(static_cast<std::int16_t>(j));
        if (dirExists(entry) && dir.setPath(entry)) {
            if (!appendSubdirectories(list, dir, out)) return out;
        }
        if (progress && j % kReportEvery == kReportEvery - 1 && !progress(list.ListCount())) {
            out.stopped = true;
            return out;
        }
    }
    return out;
}

}  // namespace wegnetz
