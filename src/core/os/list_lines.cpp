#include "core/os/list_lines.h"

namespace wegnetz {

bool isCommentLine(std::string_view line) { return !line.empty() && line.front() == '!'; }

bool isMapkeyLine(std::string_view line) {
    // "mapkeys_alt\teile" is a folder: the option's name ends with a blank or "(continued)".
    return line.starts_with("mapkey") &&
           (line.size() == 6 || line[6] == ' ' || line[6] == '\t' || line[6] == '(');
}

bool needsQuotes(std::string_view line) {
    return line.find_first_of(" ,;") != std::string_view::npos;
}

std::string quotedEntry(const std::string& line) {
    if (line.empty() || isCommentLine(line) || isMapkeyLine(line) || !needsQuotes(line))
        return line;
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') return line;
    return '"' + line + '"';
}

namespace {

struct Break {
    // Where the line end begins; npos when the bytes hold none from `from` on.
    std::size_t at;
    // How many bytes it takes (2 for CR LF).
    std::size_t length;
    LineEnd end;
};

// The first line end at or after `from` by the rule. A CR as the last byte is a lone CR here;
// whether an LF follows it in a stream is the splitter's question.
Break nextBreak(std::string_view bytes, std::size_t from, LineRule rule) {
    constexpr auto npos = std::string_view::npos;
    std::size_t at = npos;
    switch (rule) {
        case LineRule::CadReader:
            // A plain loop: find_first_of looks each byte up in the set, several times slower.
            for (std::size_t i = from; i < bytes.size(); ++i) {
                if (bytes[i] == '\r' || bytes[i] == '\n') {
                    at = i;
                    break;
                }
            }
            break;
        case LineRule::ListFile:
            at = bytes.find('\r', from);
            break;
        case LineRule::Lf:
            at = bytes.find('\n', from);
            break;
    }
    if (at == npos) return {npos, 0, LineEnd::None};
    if (bytes[at] == '\n') return {at, 1, LineEnd::Lf};
    if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return {at, 2, LineEnd::CrLf};
    return {at, 1, LineEnd::Cr};
}

// Calls `each` with every line of the bytes by the rule.
template <typename Each>
void eachLine(std::string_view bytes, LineRule rule, Each each) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Break b = nextBreak(bytes, pos, rule);
        if (b.at == std::string_view::npos) {
            each(bytes.substr(pos));
            return;
        }
        each(bytes.substr(pos, b.at - pos));
        pos = b.at + b.length;
    }
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view bytes, LineRule rule) {
    std::vector<std::string_view> lines;
    eachLine(bytes, rule, [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::size_t countLines(std::string_view bytes, LineRule rule) {
    std::size_t lines = 0;
    eachLine(bytes, rule, [&](std::string_view) { ++lines; });
    return lines;
}

bool hasOnlyLfLineEnds(std::string_view bytes) {
    return bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos;
}

void LineSplitter::take(std::string_view bytes) {
    length_ += bytes.size();
    if (kept_.size() < kKeptLineBytes) kept_.append(bytes.substr(0, kKeptLineBytes - kept_.size()));
}

void LineSplitter::feed(std::string_view bytes,
                        const std::function<void(const SplitLine&)>& onLine) {
    if (bytes.empty()) return;
    std::size_t start = 0;
    // A CR that ended the last piece: only this piece tells whether it was a CR LF.
    if (pendingCr_) {
        pendingCr_ = false;
        const bool lf = bytes[0] == '\n';
        onLine({kept_, length_, lf ? LineEnd::CrLf : LineEnd::Cr});
        kept_.clear();
        length_ = 0;
        if (lf) start = 1;
    }
    while (start < bytes.size()) {
        const Break b = nextBreak(bytes, start, LineRule::CadReader);
        if (b.at == std::string_view::npos) break;
        const std::string_view part = bytes.substr(start, b.at - start);
        if (b.end == LineEnd::Cr && b.at + 1 == bytes.size()) {
            // The line ends here either way; how, the next piece says.
            take(part);
            pendingCr_ = true;
            return;
        }
        if (length_ == 0) {
            onLine({part.substr(0, kKeptLineBytes), part.size(), b.end});
        } else {
            take(part);
            onLine({kept_, length_, b.end});
            kept_.clear();
            length_ = 0;
        }
        start = b.at + b.length;
    }
    if (start < bytes.size()) take(bytes.substr(start));
}

void LineSplitter::finish(const std::function<void(const SplitLine&)>& onLine) {
    if (pendingCr_)
        onLine({kept_, length_, LineEnd::Cr});
    else if (length_ > 0)
        onLine({kept_, length_, LineEnd::None});
    kept_.clear();
    length_ = 0;
    pendingCr_ = false;
}

}  // namespace wegnetz
