// What the list check needs of the system beyond System: a file read piece by piece that
// never waits on a pipe or a device, and the environment looked up as Windows does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/os/system.h"

namespace wegnetz::cli {

// Reads the regular file at `path` in pieces of at most a megabyte, handing each to `onPiece`.
// A pipe, a device, a socket or a folder is refused before a byte is read, without waiting for
// a writer (the file is opened without blocking and looked at through the open handle).
// Returns false with a German reason in `error`; the pieces handed on so far stand.
bool readFilePieces(const System& os, const std::string& path,
                    const std::function<void(std::string_view)>& onPiece, std::string& error);

// The value of the environment variable whose name equals `name` ignoring ASCII letter case,
// as a Windows client finds it; of several such, the one spelt exactly so, else the first.
std::optional<std::string> environmentVariableAnyCase(const std::string& name);

}  // namespace wegnetz::cli
