// The listing a walk reads: the immediate subdirectories of one directory at a time, from
// several threads at once. One interface, so that a caller can put its own layer around the
// system's (leave names out, add delays in tests) without knowing how the system lists.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wegnetz {

enum class ListingStatus {
    // The directory was read; `names` holds its subdirectories.
    Listed,
    // No directory of that name: missing, a file, an empty or malformed text. Not a failure.
    NotADirectory,
    // A directory that exists but could not be read (no permission, an I/O error, a path too
    // long for the system): its subdirectories are unknown.
    Unreadable,
    // The process (or the system) had no descriptor or handle left to open or read it with
    // (EMFILE, ENFILE; ERROR_TOO_MANY_OPEN_FILES, ERROR_NO_SYSTEM_RESOURCES): nothing is known
    // of the directory, not even that it exists, and the same listing may succeed a moment
    // later, once other listings have closed theirs. Never a directory to pass over.
    NoDescriptor,
};

// A directory the lister holds open so that its subdirectories can be opened relative to it
// (one lookup of a name instead of a whole path). Only the lister that made it knows what it is.
class OpenDirectory {
  public:
    virtual ~OpenDirectory() = default;
};

struct ListingRequest {
    // The directory's full path as the list holds it (no closing separator unless a root).
    std::string_view path;
    // The parent's open directory, when the caller holds one, and the directory's name in it.
    // A lister may ignore both and use the path.
    const OpenDirectory* parent = nullptr;
    std::string_view name;
    // The caller will list subdirectories of this directory and would like it kept open.
    bool keepOpen = false;
};

struct Listing {
    ListingStatus status = ListingStatus::NotADirectory;
    // Names (not paths) of the immediate subdirectories, in no particular order. A link to a
    // directory counts as a directory, except one that leads back to the directory itself or
    // to one of its ancestors along the path.
    std::vector<std::string> names;
    // The directory held open, when keepOpen was asked and the system allows it.
    std::shared_ptr<const OpenDirectory> open;
    // Why an Unreadable directory could not be read, in the words shown to the user.
    std::string reason;
};

class DirectoryLister {
  public:
    virtual ~DirectoryLister() = default;
    // Lists one directory. Must be safe to call from several threads at once.
    virtual void list(const ListingRequest& request, Listing& out) const = 0;
};

}  // namespace wegnetz
