// The per-user settings store in the registry: each application's values lie under
//   HKEY_CURRENT_USER\<base>\<application>\<application>\<section>
// as text values named after their keys ("Dir1.Path"); <base> is "Software" for the user's
// own store, and a key of their own for tests.
#pragma once

#include <string>

#include "core/storage/settings_store.h"

namespace wegnetz::win32 {

class RegistrySettingsStore : public SettingsStore {
  public:
    explicit RegistrySettingsStore(std::wstring base = L"Software") : base_(std::move(base)) {}

    std::string read(const std::string& application, const std::string& section,
                     const std::string& key, const std::string& fallback) override;
    bool write(const std::string& application, const std::string& section, const std::string& key,
               const std::string& value) override;

    // The key that holds a section's values, below HKEY_CURRENT_USER.
    std::wstring sectionKey(const std::string& application, const std::string& section) const;

  private:
    std::wstring base_;
};

}  // namespace wegnetz::win32
