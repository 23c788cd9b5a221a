// A temporary folder that a test fills with directories and files; removed afterwards.
#pragma once

#include <string>
#include <vector>

namespace wegnetz::testing {

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The folder's path in this system's form, without a closing separator.
    const std::string& root() const { return root_; }
    // root() joined with a relative path written with "/" (converted to this system's form).
    std::string path(const std::string& relative) const;
    // Creates the directory and any missing parents.
    void mkdirs(const std::string& relative) const;
    // Writes a file with exactly these bytes (parents created).
    void writeFile(const std::string& relative, const std::string& bytes) const;
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;

  private:
    std::string root_;
};

}  // namespace wegnetz::testing
