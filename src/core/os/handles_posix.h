// The POSIX handles: a file descriptor and a directory stream.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "core/os/handles.h"

namespace wegnetz {

struct DescriptorTraits {
    using Value = int;
    static int none() noexcept { return -1; }
    static bool open(int fd) noexcept { return fd >= 0; }
    // Not retried on EINTR: the descriptor is gone then all the same (Linux), and a retry could
    // close one another thread has just been given.
    static bool close(int fd) noexcept { return ::close(fd) == 0; }
};
using Descriptor = UniqueHandle<DescriptorTraits>;

struct DirectoryStreamTraits {
    using Value = DIR*;
    static DIR* none() noexcept { return nullptr; }
    static bool open(DIR* d) noexcept { return d != nullptr; }
    static bool close(DIR* d) noexcept { return ::closedir(d) == 0; }
};
// Closes the stream and with it the descriptor it was opened on (fdopendir).
using DirectoryStream = UniqueHandle<DirectoryStreamTraits>;

}  // namespace wegnetz
