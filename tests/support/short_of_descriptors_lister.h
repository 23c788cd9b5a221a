// A process out of descriptors: a layer around any listing that answers NoDescriptor for the
// first few listings of given directories (or for every one), as a system at its limit does
// until other listings have closed theirs. Records how the walk asked again.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/os/directory_lister.h"

namespace wegnetz::testing {

class ShortOfDescriptorsLister : public DirectoryLister {
  public:
    static constexpr int kAlways = -1;

    // `times`: per path, how many of its listings find no descriptor (kAlways: all of them).
    ShortOfDescriptorsLister(std::shared_ptr<const DirectoryLister> inner,
                             std::map<std::string, int> times)
        : inner_(std::move(inner)), times_(std::move(times)) {}

    void list(const ListingRequest& request, Listing& out) const override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (answeredShort_ > 0 && request.keepOpen) ++keptOpenAfterShort_;
            const std::string path(request.path);
            if (request.parent != nullptr && answeredFor_[path] > 0) ++retriedThroughParent_;
            auto it = times_.find(path);
            if (it != times_.end() && it->second != 0) {
                if (it->second > 0) --it->second;
                ++answeredFor_[path];
                ++answeredShort_;
                out.names.clear();
                out.open.reset();
                out.reason.clear();
                out.status = ListingStatus::NoDescriptor;
                return;
            }
        }
        inner_->list(request, out);
    }

    // Listings answered NoDescriptor.
    int answeredShort() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answeredShort_;
    }
    // Listings that asked to keep their directory open after the first NoDescriptor.
    int keptOpenAfterShort() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return keptOpenAfterShort_;
    }
    // Listings tried again (after a NoDescriptor) through the open parent, not by the path.
    int retriedThroughParent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return retriedThroughParent_;
    }

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> times_;
    mutable std::map<std::string, int> answeredFor_;
    mutable int answeredShort_ = 0;
    mutable int keptOpenAfterShort_ = 0;
    mutable int retriedThroughParent_ = 0;
};

}  // namespace wegnetz::testing
