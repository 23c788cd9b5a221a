// Processor time and the usable processors on Windows.
#include <windows.h>

#include <cstdint>

#include "core/os/processor.h"

namespace wegnetz {

namespace {

std::uint64_t hundredNanoseconds(const FILETIME& f) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

}  // namespace

ProcessUse processUse() {
    ProcessUse u;
    FILETIME created, exited, kernel, user;
    // FILETIME counts steps of 100 ns, hence the factor. sleeps keeps its -1 here.
    if (::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        u.cpu =
            std::chrono::nanoseconds((hundredNanoseconds(kernel) + hundredNanoseconds(user)) * 100);
    return u;
}

int usableProcessors() {
    DWORD_PTR process = 0, system = 0;
    // The mask is zero when the process has threads in several processor groups.
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        // Each step clears the lowest set bit: 1011, 1010, 1000, 0 counts 3.
        for (DWORD_PTR m = process; m != 0; m &= m - 1) ++n;
        return n;
    }
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace wegnetz
