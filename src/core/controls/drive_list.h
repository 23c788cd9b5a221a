// The drive list control (Drive1, Drive_file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/os/system.h"

namespace wegnetz {

class DriveList {
  public:
    // Selects the drive of the program's current working directory.
    explicit DriveList(const System& os);

    // The selected drive's text ("C:" on Windows).
    const std::string& Drive() const { return drive_; }
    // Selects the drive that the text names: a drive text or a path ("C:\", "C:\temp").
    // Returns false, and changes nothing, when the text names no drive of the list. Raises
    // Change when another drive is selected; selecting the drive already selected raises none.
    bool setDrive(const std::string& text);

    // The user picked an entry the list showed. A drive that has gone since it was shown (a
    // mount removed, a network drive lost) is selected all the same, raising Change, so that
    // the handler finds it unavailable and says so instead of landing on some other drive.
    // Returns false, and changes nothing, for an empty text.
    bool pick(const std::string& driveText);

    // The drives the list offers, in order.
    std::vector<std::string> Drives() const { return os_.drives(); }
    // True when the drive text is one the list offers now.
    bool offers(const std::string& driveText) const;

    std::function<void()> Change;

  private:
    const System& os_;
    std::string drive_;
};

}  // namespace wegnetz
