// The list generation: appends every directory below a start directory to the entry list,
// breadth first, then walks every entry of the list (those there before included) and appends
// the subdirectories of each one that is a directory.
#pragma once

#include <functional>
#include <string>

#include "core/controls/directory_list.h"
#include "core/controls/entry_list.h"

namespace wegnetz {

struct GenerationOutcome {
    int appended = 0;
    // The list reached its bound of 32,767 entries and the walk stopped there.
    bool full = false;
    // The progress callback asked to stop.
    bool stopped = false;
};

// Called now and then with the number of entries in the list; returning false stops the walk.
using GenerationProgress = std::function<bool(int entries)>;

// Walks with `dir`, the directory list whose subdirectories are taken (it is left on the
// last directory opened; the caller puts it back). `dirExists` decides which entries are
// opened. The walk only appends.
GenerationOutcome generateList(EntryList& list, DirectoryList& dir,
                               const std::function<bool(const std::string&)>& dirExists,
                               const GenerationProgress& progress = {});

}  // namespace wegnetz
