// The Windows shell and Sleep. The address goes to the shell as UTF-16 (the wide entry point),
// so a character the ANSI code page lacks is passed on instead of being replaced by "?".
#include <windows.h>
// windows.h first: shellapi.h relies on its types.
#include <shellapi.h>

#include "core/os/shell.h"
#include "core/os/utf16_win32.h"

namespace wegnetz {

std::optional<std::int32_t> shellExecute(const std::string& operation, const std::string& path,
                                         std::int32_t showCommand) {
    const auto wideOperation = win32::toWide(operation);
    const auto widePath = win32::toWide(path);
    // Malformed text names nothing the shell could open: the shell's "file not found".
    if (!wideOperation || !widePath) return ERROR_FILE_NOT_FOUND;
    const HINSTANCE result = ::ShellExecuteW(nullptr, wideOperation->c_str(), widePath->c_str(),
                                             nullptr, nullptr, showCommand);
    return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(result));
}

void sleepMilliseconds(unsigned milliseconds) { ::Sleep(milliseconds); }

}  // namespace wegnetz
