#include "core/controls/directory_list.h"

#include <algorithm>
#include <stdexcept>

#include "core/controls/case_fold.h"

namespace wegnetz {

bool directoryNameLess(const std::string& a, const std::string& b) {
    const int folded = compareFolded(a, b);
    if (folded != 0) return folded < 0;
    return a < b;
}

std::string joinPath(const System& os, const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == os.separator()) return dir + name;
    std::string joined;
    joined.reserve(dir.size() + 1 + name.size());
    joined += dir;
    joined += os.separator();
    joined += name;
    return joined;
}

std::string withoutClosingSeparator(const System& os, std::string text) {
    while (text.size() > 1 && text.back() == os.separator() && !os.isRoot(text)) text.pop_back();
    return text;
}

DirectoryList::DirectoryList(const System& os) : os_(os) {
    path_ = withoutClosingSeparator(os_, os_.currentDirectory());
    std::vector<std::string> names;
    readable_ = os_.subdirectoryNames(path_, names);
    std::sort(names.begin(), names.end(), directoryNameLess);
    for (auto& n : names) subdirs_.push_back(joinPath(os_, path_, n));
    lastShownOnDrive_[os_.driveOf(path_)] = path_;
}

bool DirectoryList::setPath(const std::string& text) {
    std::string target;
    if (os_.isDriveText(text)) {
        const std::string drive = os_.driveOf(text);
        if (drive.empty()) return false;
        target = os_.driveRoot(drive);
        auto it = lastShownOnDrive_.find(drive);
        if (it != lastShownOnDrive_.end()) {
            auto attrs = os_.attributes(it->second);
            if (attrs && (*attrs & kAttributeDirectory)) target = it->second;
        }
    } else {
        target = withoutClosingSeparator(os_, text);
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

void DirectoryList::rememberShown(const std::string& path) {
    const std::string drive = os_.driveOf(path);
    if (!drive.empty()) lastShownOnDrive_[drive] = path;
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
