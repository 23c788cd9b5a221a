/*
 * Turns a list of entries into the bytes of a list file and back, one entry to a line in the
 * system's ANSI code page. Writing ends each line with CR LF and gives either the whole list or no
 * bytes at all. Reading splits the raw bytes first and converts each line afterwards.
 */
#include "storage/list_file.h"

namespace wegnetz {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

EncodedListFile encodeListFile(const System& os, const std::vector<std::string>& entries) {
    EncodedListFile out;
    std::size_t total = 0;
    for (const auto& e : entries) total += e.size() + 2;
    out.bytes.reserve(total);

    std::string line;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        // UTF-8 keeps CR as the one byte 13 and never uses that byte inside another character.
        if (entry.find(kCr) != std::string::npos) {
            out.problem = EncodedListFile::Problem::HoldsLineEnd;
        } else if (!os.toAnsi(entry, line)) {
            out.problem = EncodedListFile::Problem::NotInCodePage;
        }
        if (!out.ok()) {
            // The first entry that cannot be stored ends the work. Its index counts from 0, and
            // the bytes gathered so far are dropped so that no partial list gets out.
            out.badEntry = static_cast<int>(i);
            out.bytes.clear();
            return out;
        }
        out.bytes += line;
        out.bytes += kCr;
        out.bytes += kLf;
    }
    return out;
}

// The views point into `bytes`, which must outlive them. CR alone ends a line and one LF after it
// is skipped; an LF elsewhere stays in the text. "a CR LF b" gives "a" and "b", a final CR adds no
// empty line, and empty input gives none.
std::vector<std::string_view> splitListFileLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t cr = bytes.find(kCr, pos);
        if (cr == std::string_view::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, cr - pos));
        pos = cr + 1;
        if (pos < bytes.size() && bytes[pos] == kLf) ++pos;
    }
    return lines;
}

std::vector<std::string> decodeListFile(const System& os, std::string_view bytes) {
    const auto lines = splitListFileLines(bytes);
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    for (const auto line : lines) entries.push_back(os.fromAnsi(std::string(line)));
    return entries;
}

}  // namespace wegnetz
