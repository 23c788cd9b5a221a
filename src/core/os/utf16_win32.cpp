/*
 * Converts text between UTF-8 and UTF-16 and builds on that the long form of paths and the texts
 * of system errors. Each conversion calls Windows twice, first for the length and then to fill a
 * string of that size. Towards Windows it is strict, and malformed input gives nullopt, which
 * systemPath passes on to its caller.
 */
#include "core/os/utf16_win32.h"

#include <windows.h>

#include <climits>
#include <cwchar>

namespace wegnetz::win32 {

namespace {

// Below this length a path works without the "\\?\" form everywhere (directories are
// limited to MAX_PATH less room for an 8.3 name).
constexpr std::size_t kLongPath = MAX_PATH - 12;

// Only a whole component counts: "C:\a\..\b" has one, "C:\a.b\..c" has none. Both separators
// split, since this runs before "/" is turned into "\".
bool hasDotComponent(const std::wstring& p) {
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = p.size();
        const std::wstring part = p.substr(start, end - start);
        if (part == L"." || part == L"..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> toWide(const std::string& utf8) {
    // Windows reports a length of zero as an error, so empty text is answered here and stays
    // distinct from malformed text.
    if (utf8.empty()) return std::wstring();
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int inLen = static_cast<int>(utf8.size());
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLen, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLen, wide.data(), n) != n)
        return std::nullopt;
    return wide;
}

std::string toUtf8(const wchar_t* wide, std::size_t length) {
    if (length == 0 || length > static_cast<std::size_t>(INT_MAX)) return std::string();
    const int inLen = static_cast<int>(length);
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, inLen, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, inLen, out.data(), n, nullptr, nullptr);
    return out;
}

std::string toUtf8(const std::wstring& wide) { return toUtf8(wide.data(), wide.size()); }

std::optional<std::wstring> systemPath(const std::string& utf8) {
    auto wide = toWide(utf8);
    if (!wide || wide->size() < kLongPath) return wide;
    std::wstring& p = *wide;
    // The "\\?\" form takes the path literally: no "." or "..", no "/" for "\".
    if (hasDotComponent(p)) return wide;
    // "C:work" and "\work" depend on a current directory or drive, so they do not match and go out
    // unchanged.
    const bool driveAbsolute = p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/') &&
                               ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'));
    // A "?" or "." in third place marks a path already in "\\?\" or "\\.\" form, which must not
    // get a second prefix.
    const bool unc = p.size() > 2 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'?' && p[2] != L'.';
    if (!driveAbsolute && !unc) return wide;
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    // "C:\a" becomes "\\?\C:\a"; "\\server\share" loses its two leading backslashes and becomes
    // "\\?\UNC\server\share".
    return driveAbsolute ? L"\\\\?\\" + p : L"\\\\?\\UNC\\" + p.substr(2);
}

std::string reasonText(unsigned long error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER Windows stores the address of its own buffer through this argument,
    // hence the cast; LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1
    // alone, as no arguments are passed for them.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (n > 0 && buffer != nullptr) text.assign(buffer, n);
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    if (text.empty()) return "Systemfehler " + std::to_string(error);
    return toUtf8(text);
}

}  // namespace wegnetz::win32
