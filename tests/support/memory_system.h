// A Windows-like system held in memory: drives "C:", "D:", ... with folders and files, so that
// tests can use real "C:\..." paths on any machine and count how often the file system is asked.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/os/system.h"

namespace wegnetz::testing {

class MemorySystem : public System {
  public:
    // Drives are given by letter; a drive whose root folder is missing is unavailable.
    explicit MemorySystem(std::vector<std::string> drives = {"C:"}) : drives_(std::move(drives)) {}

    // Adds the folder and its missing parents, e.g. "C:\p\a\a1".
    void mkdirs(const std::string& path) {
        std::string p = path;
        while (true) {
            dirs.insert(p);
            if (p.size() <= 3) break;
            const auto cut = p.find_last_of('\\');
            // A cut at index 2 is the backslash of the root, which has to stay: "C:\p" shortens to
            // "C:\", not to "C:", and that ends the loop.
            p = cut <= 2 ? p.substr(0, 3) : p.substr(0, cut);
        }
    }
    void addFile(const std::string& path, std::string bytes = {}) {
        const auto cut = path.find_last_of('\\');
        mkdirs(cut <= 2 ? path.substr(0, 3) : path.substr(0, cut));
        files[path] = std::move(bytes);
    }

    PathStyle pathStyle() const override { return kWindowsStyle; }
    std::string programFolder() const override { return program; }
    std::string currentDirectory() const override { return current; }

    std::optional<std::uint32_t> attributes(const std::string& path) const override {
        ++attributeQueries;
        if (isDriveText(path))
            return dirs.count(root(path)) ? std::optional<std::uint32_t>(16) : std::nullopt;
        if (dirs.count(path)) return 16;
        if (files.count(path)) return 32;
        return std::nullopt;
    }
    bool isPseudoFileSystem(const std::string& path) const override {
        for (const auto& root : pseudoRoots)
            if (path.compare(0, root.size(), root) == 0 &&
                (path.size() == root.size() || path[root.size()] == '\\'))
                return true;
        return false;
    }
    bool subdirectoryNames(const std::string& dir, std::vector<std::string>& names) const override {
        ++listings;
        names.clear();
        if (!dirs.count(dir) || unreadable.count(dir)) return false;
        const std::string prefix = isRoot(dir) ? dir : dir + "\\";
        for (auto it = dirs.lower_bound(prefix);
             it != dirs.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
            if (it->size() > prefix.size() && it->find('\\', prefix.size()) == std::string::npos)
                names.push_back(it->substr(prefix.size()));
        }
        // Deliberately not in order: the directory list sorts.
        std::reverse(names.begin(), names.end());
        return true;
    }
    std::vector<std::string> filesNamed(const std::string& dir,
                                        const std::string& name) const override {
        const std::string path = isRoot(dir) ? dir + name : dir + "\\" + name;
        return files.count(path) ? std::vector<std::string>{name} : std::vector<std::string>{};
    }

    std::vector<std::string> drives() const override { return drives_; }
    // Gives the drive in capitals if the constructor was given it, else an empty text: "c:\p"
    // gives "C:", while "p\a" gives "".
    std::string driveOf(const std::string& text) const override {
        if (text.size() < 2 || text[1] != ':') return "";
        const std::string d{static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                            ':'};
        return std::find(drives_.begin(), drives_.end(), d) != drives_.end() ? d : "";
    }
    bool isDriveText(const std::string& text) const override {
        return text.size() == 2 && text[1] == ':';
    }
    std::string driveRoot(const std::string& driveText) const override { return root(driveText); }
    // Keeps the letter case of the path, unlike driveRoot.
    std::string drivePartOfPath(const std::string& path) const override {
        return path.substr(0, 3);
    }

    bool readFile(const std::string& path, std::string& bytes, std::string& error,
                  FileStamp* stamp = nullptr) const override {
        auto it = files.find(path);
        if (it == files.end()) {
            error = "not found";
            return false;
        }
        bytes = it->second;
        if (stamp) *stamp = fileStamp(path);
        return true;
    }
    // Identity by the path as Windows compares it (case ignored), size and bytes; no clock.
    FileStamp fileStamp(const std::string& path) const override {
        FileStamp s;
        auto it = files.find(path);
        if (it == files.end()) return s;
        s.exists = true;
        std::string key = path;
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        s.volume = 1;
        s.file = contentHash(key);
        s.size = it->second.size();
        s.hash = contentHash(it->second);
        return s;
    }
    using System::writeFileReplacing;
    // Saves whole or not at all, as the real saves do; `failWriteAt` makes the writing fail
    // once that many bytes went out, inside whichever piece crosses it.
    bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
                            SaveCheck* check = nullptr) const override {
        if (dirs.count(path)) {
            error = "is a folder";
            return false;
        }
        if (check && check->expected && !fileStamp(path).unchangedSince(*check->expected)) {
            check->changed = true;
            error = "changed";
            return false;
        }
        std::string made;
        bytes.rewind();
        for (std::string_view piece;;) {
            if (!bytes.next(piece, error)) return false;
            if (piece.empty()) break;
            ++piecesWritten;
            largestPiece = std::max(largestPiece, piece.size());
            if (failWriteAt && made.size() + piece.size() > *failWriteAt) {
                error = failWriteReason;
                return false;
            }
            made += piece;
        }
        files[path] = std::move(made);
        if (check) check->written = fileStamp(path);
        return true;
    }

    unsigned ansiCodePage() const override { return 1252; }
    // Bytes pass unchanged in both directions, so a conversion cannot fail here and umlauts stay
    // UTF-8.
    bool toAnsi(const std::string& utf8, std::string& ansi) const override {
        ansi = utf8;
        return true;
    }
    std::string fromAnsi(const std::string& ansi) const override { return ansi; }

    std::set<std::string> dirs;
    // Directories whose contents may not be listed.
    std::set<std::string> unreadable;
    // Folders that stand for a kernel's pseudo file system: they and all below them.
    std::set<std::string> pseudoRoots;
    mutable std::map<std::string, std::string> files;
    std::string program = "C:\\Programme\\wegnetz";
    std::string current = "C:\\";
    mutable int attributeQueries = 0;
    std::optional<std::size_t> failWriteAt;
    std::string failWriteReason = "Auf dem Datenträger ist nicht genügend Speicherplatz vorhanden.";
    mutable std::size_t piecesWritten = 0, largestPiece = 0;
    mutable int listings = 0;

  private:
    static std::string root(const std::string& text) {
        return std::string{static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                           ':', '\\'};
    }
    std::vector<std::string> drives_;
};

}  // namespace wegnetz::testing
