#include "cli/message_text.h"

namespace wegnetz::cli {

namespace {

bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string shownPath(std::string_view text) {
    if (text.size() <= kShownWhole) return std::string(text);
    constexpr std::size_t kPart = kShownWhole / 2 - 10;
    // The start ends before a character's first byte, the end begins at one; a name that is no
    // UTF-8 moves the cut by at most three bytes.
    std::size_t head = kPart;
    for (int k = 0; k < 3 && continues(text[head]); ++k) --head;
    std::size_t tail = text.size() - kPart;
    for (int k = 0; k < 3 && continues(text[tail]); ++k) ++tail;
    std::string out(text.substr(0, head));
    out += "…";
    out += text.substr(tail);
    return out;
}

}  // namespace wegnetz::cli
