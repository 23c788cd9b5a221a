// The file list control (File_file): the files of one directory that match its pattern.
#pragma once

#include <string>
#include <vector>

#include "core/os/system.h"

namespace wegnetz {

class FileList {
  public:
    explicit FileList(const System& os) : os_(os) {}

    // Fixed: the list shows only files of this name.
    const std::string Pattern = "wegnetz.lst";

    // Given a directory path, lists that directory's files that match Pattern; nothing is
    // selected afterwards.
    void setFileName(const std::string& directory);
    // The selected file's name without its directory; empty when none is selected.
    const std::string& FileName() const { return selected_; }
    // The user picked file i of Files(); an index that names no file selects none.
    void select(int i);

    const std::string& directory() const { return directory_; }
    const std::vector<std::string>& Files() const { return files_; }

    bool Enabled = true;
    bool Visible = true;

  private:
    const System& os_;
    std::string directory_;
    std::vector<std::string> files_;
    std::string selected_;
};

}  // namespace wegnetz
