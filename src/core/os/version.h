// The program's version. Its one place is project(VERSION) in the top-level CMakeLists.txt,
// which hands it to everything built on the core as WEGNETZ_VERSION: the window captions,
// wegnetz-lst --version, Qt's application version, the Windows version resource and the
// Debian package all read it from there.
#pragma once

#ifndef WEGNETZ_VERSION
#error "WEGNETZ_VERSION is set by CMake from project(VERSION)"
#endif

namespace wegnetz {

inline constexpr const char* kVersion = WEGNETZ_VERSION;

}  // namespace wegnetz
