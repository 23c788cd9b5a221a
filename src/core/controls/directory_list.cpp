#include "core/controls/directory_list.h"

#include <algorithm>
#include <stdexcept>

#include "core/os/paths.h"

namespace wegnetz {

DirectoryList::DirectoryList(const System& os) : os_(os) {
    path_ = withoutClosingSeparator(os_, os_.currentDirectory());
    std::vector<std::string> names;
    readable_ = os_.subdirectoryNames(path_, names);
    std::sort(names.begin(), names.end(), directoryNameLess);
    for (auto& n : names) subdirs_.push_back(joinPath(os_, path_, n));
    lastShownOnDrive_[os_.driveOf(path_)] = path_;
}

namespace {

// The drive a text names when it is one of the drive list's own texts, or "". A path that only
// looks like one (a folder followed by "/." on POSIX, typed or loaded as an entry) names its
// folder: its drive is the drive the folder lies on, whose root is another folder.
std::string driveNamedBy(const System& os, const std::string& text) {
    if (!os.isDriveText(text)) return {};
    std::string drive = os.driveOf(text);
    if (drive.empty() || os.driveRoot(drive) != os.driveRoot(text)) return {};
    return drive;
}

// The folder a path names without the closing "." components it may carry ("/p/x/." is
// "/p/x"), so that the list shows the folder under its own name.
std::string withoutClosingDot(const System& os, std::string text) {
    while (true) {
        text = withoutClosingSeparator(os, std::move(text));
        const std::size_t n = text.size();
        if (n <= 2 || text[n - 1] != '.' || text[n - 2] != os.separator()) return text;
        text.pop_back();
    }
}

}  // namespace

bool DirectoryList::setPath(const std::string& text) {
    std::string target;
    if (const std::string drive = driveNamedBy(os_, text); !drive.empty()) {
        target = os_.driveRoot(drive);
        auto it = lastShownOnDrive_.find(drive);
        if (it != lastShownOnDrive_.end()) {
            auto attrs = os_.attributes(it->second);
            if (attrs && (*attrs & kAttributeDirectory)) target = it->second;
        }
    } else if (os_.isDriveText(text) && os_.driveOf(text).empty()) {
        return false;  // a drive text of no drive in the list
    } else {
        target = withoutClosingDot(os_, text);
    }
    if (target.empty()) return false;

    // Listing first: a directory that opens needs no separate attribute query, which keeps a
    // walk over tens of thousands of directories at one system call less per directory.
    std::vector<std::string> names;
    bool readable = os_.subdirectoryNames(target, names);
    if (!readable) {
        auto attrs = os_.attributes(target);
        if (!attrs || !(*attrs & kAttributeDirectory)) return false;
        // A directory whose contents may not be listed is shown without subdirectories.
    }
    std::sort(names.begin(), names.end(), directoryNameLess);
    subdirs_.clear();
    subdirs_.reserve(names.size());
    for (auto& n : names) subdirs_.push_back(joinPath(os_, target, n));
    readable_ = readable;

    const bool changed = target != path_;
    path_ = std::move(target);
    if (changed) {
        lastShownOnDrive_[os_.driveOf(path_)] = path_;
        if (Change) Change();
    }
    return true;
}

std::int16_t DirectoryList::ListCount() const {
    return static_cast<std::int16_t>(std::min<std::size_t>(subdirs_.size(), 32767));
}

const std::string& DirectoryList::List(std::int16_t i) const {
    if (i < 0 || i >= ListCount()) throw std::out_of_range("subdirectory index");
    return subdirs_[static_cast<std::size_t>(i)];
}

std::vector<std::string> DirectoryList::Ancestors() const {
    std::vector<std::string> chain;
    std::string p = path_;
    while (true) {
        chain.push_back(p);
        if (os_.isRoot(p)) break;
        const auto cut = p.find_last_of(os_.separator());
        if (cut == std::string::npos) break;
        // The root keeps its separator; every other parent drops it.
        std::string parent =
            os_.isRoot(p.substr(0, cut + 1)) ? p.substr(0, cut + 1) : p.substr(0, cut);
        if (parent.empty()) break;
        if (parent == p) break;
        p = std::move(parent);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

}  // namespace wegnetz
