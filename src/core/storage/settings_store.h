// The per-user settings store: texts addressed by application, section and key.
#pragma once

#include <string>

namespace wegnetz {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The stored text, an empty one too; `fallback` for a key that was never stored.
    virtual std::string read(const std::string& application, const std::string& section,
                             const std::string& key, const std::string& fallback) = 0;
    // Stores the text. Returns false when the store could not keep it.
    virtual bool write(const std::string& application, const std::string& section,
                       const std::string& key, const std::string& value) = 0;
};

}  // namespace wegnetz
