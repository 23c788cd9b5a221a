// Texts in the current user's part of the Windows registry (HKEY_CURRENT_USER), where the
// window keeps its settings on Windows. Windows only: the functions exist in the Windows build.
#pragma once

#include <string>

namespace wegnetz {

enum class RegistryRead {
    Found,
    // The key or the value does not exist: a setting that was never stored.
    Missing,
    // It exists but cannot be read as a text; `error` holds the system's reason.
    Failed,
};

// Reads the text value `name` of the key `subkey` below HKEY_CURRENT_USER ("Software\a\b",
// backslashes between the levels). A value of the string types is returned as it is stored:
// an expandable string is not expanded.
RegistryRead readUserRegistryText(const std::string& subkey, const std::string& name,
                                  std::string& value, std::string& error);

// Stores the text as a string value, creating the key where it is missing. Returns false
// with the system's reason in `error`.
bool writeUserRegistryText(const std::string& subkey, const std::string& name,
                           const std::string& value, std::string& error);

// Removes the key with everything below it; true when it is gone (or was never there).
bool deleteUserRegistryTree(const std::string& subkey);

}  // namespace wegnetz
