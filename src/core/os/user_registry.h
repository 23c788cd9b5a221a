// Texts in the current user's part of the Windows registry (HKEY_CURRENT_USER), where the
// window keeps its settings on Windows. Windows only: the functions exist in the Windows build.
#pragma once

#include <string>

namespace wegnetz {

// What a read found. Each front end decides what it does without a text: the window starts with
// its defaults, the command line refuses a setting it was asked to take.
enum class RegistryRead {
    // A text: `value` holds it.
    Found,
    // The key or the value does not exist: a setting that was never stored.
    Missing,
    // The value exists but holds no text (a number, bytes, a list of texts: edited by hand or
    // written by another program); `error` says so, naming the value.
    NotText,
    // The key or the value exists but cannot be read; `error` holds the system's reason.
    Failed,
};

// Reads the text value `name` of the key `subkey` below HKEY_CURRENT_USER ("Software\a\b",
// backslashes between the levels). A value of the string types is returned as it is stored: an
// expandable string is not expanded. The text ends at its first zero, as every reader of the
// registry shows it (a stored string may or may not carry its closing zero).
RegistryRead readUserRegistryText(const std::string& subkey, const std::string& name,
                                  std::string& value, std::string& error);

// Stores the text as a string value, creating the key where it is missing. Returns false
// with the system's reason in `error`.
bool writeUserRegistryText(const std::string& subkey, const std::string& name,
                           const std::string& value, std::string& error);

// Removes the key with everything below it; true when it is gone (or was never there).
bool deleteUserRegistryTree(const std::string& subkey);

}  // namespace wegnetz
