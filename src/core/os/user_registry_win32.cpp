// The current user's registry texts, through the advapi32 calls of every Windows since Vista.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "core/os/handles_win32.h"
#include "core/os/user_registry.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

// Opens the key, asks for the value's type and size, then reads it into a buffer made to fit.
// `value` is written only on Found and `error` only on NotText and Failed; Missing leaves both as
// the caller passed them.
RegistryRead readUserRegistryText(const std::string& subkey, const std::string& name,
                                  std::string& value, std::string& error) {
    const auto wkey = win32::toWide(subkey);
    const auto wname = win32::toWide(name);
    if (!wkey || !wname) {
        error = win32::reasonText(ERROR_INVALID_NAME);
        return RegistryRead::Failed;
    }
    win32::RegistryKey key;
    LSTATUS st = RegOpenKeyExW(HKEY_CURRENT_USER, wkey->c_str(), 0, KEY_QUERY_VALUE, key.out());
    if (st == ERROR_FILE_NOT_FOUND) return RegistryRead::Missing;
    if (st != ERROR_SUCCESS) {
        error = win32::reasonText(static_cast<unsigned long>(st));
        return RegistryRead::Failed;
    }
    // The value may grow between the size query and the read; ask again until it fits.
    auto notText = [&] {
        error = "der Wert " + name + " ist kein Text";
        return RegistryRead::NotText;
    };
    std::wstring buf;
    // Four tries bound the loop when the value keeps growing. If the last one still ends in
    // ERROR_MORE_DATA, `st` carries that code out of the loop and the read is reported as Failed.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD bytes = 0;
        st = RegQueryValueExW(key.get(), wname->c_str(), nullptr, &type, nullptr, &bytes);
        if (st == ERROR_FILE_NOT_FOUND) return RegistryRead::Missing;
        if (st != ERROR_SUCCESS) break;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return notText();
        // One wchar_t more than the size needs: 10 bytes give room for 6 characters, and an odd
        // size such as 7, rounded down to 3, still fits in 4.
        buf.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
        st = RegQueryValueExW(key.get(), wname->c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(buf.data()), &got);
        if (st == ERROR_MORE_DATA) continue;
        if (st == ERROR_FILE_NOT_FOUND) return RegistryRead::Missing;
        if (st != ERROR_SUCCESS) break;
        // Written anew, with another type, in between.
        if (type != REG_SZ && type != REG_EXPAND_SZ) return notText();
        // `got` is now the byte count really read. "ab" stored with its closing zero gives 6 bytes
        // and 3 characters, and wcsnlen stops at 2; stored without it, 4 bytes and 2 characters,
        // and the size bounds the count.
        buf.resize(std::min<std::size_t>(got / sizeof(wchar_t), buf.size()));
        value = win32::toUtf8(buf.c_str(), ::wcsnlen(buf.c_str(), buf.size()));
        return RegistryRead::Found;
    }
    error = win32::reasonText(static_cast<unsigned long>(st));
    return RegistryRead::Failed;
}

bool writeUserRegistryText(const std::string& subkey, const std::string& name,
                           const std::string& value, std::string& error) {
    const auto wkey = win32::toWide(subkey);
    const auto wname = win32::toWide(name);
    const auto wvalue = win32::toWide(value);
    if (!wkey || !wname || !wvalue) {
        error = win32::reasonText(ERROR_INVALID_NAME);
        return false;
    }
    win32::RegistryKey key;
    // Opens the key if it exists and otherwise creates it with the missing levels above it.
    LSTATUS st = RegCreateKeyExW(HKEY_CURRENT_USER, wkey->c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                 nullptr, key.out(), nullptr);
    if (st == ERROR_SUCCESS) {
        // The size is in bytes and counts the closing zero: "ab" is stored as (2 + 1) * 2 = 6
        // bytes. The type becomes REG_SZ even where an expandable string stood before.
        st = RegSetValueExW(key.get(), wname->c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(wvalue->c_str()),
                            static_cast<DWORD>((wvalue->size() + 1) * sizeof(wchar_t)));
    }
    if (st != ERROR_SUCCESS) {
        error = win32::reasonText(static_cast<unsigned long>(st));
        return false;
    }
    return true;
}

bool deleteUserRegistryTree(const std::string& subkey) {
    const auto wkey = win32::toWide(subkey);
    // An empty subkey would name HKEY_CURRENT_USER itself, so it is refused before anything is
    // deleted.
    if (!wkey || wkey->empty()) return false;
    const LSTATUS st = RegDeleteTreeW(HKEY_CURRENT_USER, wkey->c_str());
    if (st == ERROR_FILE_NOT_FOUND) return true;
    if (st != ERROR_SUCCESS) return false;
    // Some systems leave the emptied key itself behind.
    const LSTATUS left = RegDeleteKeyW(HKEY_CURRENT_USER, wkey->c_str());
    // Not found is the usual answer here, when the tree call has already removed the key as well.
    return left == ERROR_SUCCESS || left == ERROR_FILE_NOT_FOUND;
}

}  // namespace wegnetz
