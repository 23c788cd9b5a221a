// Paths no directory can have on this system: a list file that is none (a binary file, one
// line of a hundred megabytes) gives such "entries", and they are simply no directory, as the
// window's walk passes over them; only a path that may exist is worth "nicht lesbar".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/os/directory_lister.h"
#include "core/os/paths.h"

namespace wegnetz::cli {

// Why no directory can have this path (German, for a message), or "" when one may.
std::string whyNoDirectory(std::string_view path, PathStyle style);
// The same for `path`, the folder `name` in a folder whose path already passed: only the name
// is looked at, when the path ends with it after a separator (else the whole path is).
std::string whyNoSubdirectory(std::string_view path, std::string_view name, PathStyle style);

// The walk's listing that takes such a path for no directory without asking the system. A
// request through an open parent is taken for a child of a path this lister passed.
class PossiblePathsLister : public DirectoryLister {
  public:
    PossiblePathsLister(std::shared_ptr<const DirectoryLister> inner, PathStyle style)
        : inner_(std::move(inner)), style_(style) {}

    void list(const ListingRequest& request, Listing& out) const override;

  private:
    std::shared_ptr<const DirectoryLister> inner_;
    PathStyle style_;
};

}  // namespace wegnetz::cli
