// The list check on lists of its own making and on excerpts of real CAD configuration files:
// which lines it reports, and that it neither waits on what is no file nor grows with a line.
#include "cli/list_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/console.h"
#include "cli/run.h"
#include "core/os/native_system.h"
#include "support/temp_tree.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// Allocations larger than this fail (0: none); and the largest one asked for so far.
thread_local std::size_t failAbove = 0;
// Both values are per thread, so they cover what the test's own thread asks for. Blocks taken by
// another thread neither fail nor show up here.
thread_local std::size_t largest = 0;

}  // namespace

// Replaces the allocator of the whole test program, the library under test included. The size is
// recorded before the limit is applied, so a request that is then refused still counts in
// `largest`.
void* operator new(std::size_t size) {
    if (size > largest) largest = size;
    // The limit itself is still granted: with failAbove at 524288 a block of 524288 bytes is
    // handed out and one of 524289 throws.
    if (failAbove != 0 && size > failAbove) throw std::bad_alloc();
    // malloc(0) may return null, while operator new must give a real pointer even for size 0. One
    // byte is asked for instead, so that null keeps meaning out of memory.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
// The array forms too: the library's own come down to the plain ones, but a sanitizer's runtime
// brings array forms of its own that would not.
void* operator new[](std::size_t size) { return operator new(size); }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every block above comes from malloc, so each form of delete has to end in free. Were one left to
// the library's default, the pair could belong to different allocators.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace wegnetz {
namespace {

using testing::TempTree;
using Lines = std::vector<std::string>;

// Keeps the two outputs apart: the text for standard output as one string, joined just as it was
// written, and the error lines one by one. Tests can thus compare both in full. Progress is
// dropped, and the error output claims to be no terminal.
class RecordingConsole : public cli::Console {
  public:
    void out(const std::string& text) override { outText += text; }
    void errLine(const std::string& line) override { lines.push_back(line); }
    bool errIsTerminal() const override { return false; }
    void progress(const std::string&) override {}
    std::string outText;
    Lines lines;
};

// Folds A to Z only, by adding 32 ('A' is 65, 'a' is 97). Bytes of a UTF-8 sequence lie above 127
// and stay as they are, whatever the locale.
std::string asciiLower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Writes the mark and then two bytes for each character, the second one zero in little endian: "P"
// becomes FF FE 50 00, or FE FF 00 50 in big endian. This holds for ASCII input only. Callers cut
// the first two bytes for a file without a mark, or append a single byte to leave half a character
// at the end.
std::string utf16(const std::string& ascii, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        out += littleEndian ? c : '\0';
        out += littleEndian ? '\0' : c;
    }
    return out;
}

// A null value removes the variable. On Windows an empty value does the same for _putenv_s, so
// there a variable cannot be set to empty through this function.
void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr)
        ::unsetenv(name);
    else
        ::setenv(name, value, 1);
#endif
}

// Each finding as "LINE: text" (only the start of the text is compared), one after the other.
void expectFindings(const std::vector<cli::Finding>& got, const Lines& expected) {
    // All findings go into the message of the count check, since a wrong count alone would not
    // tell which finding is missing or too many.
    std::ostringstream all;
    for (const auto& f : got) all << f.line << ": " << f.text << "\n";
    // A fatal failure returns from this function and not from the calling test. It also guards the
    // loop, which indexes both lists by the same i.
    ASSERT_EQ(got.size(), expected.size()) << all.str();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string line = std::to_string(got[i].line) + ": " + got[i].text;
        // rfind with position 0 can match at the very start only, so it gives 0 for a prefix and
        // npos otherwise. "1: die Datei ist UTF-16" therefore accepts the longer text that follows
        // it.
        EXPECT_EQ(line.rfind(expected[i], 0), 0u) << line << "\nexpected: " << expected[i];
    }
}

// A library on a server (mapped as P:\ to the clients) and a start folder with relative
// lines' folders.
class ListCheckRules : public ::testing::Test {
  protected:
    // These folders are what the rows may name without a finding: P:\lib is srv/lib, and a
    // relative line is looked for below start. The third name is spelled in UTF-8 bytes, which the
    // rows must reach from UTF-8 and from a single-byte spelling alike.
    ListCheckRules() {
        for (const char* d : {"srv/lib", "srv/teile", "srv/B\xC3\xA4r", "start/rel",
                              "start/tetrix-kop/controllers-electrical", "start/lib/x"})
            tree.mkdirs(d);
    }

