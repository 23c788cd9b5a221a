#include "core/os/numbers.h"

namespace wegnetz {

std::string germanCount(long long n) {
    // The magnitude in unsigned arithmetic, so that the smallest number has one too.
    const auto magnitude =
        n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    std::string digits = std::to_string(magnitude);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
    return n < 0 ? "-" + digits : digits;
}

}  // namespace wegnetz
