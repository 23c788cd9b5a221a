// Fuzzes reading a list file: any bytes decode without fault into entries that can be saved
// and read back alike (all but those holding a lone LF, which a save refuses by name, since
// the CAD system ends a line there), and bytes that a save could have written (every line
// closed by CR LF, no CR or LF elsewhere) encode back to exactly themselves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/os/native_system.h"
#include "core/storage/list_file.h"

namespace {

// True when every CR is followed by LF, every LF follows a CR, and the bytes end with CR LF
// (or are empty).
bool writtenBySave(std::string_view bytes) {
    if (!bytes.empty() && (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n"))
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const wegnetz::NativeSystem os;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const auto lines = wegnetz::splitListFileLines(bytes);
    std::size_t crs = 0;
    for (char c : bytes) crs += c == '\r';
    if (lines.size() > crs + 1) std::abort();

    const auto entries = wegnetz::decodeListFileLines(os, lines);
    if (entries.size() != lines.size()) std::abort();
    // Whatever was read can be written, but for an entry holding a lone LF: no entry read
    // holds a CR, and every byte of the code page stands for a character.
    const auto encoded = wegnetz::encodeListFile(os, entries);
    std::size_t withLf = 0;
    for (const auto& e : entries) withLf += e.find('\n') != std::string::npos;
    if (encoded.bad.size() != withLf) std::abort();
    for (const auto& b : encoded.bad)
        if (b.problem != wegnetz::EncodedListFile::Problem::HoldsLineEnd ||
            entries[static_cast<std::size_t>(b.index)].find('\n') == std::string::npos)
            std::abort();
    if (!encoded.ok()) return 0;
    if (writtenBySave(bytes)) {
        if (encoded.bytes != bytes) std::abort();
    } else if (wegnetz::decodeListFile(os, encoded.bytes) != entries) {
        std::abort();
    }
    return 0;
}
