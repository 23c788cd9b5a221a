/*
 * Takes a snapshot of a directory's matching file names and remembers the one picked from it.
 */
#include "core/controls/file_list.h"

namespace wegnetz {

void FileList::setFileName(const std::string& directory) {
    directory_ = directory;
    files_ = os_.filesNamed(directory, Pattern);
    // The old pick belonged to the previous listing.
    selected_.clear();
}

void FileList::select(int i) {
    if (i >= 0 && i < static_cast<int>(files_.size())) {
        selected_ = files_[static_cast<std::size_t>(i)];
    } else {
        selected_.clear();
    }
}

}  // namespace wegnetz
