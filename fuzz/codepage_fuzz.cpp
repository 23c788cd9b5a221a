// Fuzzes the code page conversions both ways: every byte string survives fromAnsi then toAnsi,
// a text that converts comes back from the code page unchanged, and a conversion that fails
// leaves its output alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/os/native_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wegnetz::NativeSystem os;
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The input as bytes of the code page.
    const std::string utf8 = os.fromAnsi(input);
    std::string back;
    if (!os.toAnsi(utf8, back) || back != input) std::abort();

    // The input as a text of the program (UTF-8, or not even that).
    const std::string untouched = "\x01unverändert";
    std::string ansi = untouched;
    if (os.toAnsi(input, ansi)) {
        if (os.fromAnsi(ansi) != input) std::abort();
    } else if (ansi != untouched) {
        std::abort();
    }
    return 0;
}
