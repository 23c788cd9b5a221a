// The listing of any System through its subdirectoryNames and attribute query. A System tells
// no files, so this listing reports none, whatever the request's filter.
#include <mutex>

#include "core/os/system.h"

namespace wegnetz {

namespace {

class SystemLister : public DirectoryLister {
  public:
    explicit SystemLister(const System& os) : os_(os) {}

    void list(const ListingRequest& request, Listing& out) const override {
        // A system that offers no listing of its own was not written for threads.
        std::lock_guard<std::mutex> lock(mutex_);
        out.open.reset();
        out.reason.clear();
        out.files.clear();
        const std::string path(request.path);
        if (os_.subdirectoryNames(path, out.names)) {
            out.status = ListingStatus::Listed;
            return;
        }
        out.names.clear();
        // The attribute query only after a failure: it tells a directory that could not be
        // read from a text that names none.
        const auto attrs = os_.attributes(path);
        if (attrs && (*attrs & kAttributeDirectory)) {
            out.status = ListingStatus::Unreadable;
            out.reason = "Das Verzeichnis kann nicht gelesen werden";
        } else {
            out.status = ListingStatus::NotADirectory;
        }
    }

  private:
    const System& os_;
    mutable std::mutex mutex_;
};

}  // namespace

std::shared_ptr<const DirectoryLister> System::directoryLister() const {
    return std::make_shared<SystemLister>(*this);
}

}  // namespace wegnetz
