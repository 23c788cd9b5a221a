// The list file format: one entry per line in the ANSI code page, CR LF after every line, no
// byte-order mark, nothing quoted or trimmed. Pure conversions between entries and file bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/os/list_lines.h"
#include "core/os/system.h"

namespace wegnetz {

// The name the list file has unless the user picks another: the one the CAD system's
// configuration points at.
inline constexpr const char* kListFileName = "wegnetz.lst";

struct EncodedListFile {
    enum class Problem {
        None,
        // The entry holds a character the ANSI code page has no place for.
        NotInCodePage,
        // The entry holds a CR or an LF: written as it is, it would read back as two entries
        // (the CAD system ends a line at either).
        HoldsLineEnd,
        // The entry's bytes are no UTF-8 (a name from an old Latin-1 share, listed as the
        // system gave it): which characters they mean would be a guess, and the file read back
        // would not give the same entry.
        NotUtf8,
    };

    // The file's bytes; empty unless problem is None.
    std::string bytes;
    Problem problem = Problem::None;
    // The index of the first entry that cannot be written, -1 when all can.
    int badEntry = -1;
    // Every entry that cannot be written, in the list's order, with what stands in its way;
    // so the user can mend them all in one pass. The first is badEntry with problem.
    struct Bad {
        int index;
        Problem problem;
    };
    std::vector<Bad> bad;

    bool ok() const { return problem == Problem::None; }
};

// The bytes of a list file holding these entries, in this order. Where an entry cannot be
// written as one line of the code page, gives no bytes and names every such entry; nothing is
// replaced silently.
EncodedListFile encodeListFile(const System& os, const std::vector<std::string>& entries);

// The same bytes made piece by piece (a quarter of a megabyte each) while a save writes them,
// so that a long list is never held whole beside its entries. Fails, naming no entry, where
// encodeListFile would name one: encodeListFile then says which.
class ListFileSource final : public ByteSource {
  public:
    ListFileSource(const System& os, const std::vector<std::string>& entries);
    void rewind() override { next_ = 0; }
    bool next(std::string_view& piece, std::string& error) override;
    // A piece could not be made: an entry holds a line end or a character not in the code page.
    bool failed() const { return failed_; }

  private:
    const System& os_;
    const std::vector<std::string>& entries_;
    std::size_t next_ = 0;
    bool failed_ = false;
    std::string text_, bytes_;
};

// Why an entry cannot be written, as a message says it right after naming the entry:
// "enthält ...". The entry is meant to be shown with withNonUtf8Escaped; given here, it tells
// which line end it holds.
std::string entryProblemText(const System& os, EncodedListFile::Problem problem,
                             std::string_view entry = {});

// True when the text is UTF-8 throughout (no malformed, overlong or surrogate sequence).
bool isUtf8(std::string_view text);

// The text with every byte that is not part of a UTF-8 character written as "\xe4", so that a
// message shows what the name really holds.
std::string withNonUtf8Escaped(std::string_view text);

// The lines of a list file, still in the code page, by its own rule (LineRule::ListFile): a line
// ends at CR LF or at a lone CR; a lone LF belongs to the line; a last line without a line end
// is a line, a closing CR LF adds no empty line.
std::vector<std::string_view> splitListFileLines(std::string_view bytes);

// How many lines splitListFileLines would give, without making the list of them (a file of
// millions of short lines would cost several times its size).
std::size_t countListFileLines(std::string_view bytes);

// The entries these lines hold, converted from the code page. A byte-order mark is not
// recognised: its bytes stand at the start of the first entry like any other characters.
std::vector<std::string> decodeListFileLines(const System& os,
                                             const std::vector<std::string_view>& lines);

// A list file read whole or not at all: part of it, saved back later, would shorten the
// user's file without a word.
struct ReadListFile {
    enum class Outcome {
        Read,
        // The system could not read the file: `error` says why.
        Unreadable,
        // The file has more lines than the list can take: `lineCount` says how many.
        TooLong,
    };
    Outcome outcome = Outcome::Read;
    std::string error;
    std::size_t lineCount = 0;
    // The entries, converted from the code page; empty unless read.
    std::vector<std::string> entries;
    // The file had LF line ends only and was split at them (see readListFile).
    bool lfAlone = false;
    // The file as it was read (also when it was too long): a save compares with it.
    FileStamp stamp;
};

// Reads the list file at `path` if it holds at most `maxLines` lines; the lines are counted
// before anything is converted, so a file that does not fit costs no more than that. With
// `lfAloneEndsLines` a file without any CR but with an LF, as Unix editors write it, has its
// lines end at LF (by the plain rule it would be one line of the whole file); a last line
// without a line end is still a line and a closing LF adds no empty line.
ReadListFile readListFile(const System& os, const std::string& path, std::size_t maxLines,
                          bool lfAloneEndsLines);

// The entries a list file's bytes hold: the two steps above in one.
std::vector<std::string> decodeListFile(const System& os, std::string_view bytes);

}  // namespace wegnetz
