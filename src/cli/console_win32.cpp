// The console on Windows: a console shows UTF-16 through WriteConsoleW; a file or a pipe gets
// the bytes of the console's code page, which `type` and `more` show as they were meant, or
// UTF-8 when asked for.
#include <windows.h>

#include "cli/console.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::cli {

namespace {

bool isConsole(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

// The text in the code page the console's own tools write to a file or a pipe: the console's
// output code page, or the OEM code page where the program has no console (a scheduled task).
// A character the code page lacks comes out as the nearest one it has, or "?"; text that is no
// UTF-8 (nothing this program says, but a line of a list it was given) goes out as it is.
std::string inOutputCodePage(const std::string& utf8) {
    UINT page = GetConsoleOutputCP();
    if (page == 0) page = GetOEMCP();
    if (page == CP_UTF8) return utf8;
    const auto wide = win32::toWide(utf8);
    if (!wide || wide->empty()) return utf8;
    const int size = static_cast<int>(wide->size());
    const int n = WideCharToMultiByte(page, 0, wide->data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return utf8;
    std::string out(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(page, 0, wide->data(), size, out.data(), n, nullptr, nullptr) != n)
        return utf8;
    return out;
}

void writeTo(DWORD which, const std::string& text, bool utf8) {
    HANDLE h = GetStdHandle(which);
    if (h == INVALID_HANDLE_VALUE || h == nullptr || text.empty()) return;
    if (isConsole(h)) {
        const auto wide = win32::toWide(text);
        if (!wide) return;
        DWORD written = 0;
        WriteConsoleW(h, wide->data(), static_cast<DWORD>(wide->size()), &written, nullptr);
        return;
    }
    const std::string s = utf8 ? text : inOutputCodePage(text);
    std::size_t done = 0;
    while (done < s.size()) {
        DWORD n = 0;
        if (!WriteFile(h, s.data() + done, static_cast<DWORD>(s.size() - done), &n, nullptr) ||
            n == 0)
            return;
        done += n;
    }
}

}  // namespace

StdConsole::StdConsole() : errTerminal_(isConsole(GetStdHandle(STD_ERROR_HANDLE))) {}

// Text in files on Windows ends its lines with CR LF, as every other tool there writes them.
static std::string withCrLf(const std::string& text) {
    std::string s;
    s.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) s += '\r';
        s += text[i];
    }
    return s;
}

void StdConsole::out(const std::string& text) { writeTo(STD_OUTPUT_HANDLE, withCrLf(text), utf8_); }

void StdConsole::errLine(const std::string& line) {
    progress("");
    writeTo(STD_ERROR_HANDLE, line + "\r\n", utf8_);
}

void StdConsole::writeError(const std::string& bytes) { writeTo(STD_ERROR_HANDLE, bytes, utf8_); }

}  // namespace wegnetz::cli