    // Runs the check on bytes in memory, with no list file on disk. Variables come from `env`
    // alone, so a row's result does not depend on the environment the tests are started in.
    std::vector<cli::Finding> check(const std::string& bytes,
                                    const std::map<std::string, std::string>& env = {}) {
        cli::CheckSettings s;
        s.relativeTo = tree.path("start");
        s.mappings = {{tree.path("srv"), "P:\\"}};
        // The map is captured by value, so the settings stay valid on their own. A name that is
        // not in it yields nullopt, which differs from a variable that is set but empty.
        s.environment = [env](const std::string& name) -> std::optional<std::string> {
            const auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
        // The lookup for names that differ in case: "cad_lib" misses in the exact lookup above and
        // finds CAD_LIB here. If several names match, the first in the map's byte order is taken.
        s.environmentAnyCase = [env](const std::string& name) -> std::optional<std::string> {
            for (const auto& [k, v] : env)
                if (asciiLower(k) == asciiLower(name)) return v;
            return std::nullopt;
        };
        return cli::checkListBytes(os, bytes, s);
    }

    TempTree tree;
    NativeSystem os;
};

// One list and what the check must say about it. `bytes` is the raw file, line ends and marks
// included; `expected` holds the starts of the findings in their order, and an empty list means
// that nothing may be reported.
struct RuleRow {
    std::string name;
    std::string bytes;
    std::map<std::string, std::string> env;
    Lines expected;
};

TEST_F(ListCheckRules, EachLineAsTheCadSystemReadsIt) {
    const std::string longName(250, 'a');
    const std::vector<RuleRow> rows = {
        // PTC, config option search_path: omit the last backslash, quote the path or add a
        // blank after it.
        {"closing backslash unquoted",
         "P:\\lib\\\r\nP:\\\r\n",
         {},
         {"1: der Pfad endet mit „\\“ ohne Anführungszeichen",
          "2: der Pfad endet mit „\\“ ohne Anführungszeichen"}},
        {"closing backslash quoted", "\"P:\\lib\\\"\r\n", {}, {}},
        {"closing backslash and a blank", "P:\\lib\\ \r\n", {}, {}},
        // PTC: paths up to 260 characters; what counts is the path looked for.
        {"260 characters after the variables",
         "$LANG_V\\x\r\n",
         {{"LANG_V", "P:\\" + longName + "\\" + std::string(10, 'b')}},
         {"1: der Pfad ist 266 Zeichen lang mit den Variablen (so geschrieben 9), höchstens 260",
          "1: das Verzeichnis existiert nicht"}},
        {"260 characters after the start folder",
         longName + "/" + longName + "\r\n",
         {},
         {"1: der Pfad ist " +
              std::to_string(tree.path("start").size() + 1 + 2 * longName.size() + 1) +
              " Zeichen lang mit dem Startordner (so geschrieben 501)",
          "1: das Verzeichnis existiert nicht"}},
        // PTC toolkit guide: since Wildfire 4.0 a Unicode file with a mark is read as such.
        {"UTF-8 with a mark",
         "\xEF\xBB\xBFP:\\B\xC3\xA4r\r\n",
         {},
         {"1: die Datei beginnt mit einer UTF-8-Bytereihenfolgemarke (BOM): Pro/ENGINEER liest "
          "sie ab Wildfire 4.0 als Unicode"}},
        {"UTF-16 LE with a mark",
         utf16("P:\\lib\r\nP:\\teile\r\n", true),
         {},
         {"1: die Datei ist UTF-16 (LE, „Unicode“): Pro/ENGINEER liest Unicode als UTF-8"}},
        {"UTF-16 BE with a mark", utf16("P:\\lib\r\n", false), {}, {"1: die Datei ist UTF-16 (BE"}},
        {"UTF-16 ending inside a character",
         utf16("P:\\lib\r\n", true) + "x",
         {},
         {"1: die Datei ist UTF-16", "1: die Datei ist kein gültiges UTF-16"}},
        {"UTF-16 without a mark",
         utf16("P:\\lib\r\n", true).substr(2),
         {},
         {"0: die Datei ist UTF-16 ohne Bytereihenfolgemarke"}},
        {"a mark in the middle",
         "P:\\lib\r\n\xEF\xBB\xBFP:\\teile\r\n",
         {},
         {"2: Bytereihenfolgemarke (BOM) mitten in der Datei"}},
        {"duplicates after normalisation on Windows",
         "P:\\lib\r\nP:\\.\\lib\r\nP:\\teile\\..\\lib\r\nP:\\\\lib\r\n%V%\\lib\r\n",
         {{"V", "P:"}},
         {"2: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise",
          "3: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise",
          "4: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise",
          "5: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise"}},
        {"empty quoted path", "\"\"\r\n", {}, {"1: leerer Pfad in Anführungszeichen"}},
        {"server without a share",
         "\\\\server\r\n\\\\server\\ \r\n",
         {},
         {"1: „\\\\server“ nennt einen Server, aber keine Freigabe",
          "2: „\\\\server\\“ nennt einen Server, aber keine Freigabe"}},
        {"NUL ends the line",
         "P:\\lib" + std::string(1, '\0') + "x\r\n",
         {},
         {"1: NUL-Zeichen in der Zeile: Pro/ENGINEER liest die Zeile nur bis dorthin"}},
        // Windows drops blanks and dots at the end of a path.
        {"quoted trailing blank and dot", "\"P:\\lib \"\r\n\"P:\\teile.\"\r\n", {}, {}},
        // A mapkey option is "mapkey" and a blank or "(continued)".
        {"a folder beginning with mapkey",
         "mapkeys_alt\\teile\r\nmapkey(continued) x\r\n",
         {},
         {"1: das Verzeichnis existiert nicht"}},
        {"config.pro line in a list",
         "P:\\lib\r\nsearch_path \".\\lib\\x\"\r\n",
         {},
         {"2: sieht aus wie eine config.pro-Zeile (search_path ...): in einer Suchpfad-Datei "
          "steht ein Pfad je Zeile"}},
        {"config.pro line naming a missing folder",
         "P:\\lib\r\nsearch_path .\\lib\\y\r\n",
         {},
         {"2: sieht aus wie eine config.pro-Zeile", "2: das Verzeichnis existiert nicht"}},
        {"lone LF among CR LF",
         "P:\\lib\r\nP:\\teile\nP:\\B\xE4r\r\n",
         {},
         {"2: die Zeile endet mit LF allein, andere mit CR LF"}},
        {"a line longer than any path",
         std::string(100000, 'x') + "\r\nP:\\lib\r\n",
         {},
         {"1: die Zeile ist 100000 Bytes lang"}},
#ifndef _WIN32
        // A list for Windows clients is read by their rules on every system.
        {"relative Windows line",
         "tetrix-kop\\controllers-electrical\r\n..\\srv\\teile\r\n",
         {},
         {}},
        {"Windows names ignore letter case",
         "P:\\LIB\r\ntetrix-KOP\\Controllers-Electrical\r\n",
         {},
         {}},
        {"Windows variable names ignore letter case",
         "$cad_lib\\teile\r\n%Cad_Lib%\\lib\r\n",
         {{"CAD_LIB", "P:"}},
         {}},
        {"a Linux list keeps Linux rules",
         "REL\nrel\n",
         {},
         {"1: das Verzeichnis existiert nicht"}},
        {"duplicates after normalisation on Linux",
         "rel\n./rel\nrel/\nrel//\n",
         {},
         {"2: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise",
          "3: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise",
          "4: doppelt: dasselbe Verzeichnis wie Zeile 1, andere Schreibweise"}},
        {"server path written with slashes",
         "//server/share/x\n",
         {},
         {"1: ein Laufwerks- oder Netzwerkpfad, hier nicht zu prüfen"}},
#endif
    };
    // A row whose count is wrong stops only its own comparison, so the rows after it are still
    // checked.
    for (const auto& row : rows) {
        // The failure itself is reported from inside expectFindings, at the same place for every
        // row. The trace adds the row's name, without which it could not be told apart.
        SCOPED_TRACE(row.name);
        expectFindings(check(row.bytes, row.env), row.expected);
    }
}

#ifndef _WIN32
// Needs a file system that keeps both folders, hence not run on Windows. P:\NORM equals neither
// name exactly, so a choice has to be made. A directory may be listed in any order, yet the text
// expects "Norm" before "norm" and "Norm" as the one taken.
TEST_F(ListCheckRules, SaysWhichOfTwoFoldersDifferingInCaseItTook) {
    tree.mkdirs("srv/Norm");
    tree.mkdirs("srv/norm");
    expectFindings(check("P:\\NORM\r\n"),
                   {"1: in " + tree.path("srv") +
                    " unterscheiden sich „Norm“, „norm“ nur in der Groß-/Kleinschreibung; "
                    "genommen: „Norm“"});
}
#endif

// --- the whole program -------------------------------------------------------------------

int runCheck(const Lines& args, RecordingConsole& console) {
    // Goes through the program's own entry with the real system, so options, environment and exit
    // code are covered too. The arguments come without a program name. The tests below expect 0
    // for no finding, 4 for findings and 1 for a check that could not be done.
    NativeSystem os;
    return cli::run(args, os, console);
}

// A config.pro with its own search paths and a file of them, each finding naming its file.
TEST(ListCheckConfig, ChecksSearchPathsAndTheFilesTheyName) {
    // Follows three paths at once: search paths in the config itself, a list file reached through
    // the mapping, and one reached relative to the start folder. Good entries are mixed among the
    // bad ones, so that a finding with a wrong line number or file shows.
    TempTree tree;
    for (const char* d : {"srv/lib", "srv/Normteile DIN", "srv/teile", "start/lokal"})
        tree.mkdirs(d);
    tree.writeFile("srv/listen/search.pro", "P:\\lib\r\nP:\\fehlt2\r\nP:\\teile\r\n");
    // Lies in the start folder and not next to config.pro. As no finding is expected for it, the
    // check has to look for it, and for the folder it names, below --relative-to.
    tree.writeFile("start/neben.pro", "lokal\r\n");
    // The third line packs three paths into one option, parted by a comma and a semicolon, one of
    // them quoted because of its blank. The fifth spells the option in another case and must still
    // be read. The comment, the unit option and the two mapkey lines must give nothing.
    tree.writeFile("config.pro",
                   "! Bibliothek\r\n"
                   "pro_unit_length unit_mm\r\n"
                   "search_path P:\\lib, \"P:\\Normteile DIN\";$WEGNETZ_CHECK_LIB\\teile\r\n"
                   "search_path_file P:\\listen\\search.pro\r\n"
                   "Search_Path P:\\fehlt\r\n"
                   "search_path_file neben.pro\r\n"
                   "search_path_file P:\\listen\\keine.pro\r\n"
                   "mapkey a @MAPKEY_LABELx;\\\r\n"
                   "mapkey(continued) ~ Command `y`;\r\n");
    // The whole program reads the real environment, so the variable is set in the process itself.
    // With P: as its value, $WEGNETZ_CHECK_LIB\teile becomes P:\teile and so srv/teile, which
    // exists.
    setVariable("WEGNETZ_CHECK_LIB", "P:");
    RecordingConsole console;
    const std::string config = tree.path("config.pro");
    EXPECT_EQ(runCheck({"--check", config, "--map", tree.path("srv") + "=P:\\", "--relative-to",
                        tree.path("start")},
                       console),
              4);
    // Removed before the comparisons, so that the tests run later in this process do not find it.
    setVariable("WEGNETZ_CHECK_LIB", nullptr);
    EXPECT_EQ(console.outText,
              tree.path("srv/listen/search.pro") +
                  ":2: das Verzeichnis existiert nicht (gesucht als " + tree.path("srv/fehlt2") +
                  ")\n" + config + ":5: das Verzeichnis existiert nicht (gesucht als " +
                  tree.path("srv/fehlt") + ")\n" + config +
                  ":7: die Datei P:\\listen\\keine.pro (search_path_file) existiert nicht "
                  "(gesucht als " +
                  tree.path("srv/listen/keine.pro") + ")\n");
    // Findings are the result and belong to standard output. The error output stays empty even
    // though the exit code is 4.
    EXPECT_TRUE(console.lines.empty());
}

#ifndef _WIN32
// A pipe or a device under the file's name is refused before anything is read from it.
TEST(ListCheckSource, RefusesWhatIsNoRegularFileWithoutWaiting) {
    // Three kinds of file are tried, the ones needing no special rights first. The device comes
    // last because the test may have to end there.
    TempTree tree;
    const std::string fifo = tree.path("liste.lst");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the check open the pipe to read, this writer lets it go on (to an empty list)
    // rather than wait for ever.
    std::thread writer([&] {
        // Opening a pipe for writing blocks until somebody opens it for reading. The thread
        // therefore waits here, beside the check, until either the check or the line after it
        // opens the other end.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
    });
    RecordingConsole console;
    const int code = runCheck({"--check", fifo}, console);
    // If the check refused the pipe, the writer is still blocked. Opening for reading with
    // O_NONBLOCK returns at once even without a writer and lets the writer's open finish.
    const int releaser = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // The reading end stays open until the thread has ended. Closed earlier, a writer that had not
    // yet reached its open would find no reader and the join would never return.
    writer.join();
    ::close(releaser);
    EXPECT_EQ(code, 1);
    // Comparing the whole list also shows that this is the only line on the error output.
    EXPECT_EQ(console.lines, Lines{"wegnetz-lst: Prüfdatei " + fifo +
                                   " nicht lesbar: Der Pfad nennt keine gewöhnliche Datei"});

    // A socket cannot even be opened; the system's reason is German too.
    const std::string socketPath = tree.path("s.lst");
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    // Zeroed first, because string::copy adds no terminating NUL. The zeros behind the copied path
    // end it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one zero byte is left after the path. A deep temporary
    // folder could otherwise exceed the small fixed array.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is what creates the socket's entry in the folder. Nobody has to listen, since the
    // check is only meant to come across the file.
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    RecordingConsole socketConsole;
    EXPECT_EQ(runCheck({"--check", socketPath}, socketConsole), 1);
    ::close(s);
    // The reason is the German wording for ENXIO, the error Linux gives for opening a socket by
    // its path. It differs from the text for pipe and device, which open() alone would not refuse.
    EXPECT_EQ(socketConsole.lines,
              Lines{"wegnetz-lst: Prüfdatei " + socketPath +
                    " nicht lesbar: Kein solches Gerät oder keine solche Adresse"});

    // A character device (the numbers of the empty device): only root may make one.
    const std::string device = tree.path("geraet.lst");
    // The skip ends the test at this point. Pipe and socket have been checked by then, so without
    // root only the device part is left out.
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node without root";
    RecordingConsole deviceConsole;
    // Reading this device would end at once, so a check that accepted it would not hang but would
    // take it for an empty list. The exit code and the message are what tell the difference.
    EXPECT_EQ(runCheck({"--check", device}, deviceConsole), 1);
    EXPECT_EQ(deviceConsole.lines, Lines{"wegnetz-lst: Prüfdatei " + device +
                                         " nicht lesbar: Der Pfad nennt keine gewöhnliche Datei"});
}
#endif

// A line of many megabytes is counted, not held.
TEST(ListCheckSource, MemoryDoesNotGrowWithTheLongestLine) {
    // The list has one line of 33554432 bytes followed by a good one. The second shows that
    // reading goes on properly after the long line, as it must add no finding.
    TempTree tree;
    tree.mkdirs("lib");
    const std::size_t length = std::size_t{32} << 20;
    {
        std::ofstream out(tree.path("lang.lst"), std::ios::binary);
        // The file is written in 32 pieces of 1 MiB, so that the test does not hold the long line
        // either. The enclosing block closes the stream, and with it flushes the file, before the
        // check reads it.
        const std::string piece(std::size_t{1} << 20, 'x');
        for (std::size_t n = 0; n < length; n += piece.size()) out << piece;
        out << "\r\n" << tree.path("lib") << "\r\n";
    }
    RecordingConsole console;
    // Set back right before the run, as earlier tests and the writing above have left their own
    // maximum.
    largest = 0;
    EXPECT_EQ(runCheck({"--check", tree.path("lang.lst")}, console), 4);
    // The bound is on the largest single block, not on the sum. 4 MiB is an eighth of the line, so
    // holding the line in one piece would exceed it by far, while fixed buffers have room.
    EXPECT_LT(largest, std::size_t{4} << 20);
    // The length must be exact although the line is not kept, so the bytes have to be counted
    // across all the parts read.
    EXPECT_EQ(console.outText, tree.path("lang.lst") + ":1: die Zeile ist " +
                                   std::to_string(length) +
                                   " Bytes lang; kein Pfad, den Pro/ENGINEER liest, ist so "
                                   "lang (höchstens 260 Zeichen)\n");
}

// Out of memory ends the check with a German message, not an abort.
TEST(ListCheckSource, OutOfMemoryEndsWithAMessage) {
    // The list is one short line, so the block that is refused cannot owe its size to the list.
    // The test relies on the check asking for more than 512 KiB in one piece at some point; if it
    // no longer does, the limit here has to be lowered.
    TempTree tree;
    tree.mkdirs("lib");
    tree.writeFile("a.lst", tree.path("lib") + "\r\n");
    RecordingConsole console;
    // A value that is not among the exit codes expected here, so a run that ended by an exception
    // cannot pass for one that returned.
    int code = -1;
    // Switched on only once the files and the console exist, and off again before the comparisons,
    // so that the shortage hits the run and not the test's own work.
    failAbove = std::size_t{512} << 10;
    // The macro catches whatever escapes, so the next line is reached in any case. Otherwise the
    // limit would stay on for the tests that follow.
    EXPECT_NO_THROW(code = runCheck({"--check", tree.path("a.lst")}, console));
    failAbove = 0;
    EXPECT_EQ(code, 1);
    EXPECT_EQ(console.lines, Lines{"wegnetz-lst: zu wenig Speicher; die Prüfung von " +
                                   tree.path("a.lst") + " brach ab"});
}

// --- real files ------------------------------------------------------------------------------

std::string fixture(const std::string& name) {
    // Read in binary so that CR LF and marks arrive unchanged. A file that cannot be opened raises
    // no error here and gives an empty string, which the caller has to check for.
    std::ifstream in(std::string(WEGNETZ_CHECK_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Excerpts of real config.pro and search.pro files (see data/acceptance/README.md), the
// folders they name rebuilt: nothing to report.
TEST(ListCheckAcceptance, RealFilesGiveNoFalseFindings) {
    // `folders` and the names in `files` are relative to the temporary tree. `args` are the
    // options that map the drives or set the start folder for this one file.
    struct Case {
        std::string file;
        Lines folders;
        std::map<std::string, std::string> files;
        Lines args;
    };
    TempTree tree;
    // Three folders stand for the drives C:, D: and P: of the computers the files come from. The
    // --map options tie each one to its letter.
    const std::string c = tree.path("laufwerk_c"), d = tree.path("laufwerk_d"),
                      p = tree.path("laufwerk_p"), start = tree.path("start");
    // All cases share one tree, and what an earlier case has created stays for the later ones. The
    // second case places the first one's file where its config names it, so that list is checked
    // twice: on its own and through the config.
    const std::vector<Case> cases = {
        {"keishix_search.pro", {"laufwerk_d/work/creo"}, {}, {"--map", d + "=D:\\"}},
        {"keishix_config.pro",
         {"laufwerk_d/work/creo", "laufwerk_c/PTC/Common Files/afx/parts/prolibrary/lib"},
         {{"laufwerk_c/PTC/Common Files/afx/parts/prolibrary/search.pro",
           "$CREO_COMMON_FILES\\afx\\parts\\prolibrary\\lib\r\n"},
          {"laufwerk_d/work/creo/creo_conf/search.pro", fixture("keishix_search.pro")}},
         {"--map", d + "=D:\\", "--map", c + "=C:\\"}},
        {"veggielane_current_session.pro",
         {"laufwerk_p/Library/MCAD"},
         {{"laufwerk_p/Config/Creo2/search.pro", "P:\\Library\\MCAD\r\n"}},
         {"--map", p + "=P:\\"}},
        {"icub_current_session.pro",
         {"start/commercial/objlib"},
         {{"start/config/search_path.pro", ".\\commercial\\objlib\r\n"}},
         {"--relative-to", start}},
    };
    // Used by the search.pro of the second case: $CREO_COMMON_FILES\afx\parts\prolibrary\lib
    // becomes C:\PTC\Common Files\afx\parts\prolibrary\lib and so the folder below laufwerk_c. The
    // blank in the value must not split the path.
    setVariable("CREO_COMMON_FILES", "C:\\PTC\\Common Files");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        for (const auto& f : k.folders) tree.mkdirs(f);
        for (const auto& [name, bytes] : k.files) tree.writeFile(name, bytes);
        const std::string bytes = fixture(k.file);
        // An empty list would give no findings either, so a fixture that was not found would let
        // the case pass without having checked anything.
        ASSERT_FALSE(bytes.empty());
        tree.writeFile(k.file, bytes);
        Lines args{"--check", tree.path(k.file)};
        args.insert(args.end(), k.args.begin(), k.args.end());
        RecordingConsole console;
        // The report is printed with a failure, since the exit code alone would not say which line
        // was found fault with.
        EXPECT_EQ(runCheck(args, console), 0) << console.outText;
        EXPECT_EQ(console.outText, "");
    }
    setVariable("CREO_COMMON_FILES", nullptr);
}

}  // namespace
}  // namespace wegnetz
