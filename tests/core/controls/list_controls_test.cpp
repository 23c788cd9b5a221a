// The directory, drive, file and entry list controls: what the handlers rely on.
#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "core/controls/directory_list.h"
#include "core/controls/drive_list.h"
#include "core/controls/entry_list.h"
#include "core/controls/file_list.h"
#include "core/os/native_system.h"
#include "core/os/paths.h"
#include "support/memory_system.h"
#include "support/row_names.h"
#include "support/temp_tree.h"

namespace wegnetz {
namespace {

using testing::MemorySystem;
using testing::TempTree;
using Paths = std::vector<std::string>;

// The expected order shows that case is folded to small letters: the underscore (0x5F) comes
// before a (0x61), though it would come after A (0x41). Names that are equal once folded are
// ordered by their bytes, so A stands before a and B before b.
TEST(DirectoryList, SortsByNameIgnoringCaseThenExactly) {
    MemorySystem os;
    for (const char* n : {"b", "A", "a", "B", "\xC3\xA4", "_x", "a1", "Ab"})
        os.mkdirs(std::string("C:\\p\\") + n);
    DirectoryList dir(os);
    ASSERT_TRUE(dir.setPath("C:\\p"));
    EXPECT_EQ(dir.subdirectories(),
              (Paths{"C:\\p\\_x", "C:\\p\\A", "C:\\p\\a", "C:\\p\\a1", "C:\\p\\Ab", "C:\\p\\B",
                     "C:\\p\\b", "C:\\p\\\xC3\xA4"}));
    EXPECT_EQ(dir.ListCount(), 8);
    EXPECT_EQ(dir.List(1), "C:\\p\\A");
    // Eight entries have the indexes 0 to 7, so the count itself is the first index out of range.
    EXPECT_THROW(dir.List(8), std::out_of_range);
}

// The order of two names: the case of every letter folded first, then exactly.
struct OrderCase {
    // Names the row in the test output; first and second are given in the order they must sort.
    const char* name;
    const char* first;
    const char* second;
};

// googletest finds this through the argument's namespace and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DirectoryNameOrder : public ::testing::TestWithParam<OrderCase> {};

// Besides the order itself, this checks what a sort needs of its comparison: it must not hold both
// ways round, nor for a name against itself.
TEST_P(DirectoryNameOrder, FoldsTheCaseOfEveryLetterThenOrdersExactly) {
    const OrderCase& c = GetParam();
    EXPECT_TRUE(directoryNameLess(c.first, c.second));
    EXPECT_FALSE(directoryNameLess(c.second, c.first));
    EXPECT_FALSE(directoryNameLess(c.first, c.first));
}

// The letter after the pair often decides. In UmlautFoldedBeforeTheNextLetter the bytes C3 A4 are
// greater than C3 84, so without folding the second name would come first; with it the umlauts are
// equal and a stands before b. In SameFoldedCapitalFirst the folded names are equal, and the bytes
// 84 and A4 decide. A lone F6 is no valid UTF-8 and is read as the Latin-1 letter. The literals
// are split because a hex escape would take a following a or b as further digits.
INSTANTIATE_TEST_SUITE_P(
    Pairs, DirectoryNameOrder,
    ::testing::Values(OrderCase{"AsciiFoldsToSmallLetters", "_x", "A"},
                      OrderCase{"UmlautFoldedBeforeTheNextLetter",
                                "\xC3\xA4"
                                "a",
                                "\xC3\x84"
                                "b"},
                      OrderCase{"SameFoldedCapitalFirst",
                                "\xC3\x84"
                                "a",
                                "\xC3\xA4"
                                "a"},
                      OrderCase{"UmlautAfterEveryAsciiLetter", "Zubeh\xC3\xB6r", "\xC3\x84rmel"},
                      OrderCase{"LatinExtendedA",
                                "\xC5\x81"
                                "a",
                                "\xC5\x82"
                                "b"},  // Ła, łb
                      OrderCase{"CapitalYWithDiaeresis",
                                "\xC3\xBF"
                                "a",
                                "\xC5\xB8"
                                "b"},  // ÿa, Ÿb
                      OrderCase{"GreekSigmaInAllForms",
                                "\xCE\xA3"
                                "a",
                                "\xCF\x82"
                                "b"},  // Σa, ςb
                      OrderCase{"GreekWithTonos",
                                "\xCE\x86"
                                "a",
                                "\xCE\xAC"
                                "b"},  // Άa, άb
                      OrderCase{"Cyrillic",
                                "\xD0\xB6"
                                "a",
                                "\xD0\x96"
                                "b"},  // жa, Жb
                      OrderCase{"CyrillicIo",
                                "\xD1\x91"
                                "a",
                                "\xD0\x81"
                                "b"},  // ёa, Ёb
                      OrderCase{"CapitalSharpS",
                                "\xC3\x9F"
                                "a",
                                "\xE1\xBA\x9E"
                                "b"},  // ßa, ẞb
                      OrderCase{"Latin1ByteReadAsItsLetter",
                                "Gr\xC3\x96"
                                "a",
                                "gr\xF6"
                                "b"},
                      OrderCase{"ValidBeforeLatin1ByteOfTheSameLetter", "gr\xC3\xB6", "gr\xF6"},
                      OrderCase{"ShorterFirst", "abc", "ABCD"}),
    testing::RowName());

TEST(DirectoryList, ChangeOnlyWhenTheDirectoryShownChanges) {
    MemorySystem os;
    os.mkdirs("C:\\p\\a");
    os.addFile("C:\\p\\f.txt");
    DirectoryList dir(os);
    int changes = 0;
    // Attached after construction, so the count covers only the calls of setPath below.
    dir.Change = [&] { ++changes; };

    // The result tells whether the directory can be shown, not whether it changed: the two
    // repeated calls below return true as well but leave the count at 1.
    EXPECT_TRUE(dir.setPath("C:\\p"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(dir.setPath("C:\\p"));    // the same directory
    EXPECT_TRUE(dir.setPath("C:\\p\\"));  // the same, with a closing backslash
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dir.Path(), "C:\\p");

    // What cannot be shown changes nothing.
    for (const char* bad : {"", "C:\\missing", "C:\\p\\f.txt", "Q:", "Q:\\x"}) {
        // The texts stand for an empty path, a missing folder, a file, and a drive the system does
        // not have, alone and with a folder.
        EXPECT_FALSE(dir.setPath(bad)) << bad;
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(dir.Path(), "C:\\p");
    EXPECT_EQ(dir.subdirectories(), Paths{"C:\\p\\a"});

    EXPECT_TRUE(dir.setPath("C:\\"));
    EXPECT_EQ(dir.Path(), "C:\\");  // a root keeps its backslash
    EXPECT_EQ(dir.subdirectories(), Paths{"C:\\p"});
    EXPECT_EQ(changes, 2);
}

TEST(DirectoryList, ADriveTextShowsTheDirectoryLastShownOnThatDrive) {
    MemorySystem os({"C:", "D:"});
    os.mkdirs("C:\\p\\q");
    os.mkdirs("D:\\x");
    DirectoryList dir(os);
    ASSERT_TRUE(dir.setPath("C:\\p\\q"));
    // Without a backslash this is the drive's text, which asks for the directory remembered there;
    // with one it would be the path of the root.
    ASSERT_TRUE(dir.setPath("D:"));
    EXPECT_EQ(dir.Path(), "D:\\");  // never shown anything there: the root
    ASSERT_TRUE(dir.setPath("D:\\x"));
    ASSERT_TRUE(dir.setPath("C:"));
    EXPECT_EQ(dir.Path(), "C:\\p\\q");
    // A drive text is matched whatever its case, and the path comes back with the drive's own
    // capital letter.
    ASSERT_TRUE(dir.setPath("d:"));
    EXPECT_EQ(dir.Path(), "D:\\x");
    // Only the remembered directory is erased. Its parent C:\p is still there, yet the control
    // goes to the root and not to the nearest folder left.
    os.dirs.erase("C:\\p\\q");  // gone since: the root
    ASSERT_TRUE(dir.setPath("C:"));
    EXPECT_EQ(dir.Path(), "C:\\");
}

TEST(DirectoryList, UnlistableDirectoryIsShownWithoutSubdirectories) {
    MemorySystem os;
    // The inner folder makes sure that the count of 0 below comes from the failed listing and not
    // from an empty directory.
    os.mkdirs("C:\\p\\locked\\inner");
    os.unreadable.insert("C:\\p\\locked");
    DirectoryList dir(os);
    EXPECT_TRUE(dir.setPath("C:\\p\\locked"));
    // setPath succeeds here, so readable() is what tells a directory that cannot be listed from
    // one without subdirectories. It is set anew with the next directory shown.
    EXPECT_FALSE(dir.readable());
    EXPECT_EQ(dir.ListCount(), 0);
    EXPECT_TRUE(dir.setPath("C:\\p"));
    EXPECT_TRUE(dir.readable());
}

TEST(DirectoryList, AncestorsFromTheRootDown) {
    MemorySystem os;
    os.mkdirs("C:\\p\\a");
    DirectoryList dir(os);
    ASSERT_TRUE(dir.setPath("C:\\p\\a"));
    // The directory shown is itself the last element, so the list is not empty even at a root,
    // which is then the only one.
    EXPECT_EQ(dir.Ancestors(), (Paths{"C:\\", "C:\\p", "C:\\p\\a"}));
    ASSERT_TRUE(dir.setPath("C:\\"));
    EXPECT_EQ(dir.Ancestors(), Paths{"C:\\"});
}

TEST(DirectoryList, StartsAtTheWorkingDirectory) {
    NativeSystem os;
    DirectoryList dir(os);
    DriveList drive(os);
    EXPECT_EQ(dir.Path(), os.currentDirectory());
    EXPECT_EQ(drive.Drive(), os.driveOf(os.currentDirectory()));
    // Without this, the comparison above would also hold if both sides were empty.
    EXPECT_FALSE(drive.Drive().empty());
}

#ifndef _WIN32
TEST(DirectoryList, UnreadableDirectoryIsShownWithoutSubdirectories) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
    TempTree t;
    t.mkdirs("locked/inner");
    // The permissions are replaced, not added to: with execute but no read permission the folder
    // can be entered, but its names cannot be listed.
    std::filesystem::permissions(
        t.path("locked"), std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
    NativeSystem os;
    DirectoryList dir(os);
    EXPECT_TRUE(dir.setPath(t.path("locked")));
    EXPECT_FALSE(dir.readable());
    EXPECT_EQ(dir.ListCount(), 0);
}

TEST(Drives, InjectedFoldersAreDrivesWithTextsApartFromPaths) {
    TempTree t;
    t.mkdirs("C/work");
    // The path of C is a textual prefix of the path of C2, so a match by mere prefix would place
    // C2 on the wrong drive.
    t.mkdirs("C2");
    NativeSystem os;
    // The third folder is never created, yet it counts as a drive and is listed with the others.
    os.injectDrives({t.path("C"), t.path("C2"), t.path("gone")});
    const Paths texts = os.drives();
    ASSERT_EQ(texts.size(), 3u);
    // The closing "/." keeps the text of a drive distinct from the path of its root folder, which
    // is no drive text, as the checks below show.
    EXPECT_EQ(texts[0], t.path("C") + "/.");
    EXPECT_TRUE(os.isDriveText(texts[0]));
    EXPECT_FALSE(os.isDriveText(t.path("C")));
    EXPECT_EQ(os.driveRoot(texts[0]), t.path("C"));
    // The longest drive that holds the path at a component boundary.
    EXPECT_EQ(os.driveOf(t.path("C/work")), texts[0]);
    EXPECT_EQ(os.driveOf(t.path("C2")), texts[1]);
    EXPECT_EQ(os.driveOf(texts[1]), texts[1]);
    EXPECT_EQ(os.driveOf("/elsewhere"), "");

    DriveList drive(os);
    int changes = 0;
    drive.Change = [&] { ++changes; };
    EXPECT_TRUE(drive.setDrive(t.path("C2")));
    // The path before and the text here name the same drive, so Change is called once for the two.
    EXPECT_TRUE(drive.setDrive(texts[1]));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(drive.setDrive(t.path("gone")));  // listed, though its root is missing
    EXPECT_FALSE(drive.setDrive("/elsewhere"));
    EXPECT_EQ(drive.Drive(), texts[2]);
    // The second change is the missing drive; the refused path added none and left the selection
    // alone.
    EXPECT_EQ(changes, 2);

    DirectoryList dir(os);
    EXPECT_TRUE(dir.setPath(texts[0]));
    // Path() gives the root folder without the "/." of the drive's text.
    EXPECT_EQ(dir.Path(), t.path("C"));
    EXPECT_FALSE(dir.setPath(texts[2]));  // the drive is not available
}

// Only the texts the drive list offers are drive texts: a folder path that merely ends in "/."
// (an entry, a stored path) shows that folder, not the directory last shown on its drive.
TEST(Drives, AFolderEndingInDotIsThatFolder) {
    TempTree t;
    t.mkdirs("C/work/a");
    t.mkdirs("C/other");
    NativeSystem os;
    os.injectDrives({t.path("C")});
    DirectoryList dir(os);
    ASSERT_TRUE(dir.setPath(t.path("C/other")));  // the directory last shown on drive C

    struct Case {
        // What Path() must return once text has been set.
        std::string text, shown;
    };
    const Case cases[] = {
        {t.path("C/work") + "/.", t.path("C/work")},
        {t.path("C/work") + "/./.", t.path("C/work")},
        {t.path("C/work/") + "/.", t.path("C/work")},
        {t.path("C") + "/.", t.path("C/other")},  // the drive's own text
    };
    for (const Case& c : cases) {
        // Each case starts from the directory remembered for the drive, so a folder text wrongly
        // taken for a drive text would leave C/other on show.
        ASSERT_TRUE(dir.setPath(t.path("C/other")));
        EXPECT_TRUE(dir.setPath(c.text)) << c.text;
        EXPECT_EQ(dir.Path(), c.shown) << c.text;
    }
    ASSERT_TRUE(dir.setPath(t.path("C/work") + "/."));
    // Subdirectories and ancestors are built from the path without its dot, so no "/." turns up
    // within them.
    EXPECT_EQ(dir.subdirectories(), Paths{t.path("C/work/a")});
    EXPECT_EQ(dir.Ancestors().back(), t.path("C/work"));
    // The closing dot does not make a missing folder acceptable.
    EXPECT_FALSE(dir.setPath(t.path("C/missing") + "/."));
}
#endif

TEST(DriveList, SelectsByDriveTextOrPath) {
    MemorySystem os({"C:", "D:"});
    DriveList drive(os);
    int changes = 0;
    drive.Change = [&] { ++changes; };
    EXPECT_EQ(drive.Drive(), "C:");
    // A path selects the drive it lies on. C: is selected already, so the call succeeds without a
    // Change.
    EXPECT_TRUE(drive.setDrive("C:\\temp"));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(drive.setDrive("d:\\"));
    // Drive() returns the text as the system lists it, not the small letter that was passed in.
    EXPECT_EQ(drive.Drive(), "D:");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(drive.setDrive("Q:"));
    EXPECT_FALSE(drive.setDrive(""));
    EXPECT_EQ(drive.Drive(), "D:");
    EXPECT_EQ(changes, 1);
}

TEST(FileList, ListsOnlyThePatternAndSelects) {
    MemorySystem os;
    os.addFile("C:\\w\\wegnetz.lst");
    os.addFile("C:\\w\\other.lst");
    FileList files(os);
    // Given a folder, setFileName shows that folder's files and selects none; other.lst is left
    // out by the pattern the control starts with.
    files.setFileName("C:\\w");
    EXPECT_EQ(files.Files(), Paths{"wegnetz.lst"});
    EXPECT_EQ(files.FileName(), "");
    files.select(0);
    EXPECT_EQ(files.FileName(), "wegnetz.lst");
    // Moving to another folder drops the selection along with the files.
    files.setFileName("C:\\");
    EXPECT_TRUE(files.Files().empty());
    EXPECT_EQ(files.FileName(), "");
}

TEST(EntryList, HoldsAtMost32767AndKeepsTheSelectionOnItsEntry) {
    EntryList list;
    // The limit is the greatest value of std::int16_t, the type of the count and the indexes, so a
    // further entry could not be counted.
    for (int i = 0; i < EntryList::kMaxEntries; ++i) ASSERT_TRUE(list.AddItem(std::to_string(i)));
    EXPECT_FALSE(list.AddItem("one too many"));
    EXPECT_EQ(list.ListCount(), 32767);
    EXPECT_EQ(list.room(), 0);

    // Entry "5" is selected. Removing index 2 moves it to index 4, and the selection follows;
    // removing index 4 then takes away the selected entry itself, which leaves -1 for none.
    list.setListIndex(5);
    EXPECT_TRUE(list.RemoveItem(2));
    EXPECT_EQ(list.ListIndex(), 4);
    EXPECT_EQ(list.List(2), "3");
    EXPECT_TRUE(list.RemoveItem(4));
    EXPECT_EQ(list.ListIndex(), -1);
    // The two indexes just outside the valid range. RemoveItem refuses them by returning false,
    // whereas List throws.
    for (std::int16_t bad : {std::int16_t{-1}, list.ListCount()})
        EXPECT_FALSE(list.RemoveItem(bad));
    EXPECT_THROW(list.List(list.ListCount()), std::out_of_range);

    // The revision grows when the content changes, so comparing two values shows that the list was
    // altered in between.
    const auto before = list.revision();
    list.Clear();
    EXPECT_GT(list.revision(), before);
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_TRUE(list.AddItem(""));  // the empty text is an entry too
    EXPECT_EQ(list.ListCount(), 1);
}

}  // namespace
}  // namespace wegnetz
