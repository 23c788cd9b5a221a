#include "cli/console.h"

namespace wegnetz::cli {

void StdConsole::progress(const std::string& text) {
    if (!errTerminal_) return;
    if (text.empty() && progressWidth_ == 0) return;
    // Blanks over what the last text left, then back to the start of the line.
    std::string s = "\r" + text;
    if (text.size() < progressWidth_) s += std::string(progressWidth_ - text.size(), ' ');
    s += "\r";
    if (!text.empty()) s += text;
    progressWidth_ = text.size();
    writeError(s);
}

}  // namespace wegnetz::cli
