#include "core/storage/list_file.h"

#include <algorithm>
#include <cstring>

#include "core/os/utf8.h"

namespace wegnetz {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr const char* kLineEnds = "\r\n";

// The length of the UTF-8 character at `i`, or 0 when none starts there.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const std::size_t start = i;
    char32_t c = 0;
    return decodeUtf8(s, i, c) ? i - start : 0;
}

}  // namespace

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = utf8Length(text, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string withNonUtf8Escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = utf8Length(text, i);
        if (len > 0) {
            out.append(text.substr(i, len));
            i += len;
            continue;
        }
        const auto b = static_cast<unsigned char>(text[i++]);
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

EncodedListFile encodeListFile(const System& os, const std::vector<std::string>& entries) {
    EncodedListFile out;
    // UTF-8 keeps CR and LF as the bytes 13 and 10 and never uses them inside another
    // character. Either ends a line for the CAD system, so an entry holding one (a folder name
    // with a line end, which POSIX allows) would come back as two.
    bool holdsLineEnd = false;
    // A plain scan: find_first_of looks each byte up in the set by a call of its own.
    for (const auto& e : entries)
        for (const char c : e) holdsLineEnd |= (c == kCr) | (c == kLf);

    if (!holdsLineEnd) {
        // The code pages are stateless and keep CR and LF as they are, so many lines convert
        // as they do one by one, in one call instead of one per entry. In pieces of about a
        // megabyte, though: the whole text beside its bytes would hold a long list twice
        // more while it is written.
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::size_t total = 0;
        for (const auto& e : entries) total += e.size() + 2;
        // A character takes no more bytes in a code page than in UTF-8.
        out.bytes.reserve(total);
        std::string text, bytes;
        bool converted = true;
        for (std::size_t i = 0; i < entries.size() && converted;) {
            text.clear();
            do {
                text += entries[i];
                text += kCr;
                text += kLf;
                ++i;
            } while (i < entries.size() && text.size() + entries[i].size() + 2 <= kPiece);
            converted = os.toAnsi(text, bytes);
            if (converted) out.bytes += bytes;
        }
        if (converted) return out;
        out.bytes.clear();
        out.bytes.shrink_to_fit();
    }

    // Something cannot be written: name every entry that holds it.
    std::string line;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].find_first_of(kLineEnds) != std::string::npos)
            out.bad.push_back({static_cast<int>(i), EncodedListFile::Problem::HoldsLineEnd});
        else if (!os.toAnsi(entries[i], line))
            out.bad.push_back({static_cast<int>(i), isUtf8(entries[i])
                                                        ? EncodedListFile::Problem::NotInCodePage
                                                        : EncodedListFile::Problem::NotUtf8});
    }
    // Every entry converts on its own although the whole did not: refuse rather than guess.
    if (out.bad.empty()) out.bad.push_back({0, EncodedListFile::Problem::NotInCodePage});
    out.problem = out.bad.front().problem;
    out.badEntry = out.bad.front().index;
    return out;
}

ListFileSource::ListFileSource(const System& os, const std::vector<std::string>& entries)
    : os_(os), entries_(entries) {}

bool ListFileSource::next(std::string_view& piece, std::string& error) {
    // As encodeListFile converts: many lines in one call, a piece at a time.
    constexpr std::size_t kPiece = std::size_t{1} << 18;
    piece = {};
    if (next_ >= entries_.size()) return true;
    text_.clear();
    bool holdsLineEnd = false;
    do {
        const std::string& e = entries_[next_++];
        holdsLineEnd = holdsLineEnd || std::memchr(e.data(), kCr, e.size()) != nullptr ||
                       std::memchr(e.data(), kLf, e.size()) != nullptr;
        text_ += e;
        text_ += kCr;
        text_ += kLf;
    } while (next_ < entries_.size() && text_.size() + entries_[next_].size() + 2 <= kPiece);
    if (holdsLineEnd || !os_.toAnsi(text_, bytes_)) {
        failed_ = true;
        error = "Ein Eintrag der Liste kann nicht als eine Zeile der Codepage " +
                std::to_string(os_.ansiCodePage()) + " geschrieben werden";
        return false;
    }
    piece = bytes_;
    return true;
}

std::vector<std::string_view> splitListFileLines(std::string_view bytes) {
    return splitLines(bytes, LineRule::ListFile);
}

std::size_t countListFileLines(std::string_view bytes) {
    return countLines(bytes, LineRule::ListFile);
}

std::vector<std::string> decodeListFile(const System& os, std::string_view bytes) {
    return decodeListFileLines(os, splitListFileLines(bytes));
}

std::vector<std::string> decodeListFileLines(const System& os,
                                             const std::vector<std::string_view>& lines) {
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    std::string line;
    for (const auto raw : lines) {
        line.assign(raw);  // reuses one buffer: no allocation per line beyond the entry itself
        entries.push_back(os.fromAnsi(line));
    }
    return entries;
}

std::string entryProblemText(const System& os, EncodedListFile::Problem problem,
                             std::string_view entry) {
    switch (problem) {
        case EncodedListFile::Problem::HoldsLineEnd: {
            const char* which = entry.find(kCr) != std::string_view::npos   ? "CR"
                                : entry.find(kLf) != std::string_view::npos ? "LF"
                                                                            : "CR oder LF";
            return std::string("enthält einen Zeilenumbruch (") + which +
                   ") und kann nicht als eine Zeile gespeichert werden";
        }
        case EncodedListFile::Problem::NotUtf8:
            return "enthält Bytes, die kein UTF-8 sind (als \\x.. gezeigt); welche Zeichen sie "
                   "meinen, wäre geraten";
        case EncodedListFile::Problem::NotInCodePage:
        case EncodedListFile::Problem::None:
            break;
    }
    return "enthält Zeichen, die die Codepage " + std::to_string(os.ansiCodePage()) +
           " nicht darstellen kann";
}

ReadListFile readListFile(const System& os, const std::string& path, std::size_t maxLines,
                          bool lfAloneEndsLines) {
    ReadListFile read;
    std::string bytes;
    if (!os.readFile(path, bytes, read.error, &read.stamp)) {
        read.outcome = ReadListFile::Outcome::Unreadable;
        read.stamp = os.fileStamp(path);
        return read;
    }
    read.lfAlone = lfAloneEndsLines && hasOnlyLfLineEnds(bytes);
    const std::vector<std::string_view> lines =
        splitLines(bytes, read.lfAlone ? LineRule::Lf : LineRule::ListFile);
    read.lineCount = lines.size();
    if (lines.size() > maxLines) {
        read.outcome = ReadListFile::Outcome::TooLong;
        return read;
    }
    read.entries = decodeListFileLines(os, lines);
    return read;
}

}  // namespace wegnetz
