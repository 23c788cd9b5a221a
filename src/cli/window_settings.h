// The window's stored settings, read by the command line without the window's toolkit: the
// INI file of the settings store on Linux and other systems, the registry key on Windows.
#pragma once

#include <optional>
#include <string>

#include "core/os/system.h"

namespace wegnetz::cli {

struct StoredText {
    enum class Status { Found, Missing, Failed };
    Status status = Status::Missing;
    std::string value;
    // The system's reason when the store could not be read.
    std::string error;
};

class WindowSettings {
  public:
    // The current user's store of the window (section "Optionen").
    explicit WindowSettings(const System& os);

    // The text stored under the key ("Dir1.Path"); Missing for a key the window never stored.
    StoredText read(const std::string& key) const;
    // Where the values live, for messages: the INI file's path or the registry key.
    const std::string& location() const { return location_; }

  private:
    std::string location_;
#ifndef _WIN32
    StoredText file_;  // Found with the file's text, or why there is none
#endif
};

}  // namespace wegnetz::cli
