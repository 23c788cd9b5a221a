#include "cli/message_text.h"

#include "core/os/utf8.h"

namespace wegnetz::cli {

std::string shownPath(std::string_view text) {
    if (text.size() <= kShownWhole) return std::string(text);
    constexpr std::size_t kPart = kShownWhole / 2 - 10;
    // Both cuts fall between characters: the start stops before the character that holds
    // byte kPart, the end begins with the first character that starts at its cut or after.
    const std::size_t head = characterStart(text, kPart);
    std::size_t tail = text.size() - kPart;
    if (const std::size_t start = characterStart(text, tail); start < tail) {
        char32_t c = 0;
        std::size_t past = start;
        decodeUtf8(text, past, c);
        tail = past;
    }
    std::string out(text.substr(0, head));
    out += "…";
    out += text.substr(tail);
    return out;
}

}  // namespace wegnetz::cli
