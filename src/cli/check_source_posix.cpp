/*
 * Opens the path once and judges it through that same descriptor, so the file that was checked is
 * the file that is read. A regular file reaches the callback through one reused buffer; a failed
 * open is handed to the system's whole-file read. The environment lookup stands apart: getenv
 * first, then a scan of environ.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/check_source.h"

extern char** environ;

namespace wegnetz::cli {

namespace {

// Closes the descriptor on every way out, a throwing callback included; a copy would close the
// same number twice, so copying is deleted.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Folds A to Z alone, by adding 32 ('A' 65 becomes 'a' 97); bytes of other UTF-8 letters must be
// equal, so "Ä" and "ä" differ.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool readFilePieces(const System& os, const std::string& path,
                    const std::function<void(std::string_view)>& onPiece, std::string& error) {
    // Without O_NONBLOCK the open of a pipe waits for a writer, for ever if none comes.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        // The system's whole-file read names the reason in German; it fails the same way,
        // before reading anything.
        std::string bytes;
        if (!os.readFile(path, bytes, error)) return false;
        onPiece(bytes);
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "Der Pfad nennt ein Verzeichnis";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // /dev/zero never ends, a pipe may never speak: neither is a list.
        error = "Der Pfad nennt keine gewöhnliche Datei";
        return false;
    }
    // Non-blocking mode served the open alone; the reads below run in blocking mode again.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    const std::size_t size = std::size_t{1} << 20;
    const std::unique_ptr<char[]> piece(new char[size]);
    for (;;) {
        const ssize_t n = ::read(fd.get(), piece.get(), size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno == EIO ? "Ein-/Ausgabefehler" : "Lesefehler";
            return false;
        }
        if (n == 0) return true;
        // The view points into the buffer that the next read overwrites, so the callback must copy
        // what it keeps; a line may be split between two pieces.
        onPiece(std::string_view(piece.get(), static_cast<std::size_t>(n)));
    }
}

std::optional<std::string> environmentVariableAnyCase(const std::string& name) {
    if (const char* exact = std::getenv(name.c_str())) return std::string(exact);
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry = *e;
        const auto eq = entry.find('=');
        // An entry without "=" has no name to compare.
        if (eq == std::string_view::npos) continue;
        if (equalIgnoringAsciiCase(entry.substr(0, eq), name))
            return std::string(entry.substr(eq + 1));
    }
    return std::nullopt;
}

}  // namespace wegnetz::cli
