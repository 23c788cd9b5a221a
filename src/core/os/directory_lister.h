// The listing a walk reads: the immediate subdirectories of one directory at a time, from
// several threads at once, and, where the caller asks, the files it holds that a filter wants. One interface, so that a caller can put its own layer around the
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

// Which files of a directory a listing reports beside its subdirectories: a walk that keeps
// only the folders holding models, a report of the models each folder of a list holds. The
// listing reads every name of the directory anyway; asking the filter costs no second look.
class FileFilter {
  public:
    virtual ~FileFilter() = default;
    // Whether the file `name` (a regular file, or a link to one) is reported. Called from
    // several threads at once.
    virtual bool wants(std::string_view name) const = 0;
    // True when one file reported tells the caller all it needs: the listing reports the first
    // one the filter wants and asks about no other.
    virtual bool firstIsEnough() const { return false; }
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
    // Files to report (Listing::files), or none.
    const FileFilter* files = nullptr;
    // False: the caller wants no subdirectories (Listing::names stays empty); a lister may then
    // leave out what only tells a directory (the look behind a link, say).
    bool subdirectories = true;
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
    // With ListingRequest::files: the names of the files the filter wants, in no particular
    // order, each followed by a NUL (no name holds one). One string, not one per name: a
    // library of 300,000 models is kept at about the size of its names.
    std::string files;
};

class DirectoryLister {
  public:
    virtual ~DirectoryLister() = default;
    // Lists one directory. Must be safe to call from several threads at once.
    virtual void list(const ListingRequest& request, Listing& out) const = 0;
};

}  // namespace wegnetz
