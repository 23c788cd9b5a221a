// The directory list control (Dir1, Dir_file): shows one directory and lists its immediate
// subdirectories, sorted by name ignoring the case of every letter, then exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/os/system.h"

namespace wegnetz {

class DirectoryList {
  public:
    // Shows the program's current working directory.
    explicit DirectoryList(const System& os);

    // The full path of the directory shown; it ends with the separator only at a drive's root.
    const std::string& Path() const { return path_; }
    // Shows the given directory. A drive text shows the directory this list last showed on
    // that drive, or the drive's root when it showed none there or that one is gone. Returns
    // false, and changes nothing, when the text names no directory that can be shown. Raises
    // Change when the directory shown changes; a set to the directory shown raises none (but
    // reads its subdirectories again).
    bool setPath(const std::string& text);

    // Number of immediate subdirectories of Path (at most 32,767 can be addressed).
    std::int16_t ListCount() const;
    // Full path of subdirectory i, 0 <= i < ListCount(). Throws std::out_of_range otherwise.
    const std::string& List(std::int16_t i) const;
    const std::vector<std::string>& subdirectories() const { return subdirs_; }
    // False when the directory shown could not be read (it then lists no subdirectories).
    bool readable() const { return readable_; }

    // The directories from the drive's root down to Path, as a classic directory list shows
    // them above the subdirectories.
    std::vector<std::string> Ancestors() const;

    std::function<void()> Change;

  private:
    const System& os_;
    std::string path_;
    std::vector<std::string> subdirs_;
    bool readable_ = true;
    std::map<std::string, std::string> lastShownOnDrive_;
};

}  // namespace wegnetz
