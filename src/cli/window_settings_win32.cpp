// The window's settings on Windows: the registry key its settings store keeps.
#include "cli/window_settings.h"
#include "core/os/user_registry.h"
#include "core/storage/settings_keys.h"

namespace wegnetz::cli {

namespace {

std::string subkey() {
    return std::string("Software\\") + kSettingsApplication + "\\" + kSettingsApplication + "\\" +
           kSettingsSection;
}

}  // namespace

WindowSettings::WindowSettings(const System&) : location_("HKEY_CURRENT_USER\\" + subkey()) {}

StoredText WindowSettings::read(const std::string& key) const {
    StoredText out;
    switch (readUserRegistryText(subkey(), key, out.value, out.error)) {
        case RegistryRead::Found:
            out.status = StoredText::Status::Found;
            break;
        case RegistryRead::Missing:
            out.status = StoredText::Status::Missing;
            break;
        case RegistryRead::NotText:  // never a default for a value the run was asked to take
        case RegistryRead::Failed:
            out.status = StoredText::Status::Failed;
            break;
    }
    return out;
}

}  // namespace wegnetz::cli
