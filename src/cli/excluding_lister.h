// The walk's listing with some directories hidden: every listing leaves out the subdirectories
// that match an exclude pattern, so neither they nor anything below them reach the list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/os/directory_lister.h"

namespace wegnetz::cli {

class ExcludingLister : public DirectoryLister {
  public:
    // A pattern holding a separator (`separator`, or "/" where names ignore case as on
    // Windows) is matched against the whole path of the directory, any other against its name.
    ExcludingLister(std::shared_ptr<const DirectoryLister> inner, std::vector<std::string> patterns,
                    char separator);

    void list(const ListingRequest& request, Listing& out) const override;

    // True when the directory `name` in the directory `dir` is left out.
    bool excluded(std::string_view dir, const std::string& name) const;

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    std::vector<std::string> namePatterns_;
    std::vector<std::string> pathPatterns_;
    char separator_;
};

}  // namespace wegnetz::cli
