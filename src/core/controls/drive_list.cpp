/*
 * Holds one selected drive and updates it before raising Change, so a handler already reads the
 * new one. Both setDrive and pick test against the drives the system reports at that moment.
 */
#include "core/controls/drive_list.h"

#include <algorithm>

namespace wegnetz {

DriveList::DriveList(const System& os) : os_(os) {
    drive_ = os_.driveOf(os_.currentDirectory());
    // A current directory on no known drive falls back to the first one; without drives the
    // selection stays empty.
    if (drive_.empty()) {
        auto all = os_.drives();
        if (!all.empty()) drive_ = all.front();
    }
}

bool DriveList::setDrive(const std::string& text) {
    const std::string drive = os_.driveOf(text);
    if (drive.empty()) return false;
    const auto all = os_.drives();
    if (std::find(all.begin(), all.end(), drive) == all.end()) return false;
    if (drive == drive_) return true;
    drive_ = drive;
    if (Change) Change();
    return true;
}

bool DriveList::offers(const std::string& driveText) const {
    const auto all = os_.drives();
    return std::find(all.begin(), all.end(), driveText) != all.end();
}

bool DriveList::pick(const std::string& driveText) {
    if (offers(driveText)) return setDrive(driveText);
    if (driveText.empty()) return false;
    if (driveText == drive_) return true;
    drive_ = driveText;
    if (Change) Change();
    return true;
}

}  // namespace wegnetz
