// The window's settings on POSIX systems: the INI file its settings store keeps.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "cli/ini_reader.h"
#include "cli/window_settings.h"
#include "core/storage/settings_keys.h"

namespace wegnetz::cli {

WindowSettings::WindowSettings(const System& os) {
    location_ =
        userIniPath(kSettingsApplication, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    // No file at all is a store the window never wrote into.
    struct stat st {};
    if (::stat(location_.c_str(), &st) != 0 && errno == ENOENT) {
        file_.status = StoredText::Status::Missing;
        return;
    }
    if (os.readFile(location_, file_.value, file_.error)) {
        file_.status = StoredText::Status::Found;
    } else {
        file_.status = StoredText::Status::Failed;
    }
}

StoredText WindowSettings::read(const std::string& key) const {
    if (file_.status != StoredText::Status::Found) {
        StoredText out = file_;
        out.value.clear();
        return out;
    }
    StoredText out;
    if (auto v = IniText(file_.value).value(kSettingsSection, key)) {
        out.status = StoredText::Status::Found;
        out.value = std::move(*v);
    }
    return out;
}

}  // namespace wegnetz::cli
