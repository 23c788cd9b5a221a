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

// The hash the stamps keep of a file's bytes (64-bit FNV-1a: fast, and any edit changes it
// with overwhelming likelihood; no protection against someone who wants a collision).
inline std::uint64_t contentHash(std::string_view bytes,
                                 std::uint64_t h = 14695981039346656037ull) {
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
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
