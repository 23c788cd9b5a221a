// A directory tree held in memory as listings, safe to read from several threads: each path
// has the status and the subdirectory names its listing gives. A name may be listed whose own
// listing says it is gone (a tree changed during the walk), or that cannot be read.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/os/directory_lister.h"

namespace wegnetz::testing {

class TreeLister : public DirectoryLister {
  public:
    struct Dir {
        ListingStatus status = ListingStatus::Listed;
        std::vector<std::string> names;
    };

    void list(const ListingRequest& request, Listing& out) const override {
        out.names.clear();
        out.open.reset();
        out.reason.clear();
        auto it = dirs.find(std::string(request.path));
        if (it == dirs.end()) {
            out.status = ListingStatus::NotADirectory;
            return;
        }
        out.status = it->second.status;
        if (out.status == ListingStatus::Listed) out.names = it->second.names;
        if (out.status == ListingStatus::Unreadable) out.reason = "Zugriff verweigert";
    }

    // Written before the walk, only read during it.
    std::map<std::string, Dir> dirs;
};

}  // namespace wegnetz::testing
