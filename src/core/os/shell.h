// The system's shell (open a document or address with the program registered for it) and the
// short pause of a step-by-step animation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wegnetz {

// The show command for a normal window (SW_SHOWNORMAL).
inline constexpr std::int32_t kShowNormal = 1;

// Hands `path` to the shell with the verb `operation` ("open") and the show command. Returns
// the shell's value, taken as a signed 32-bit number: greater than 32 on success, an error
// number otherwise. nullopt on a system without such a shell (everything but Windows); there
// the window toolkit hands addresses to the desktop instead.
std::optional<std::int32_t> shellExecute(const std::string& operation, const std::string& path,
                                         std::int32_t showCommand);

// The shell's rule: values up to 32 are error numbers, anything above reports success.
constexpr bool shellSucceeded(std::int32_t value) { return value > 32; }

// Suspends the calling thread for at least this many milliseconds.
void sleepMilliseconds(unsigned milliseconds);

}  // namespace wegnetz
