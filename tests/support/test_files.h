// Small helpers of the tests that look at files themselves: a UTF-8 path as the file system
// takes it, a file's bytes, and whether the tests run as root (who reads and writes whatever the
// modes say).
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace wegnetz::testing {

inline std::filesystem::path native(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The bytes of a regular file; nothing where there is none or it cannot be read.
inline std::optional<std::string> fileBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native(path), ec)) return std::nullopt;
    std::ifstream in(native(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool runningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

}  // namespace wegnetz::testing
