// No Windows shell here; the pause is nanosleep, resumed when a signal cuts it short.
#include <cerrno>
#include <ctime>

#include "core/os/shell.h"

namespace wegnetz {

std::optional<std::int32_t> shellExecute(const std::string&, const std::string&, std::int32_t) {
    return std::nullopt;
}

void sleepMilliseconds(unsigned milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace wegnetz
