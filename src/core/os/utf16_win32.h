// Text at the Windows system calls: the program keeps UTF-8, Windows takes UTF-16. The one
// conversion for every Windows part of the program: the operating system layer, the command
// line's console and arguments, and the Win32 window.
#pragma once

#include <optional>
#include <string>

namespace wegnetz::win32 {

// UTF-8 to UTF-16; nullopt for malformed UTF-8 (which names no file, so no call is made).
std::optional<std::wstring> toWide(const std::string& utf8);
// UTF-16 to UTF-8.
std::string toUtf8(const wchar_t* wide, std::size_t length);
std::string toUtf8(const std::wstring& wide);

// A path as it is handed to the file system calls: UTF-16, and a long absolute path
// ("C:\..." or "\\server\share\...") in its "\\?\" form, so that directories deeper than the
// classic 260-character limit are still listed and read. nullopt for malformed UTF-8.
std::optional<std::wstring> systemPath(const std::string& utf8);

// The system's own text for an error number, in the user's language, as UTF-8.
std::string reasonText(unsigned long error);

}  // namespace wegnetz::win32
