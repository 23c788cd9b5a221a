// The Windows command line's UTF-16 arguments as the program's UTF-8 texts.
#pragma once

#include <string>
#include <vector>

namespace wegnetz::cli {

// The arguments after the program's name.
std::vector<std::string> argumentsFromWide(int argc, wchar_t** argv);

}  // namespace wegnetz::cli
