// The window's settings on POSIX systems: the INI file its settings store keeps.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "cli/ini_reader.h"
#include "cli/window_settings.h"
#include "core/storage/settings_keys.h"

namespace wegnetz::cli {

WindowSettings::WindowSettings(const System& os) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    auto set = [](const char* v) { return v != nullptr && v[0] != '\0'; };
    if (!set(config) && !set(home)) {
        // Without either the user's folder is unknown; "/.config" would be nobody's store.
        location_ = userIniPath(kSettingsApplication, nullptr, "~");
        file_.status = StoredText::Status::Failed;
        file_.error = "HOME (oder XDG_CONFIG_HOME) ist nicht gesetzt";
        return;
    }
    location_ = userIniPath(kSettingsApplication, config, home);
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
