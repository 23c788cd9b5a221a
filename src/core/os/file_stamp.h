// What a file was when the program read or wrote it: enough to tell, before a save, whether
// someone else changed it since (a second window, a hand edit, a nightly run), and whether two
// paths name one file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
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
// bytes into pieces. Four words of eight bytes a step, each in a lane of its own, so that the
// multiplies of one step do not wait for each other: a list of 50 MB costs a few milliseconds.
// Any edit changes it with overwhelming likelihood, but it is no protection against someone who
// wants a collision. Kept only while the program runs, never stored: the bytes are read as
// words in the machine's own order.
class ContentHasher {
  public:
    void add(std::string_view bytes) {
        length_ += bytes.size();
        const char* p = bytes.data();
        std::size_t n = bytes.size();
        // First the bytes that complete a block begun by the last piece.
        if (held_ != 0) {
            const std::size_t take = std::min(n, kBlock - held_);
            std::memcpy(block_ + held_, p, take);
            held_ += take;
            p += take;
            n -= take;
            if (held_ < kBlock) return;
            steps(block_);
            held_ = 0;
        }
        for (; n >= kBlock; p += kBlock, n -= kBlock) steps(p);
        std::memcpy(block_, p, n);
        held_ = n;
    }
    std::uint64_t value() const {
        // The lanes one after the other, so that words swapped between lanes count too.
        std::uint64_t h = lanes_[0];
        for (int k = 1; k < 4; ++k) h = step(h, lanes_[k]);
        // The last bytes that fill no block, eight at a time, the last word padded with zeros
        // (the length below tells "a" from "a\0").
        for (std::size_t i = 0; i < held_; i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, block_ + i, std::min<std::size_t>(8, held_ - i));
            h = step(h, w);
        }
        h ^= length_ * 0x9E3779B97F4A7C15ull;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

  private:
    static constexpr std::size_t kBlock = 32;

    static std::uint64_t step(std::uint64_t h, std::uint64_t w) {
        w *= 0x87C37B91114253D5ull;
        w = (w << 31) | (w >> 33);
        h ^= w * 0x4CF5AD432745937Full;
        return ((h << 27) | (h >> 37)) * 5 + 0x52DCE729;
    }
    void steps(const char* p) {
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * k, 8);
            lanes_[k] = step(lanes_[k], w);
        }
    }

    std::uint64_t lanes_[4] = {0x2545F4914F6CDD1Dull, 0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull,
                               0x94D049BB133111EBull};
    char block_[kBlock] = {};
    std::size_t held_ = 0;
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
