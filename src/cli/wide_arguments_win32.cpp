/*
 * Converts the arguments to UTF-8, leaving out argv[0]; an argc of 1 gives an empty list.
 */
#include <cwchar>

#include "cli/wide_arguments.h"
#include "core/os/utf16_win32.h"

namespace wegnetz::cli {

std::vector<std::string> argumentsFromWide(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(win32::toUtf8(argv[i], std::wcslen(argv[i])));
    return args;
}

}  // namespace wegnetz::cli
