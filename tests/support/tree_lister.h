// A directory tree held in memory as listings, safe to read from several threads: each path
// has the status, the subdirectory names and the file names its listing gives. A name may be listed
// whose own listing says it is gone (a tree changed during the walk), or that cannot be read.
#pragma once

#include <atomic>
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
        out.files.clear();
        out.open.reset();
        out.reason.clear();
        listings.fetch_add(1, std::memory_order_relaxed);
        auto it = dirs.find(std::string(request.path));
        if (it == dirs.end()) {
            out.status = ListingStatus::NotADirectory;
            return;
        }
        out.status = it->second.status;
        if (out.status != ListingStatus::Listed) {
            if (out.status == ListingStatus::Unreadable) out.reason = "Zugriff verweigert";
            return;
        }
        if (request.subdirectories) out.names = it->second.names;
        if (request.files == nullptr) return;
        auto held = files.find(it->first);
        if (held == files.end()) return;
        for (const auto& f : held->second) {
            if (!request.files->wants(f)) continue;
            out.files += f;
            out.files.push_back('\0');
            if (request.files->firstIsEnough()) break;
        }
    }

    // Written before the walk, only read during it.
    std::map<std::string, Dir> dirs;
    // The file names of a directory of `dirs`, where it holds any.
    std::map<std::string, std::vector<std::string>> files;
    // Listings read, for a test that every folder is listed once.
    mutable std::atomic<long long> listings{0};
};

}  // namespace wegnetz::testing
