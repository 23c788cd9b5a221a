#include "win32/registry_settings_store.h"

#include <windows.h>

#include "core/os/user_registry.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::win32 {

namespace {

// A name from the program may carry neither a backslash (it would open another key) nor be
// malformed text; no key of the program does, so such a name is simply not stored.
std::optional<std::wstring> part(const std::string& name) {
    if (name.empty() || name.find('\\') != std::string::npos) return std::nullopt;
    return toWide(name);
}

}  // namespace

std::wstring RegistrySettingsStore::sectionKey(const std::string& application,
                                               const std::string& section) const {
    const auto app = part(application);
    const auto sec = part(section);
    if (!app || !sec) return {};
    return base_ + L"\\" + *app + L"\\" + *app + L"\\" + *sec;
}

std::string RegistrySettingsStore::read(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& fallback) {
    const std::wstring path = sectionKey(application, section);
    if (path.empty()) return fallback;
    // The window starts with its defaults rather than refuse: a value never stored, one of
    // another type (edited by hand) and one that cannot be read all give the default.
    std::string value, error;
    if (readUserRegistryText(toUtf8(path), key, value, error) != RegistryRead::Found)
        return fallback;
    return value;
}

bool RegistrySettingsStore::write(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& value) {
    const std::wstring path = sectionKey(application, section);
    if (path.empty()) return false;
    // A text the key already holds is kept without a write: a key the user may not change
    // (one an administrator made read-only) loses nothing then, and no warning is due. The
    // fallback, longer than the value, can never equal it, so a value never stored is written.
    if (read(application, section, key, value + '?') == value) return true;
    std::string error;
    return writeUserRegistryText(toUtf8(path), key, value, error);
}

}  // namespace wegnetz::win32
