// What a file was when the program read or wrote it: enough to tell, before a save, whether
// someone else changed it since (a second window, a hand edit, a nightly run), and whether two
// paths name one file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wegnetz {

struct FileStamp {
    // No file under that name (nothing is there, or the path names no file yet). Two stamps of
    // an absent file are equal: a file that did not exist and still does not is no change.
    bool exists = false;
    // The file itself: device and inode on POSIX, volume serial number and file index on
    // Windows. 0 and 0 where the system does not tell (then only size, time and bytes count).
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    // The last modification, in the system's own unit (nanoseconds, or FILETIME ticks).
    std::int64_t modified = 0;
    // A hash of the bytes, where they could be read: a time that a file system keeps only to
    // the second (or two) cannot tell an edit made in the same moment.
    std::optional<std::uint64_t> hash;

    bool identityKnown() const { return volume != 0 || file != 0; }
    // The same file, by identity (never by the text of the paths).
    bool sameFileAs(const FileStamp& other) const {
        return exists && other.exists && identityKnown() && other.identityKnown() &&
               volume == other.volume && file == other.file;
    }
    // Nothing about the file changed between `then` and this stamp.
    bool unchangedSince(const FileStamp& then) const {
        if (exists != then.exists) return false;
        if (!exists) return true;
        if (identityKnown() && then.identityKnown() && (volume != then.volume || file != then.file))
            return false;
        if (size != then.size || modified != then.modified) return false;
        if (hash && then.hash && *hash != *then.hash) return false;
        return true;
    }
};

// The hash the stamps keep of a file's bytes, taken piece by piece (a save hashes what it
// writes as it writes it, a look at the target reads it in pieces): the same for any cut of the
// bytes into pieces. Eight bytes a step with a multiply each, so a list of 50 MB costs
// milliseconds; any edit changes it with overwhelming likelihood, but it is no protection
// against someone who wants a collision. Kept only while the program runs, never stored.
class ContentHasher {
  public:
    void add(std::string_view bytes) {
        length_ += bytes.size();
        std::size_t i = 0;
        // First the bytes that complete a word begun by the last piece.
        while (held_ != 0 && i < bytes.size()) take(static_cast<unsigned char>(bytes[i++]));
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t w = 0;
            for (int k = 7; k >= 0; --k)
                w = (w << 8) | static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            h_ = step(h_, w);
        }
        while (i < bytes.size()) take(static_cast<unsigned char>(bytes[i++]));
    }
    std::uint64_t value() const {
        std::uint64_t h = h_;
        if (held_ != 0) h = step(h, word_);
        h ^= length_ * 0x9E3779B97F4A7C15ull;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

  private:
    static std::uint64_t step(std::uint64_t h, std::uint64_t w) {
        w *= 0x87C37B91114253D5ull;
        w = (w << 31) | (w >> 33);
        h ^= w * 0x4CF5AD432745937Full;
        return ((h << 27) | (h >> 37)) * 5 + 0x52DCE729;
    }
    void take(unsigned char b) {
        word_ |= std::uint64_t{b} << (8 * held_);
        if (++held_ < 8) return;
        h_ = step(h_, word_);
        word_ = 0;
        held_ = 0;
    }

    std::uint64_t h_ = 0x2545F4914F6CDD1Dull;
    std::uint64_t word_ = 0;
    unsigned held_ = 0;
    std::uint64_t length_ = 0;
};

// The hash of bytes given whole.
inline std::uint64_t contentHash(std::string_view bytes) {
    ContentHasher h;
    h.add(bytes);
    return h.value();
}

// Why a target is no longer what `then` says, in the words of the save's refusal; nullptr when
// it is unchanged.
inline const char* changeReason(const FileStamp& then, const FileStamp& now) {
    if (now.unchangedSince(then)) return nullptr;
    if (!then.exists) return "Die Datei wurde inzwischen angelegt (beim Einlesen gab es sie nicht)";
    if (!now.exists) return "Die Datei wurde inzwischen gelöscht (seit dem Einlesen)";
    if (!now.sameFileAs(then) && now.identityKnown() && then.identityKnown())
        return "Die Datei wurde inzwischen durch eine andere ersetzt (seit dem Einlesen)";
    return "Die Datei wurde inzwischen geändert (seit dem Einlesen)";
}

// What a save checks and reports beyond its bytes.
struct SaveCheck {
    // Refuse the save (nothing written, `changed` set, changeReason() as the error) when the
    // target is no longer what this stamp says, as seen while the save holds the target's lock.
    // An absent stamp expects no file: one created meanwhile, also by a save racing this one,
    // is a change.
    std::optional<FileStamp> expected;
    // Out: the target changed since `expected`.
    bool changed = false;
    // Out: the target as this save left it (after a successful save): the new file's identity,
    // size and time as written, and the hash of the bytes, for the next save's `expected`.
    FileStamp written;

    // Marks the save refused because the target is `now`, no longer what was expected, with
    // the reason as the save's error. Returns false, as the refused save does.
    bool refuse(const FileStamp& now, std::string& error) {
        changed = true;
        const char* why = expected ? changeReason(*expected, now) : nullptr;
        error = why ? why : "Die Datei wurde inzwischen geändert (seit dem Einlesen)";
        return false;
    }
};

}  // namespace wegnetz
