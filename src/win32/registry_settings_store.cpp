#include "win32/registry_settings_store.h"

#include <windows.h>

#include <vector>

#include "core/os/utf16_win32.h"

namespace wegnetz::win32 {

namespace {

// Closes the key on every path.
class Key {
  public:
    Key() = default;
    ~Key() {
        if (handle_) ::RegCloseKey(handle_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &handle_; }
    HKEY get() const { return handle_; }

  private:
    HKEY handle_ = nullptr;
};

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
    const auto name = toWide(key);
    if (path.empty() || !name) return fallback;
    Key k;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, k.out()) !=
        ERROR_SUCCESS)
        return fallback;
    // The value is read as it is stored: an expandable text is not expanded, and a value of
    // another type (edited by hand) is no text of the program and gives the default.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD bytes = 0;
        LSTATUS status =
            ::RegGetValueW(k.get(), nullptr, name->c_str(), flags, nullptr, nullptr, &bytes);
        if (status != ERROR_SUCCESS) return fallback;
        std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        status = ::RegGetValueW(k.get(), nullptr, name->c_str(), flags, nullptr, text.data(), &got);
        // Another program may have made the value longer in between: ask again.
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return fallback;
        return toUtf8(text.data(), ::wcsnlen(text.data(), text.size()));
    }
    return fallback;
}

bool RegistrySettingsStore::write(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& value) {
    const std::wstring path = sectionKey(application, section);
    const auto name = toWide(key);
    const auto text = toWide(value);
    if (path.empty() || !name || !text) return false;
    // A text the key already holds is kept without a write: a key the user may not change
    // (one an administrator made read-only) loses nothing then, and no warning is due. The
    // fallback, longer than the value, can never equal it, so a value never stored is written.
    if (read(application, section, key, value + '?') == value) return true;
    Key k;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_SET_VALUE, nullptr, k.out(), nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(k.get(), name->c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text->c_str()), bytes) == ERROR_SUCCESS;
}

}  // namespace wegnetz::win32
