// Saving the entry list (Speichern and its callers) and reading a list file into it, through the
// main window, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/form1_fixture.h"
#include "support/row_names.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace wegnetz {
namespace {

using testing::Form1Fixture;
using testing::TempTree;
using Texts = std::vector<std::string>;

// The real system, with the program placed in a folder of the test's choice. Writing can be
// recorded instead of done, for program folders a test may not write into (a root).
class PlacedSystem : public NativeSystem {
  public:
    std::string programFolder() const override { return folder; }
    bool writeFileReplacing(const std::string& path, const std::string& bytes,
                            std::string& error) const override {
        if (!recordOnly) return NativeSystem::writeFileReplacing(path, bytes, error);
        written.push_back(path);
        return true;
    }

    std::string folder;
    bool recordOnly = false;
    mutable Texts written;
};

std::string savedMessage(const std::string& folder) {
    return "Datei wegnetz.lst wurde unter " + folder + " gespeichert";
}

class ListFileForm : public Form1Fixture<::testing::Test, PlacedSystem> {
  protected:
    ListFileForm() {
        tree.mkdirs("prog");
        tree.mkdirs("lists");
        os.folder = tree.path("prog");
        os.injectDrives({tree.root()});
        openForm();
        form->Dir_file.setPath(tree.path("lists"));
    }

    // Opens the file panel on the folder and clicks its list file, as the user does.
    void openFileIn(const std::string& folder) {
        form->Dir_file.setPath(folder);
        form->dateis_Click(DateisIndex::kOpen);
        ASSERT_EQ(form->File_file.Files(), Texts{"wegnetz.lst"});
        form->File_file.select(0);
        form->File_file_Click();
    }
};

TEST_F(ListFileForm, EveryCallerSavesTheListToTheCaptionAndConfirmsIt) {
    struct Caller {
        const char* name;
        void (*run)(Form1&);
    };
    const Caller callers[] = {{"img_save", [](Form1& f) { f.img_save_Click(); }},
                              {"dateis(1)", [](Form1& f) { f.dateis_Click(DateisIndex::kSave); }},
                              {"Speichern", [](Form1& f) { f.Speichern(); }}};
    fill({"C:\\a", "", "C:\\b", "C:\\M\xC3\xBCller \xE2\x82\xAC"});
    for (const auto& caller : callers) {
        SCOPED_TRACE(caller.name);
        tree.writeFile("lists/wegnetz.lst", "old contents\r\n");
        dialogs.shown.clear();
        form->lblStatus = "Status";
        form->lbl_file = tree.path("lists/wegnetz.lst");
        caller.run(*form);
        EXPECT_EQ(tree.readFile("lists/wegnetz.lst"),
                  "C:\\a\r\n\r\nC:\\b\r\nC:\\M\xFCller \x80\r\n");
        EXPECT_EQ(form->lblStatus, "file saved");
        EXPECT_EQ(form->lbl_file, tree.path("lists/wegnetz.lst"));
        // Overwritten without a question: one box, the confirmation.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_FALSE(dialogs.shown[0].question);
        EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::None);
        EXPECT_EQ(dialogs.shown[0].text, savedMessage(tree.path("lists")));
    }
    EXPECT_EQ(entries().size(), 4u);
}

TEST_F(ListFileForm, SpeichernReportsSuccess) {
    form->lbl_file = tree.path("lists/any name.txt");
    EXPECT_TRUE(form->Speichern());
    EXPECT_TRUE(tree.exists("lists/any name.txt"));
}

TEST_F(ListFileForm, AnEmptyListSavesAsZeroBytes) {
    tree.writeFile("lists/wegnetz.lst", "C:\\old\r\n");
    for (const std::string name : {"wegnetz.lst", "new.lst"}) {
        form->lbl_file = tree.path("lists/" + name);
        ASSERT_TRUE(form->Speichern());
        EXPECT_TRUE(tree.exists("lists/" + name));
        EXPECT_EQ(tree.readFile("lists/" + name), "") << name;
        EXPECT_EQ(form->lblStatus, "file saved");
    }
    EXPECT_EQ(dialogs.texts(), Texts(2, savedMessage(tree.path("lists"))));
}

TEST_F(ListFileForm, AnEmptyCaptionSavesBesideTheProgram) {
    fill({"C:\\a"});
    form->lbl_file.clear();
    ASSERT_TRUE(form->Speichern());
    const std::string expected = tree.path("prog") + os.separator() + "wegnetz.lst";
    EXPECT_EQ(form->lbl_file, expected);
    EXPECT_EQ(tree.readFile("prog/wegnetz.lst"), "C:\\a\r\n");
    // The confirmation names the folder the file went to, not the file panel's.
    EXPECT_EQ(dialogs.texts(), Texts{savedMessage(tree.path("prog"))});
}

TEST_F(ListFileForm, AProgramInARootGetsAPlainSeparatorAfterTheRoot) {
    const std::string root = tree.root().substr(0, tree.root().find(os.separator()) + 1);
    ASSERT_TRUE(os.isRoot(root)) << root;
    os.folder = root;
    os.recordOnly = true;
    form->lbl_file.clear();
    ASSERT_TRUE(form->Speichern());
    const std::string doubled = root + os.separator() + "wegnetz.lst";
    EXPECT_EQ(form->lbl_file, doubled);
    EXPECT_EQ(os.written, Texts{doubled});
    EXPECT_EQ(dialogs.texts(), Texts{savedMessage(root)});
}

TEST_F(ListFileForm, ATargetThatNamesNoFileOfThisSystemIsRefusedAndNothingIsWritten) {
    const std::string sep(1, os.separator());
    const bool windows = os.separator() == '\\';
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        // The stored default of a first run, put back by "vorige Eingabe einstellen".
        {"first-run default", "C:\\temp\\"},
        {"folder with a closing separator", tree.path("lists") + sep},
        {"relative", "lists" + sep + "wegnetz.lst"},
        {"another system's path",
         windows ? std::string("/lists/wegnetz.lst") : std::string("D:\\lists\\wegnetz.lst")},
    };
    os.recordOnly = true;
    fill({"C:\\a"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        form->lbl_file = c.target;
        EXPECT_FALSE(form->Speichern());
        EXPECT_TRUE(os.written.empty());
        EXPECT_EQ(form->lbl_file, c.target);
        EXPECT_EQ(form->lblStatus, "nicht gespeichert: ungültiger Pfad");
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
        const std::string head = "Die Liste kann nicht unter " + c.target + " gespeichert werden: ";
        EXPECT_EQ(dialogs.shown[0].text.substr(0, head.size()), head);
    }
    // A path of this system's kind is taken.
    form->lbl_file = tree.path("lists/wegnetz.lst");
    EXPECT_TRUE(form->Speichern());
}

TEST_F(ListFileForm, SeveralEntriesThatCannotBeWrittenAreCountedAndTheFirstFewNamed) {
    if (os.ansiCodePage() != 1252) GTEST_SKIP() << "the entries are outside Windows-1252";
    Texts list = {"C:\\ok", "C:\\\xCE\xA9", "a\rb"};
    for (int i = 0; i < 6; ++i)
        list.push_back(
            "Gr\xF6\xDF"
            "e " +
            std::to_string(i));
    fill(list);
    form->lbl_file = tree.path("lists/wegnetz.lst");
    EXPECT_FALSE(form->Speichern());
    EXPECT_FALSE(tree.exists("lists/wegnetz.lst"));
    EXPECT_EQ(form->lblStatus, "nicht gespeichert: 8 Einträge, zuerst Eintrag 1");
    const std::string cp = "enthält Zeichen, die die Codepage 1252 nicht darstellen kann:\n";
    EXPECT_EQ(dialogs.texts(),
              Texts{"8 Einträge können nicht gespeichert werden:\n"
                    "\nDer Eintrag 1 " +
                    cp +
                    "C:\\\xCE\xA9\n"
                    "\nDer Eintrag 2 enthält einen Zeilenumbruch (CR) und kann nicht als eine "
                    "Zeile gespeichert werden:\na\rb\n"
                    "\nDer Eintrag 3 " +
                    cp +
                    "Gr\xF6\xDF"
                    "e 0\n"
                    "\nDer Eintrag 4 " +
                    cp +
                    "Gr\xF6\xDF"
                    "e 1\n"
                    "\nDer Eintrag 5 " +
                    cp +
                    "Gr\xF6\xDF"
                    "e 2\n"
                    "\n... und 3 weitere.\n"
                    "\nDie Datei " +
                    tree.path("lists/wegnetz.lst") +
                    " wurde nicht geschrieben. Bitte ändern oder löschen Sie diese Einträge und "
                    "speichern Sie erneut."});
}

struct SaveFailure {
    std::string name;
    // Prepares the tree; returns the target for lbl_file.
    std::string (*prepare)(const TempTree&);
    bool needsNonRoot;
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }

class ListFileSaveFailure : public ListFileForm,
                            public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(ListFileSaveFailure, IsReportedAndLeavesTheOldFile) {
#ifndef _WIN32
    if (GetParam().needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
#else
    if (GetParam().needsNonRoot) GTEST_SKIP() << "file modes are a POSIX matter";
#endif
    tree.writeFile("lists/wegnetz.lst", "C:\\old\r\n");
    const std::string target = GetParam().prepare(tree);
    fill({"C:\\new"});
    form->lbl_file = target;
    EXPECT_FALSE(form->Speichern());
    EXPECT_EQ(form->lblStatus, "Fehler beim Speichern");
    EXPECT_EQ(form->lbl_file, target);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    const std::string& text = dialogs.shown[0].text;
    const std::string head = "Die Datei " + target + " konnte nicht gespeichert werden:\n\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string tail =
        "\n\nDie Liste ist unverändert; eine vorhandene Datei blieb, wie sie war.";
    ASSERT_GT(text.size(), head.size() + tail.size()) << "the system's reason is missing";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\old\r\n");
    EXPECT_EQ(entries(), Texts{"C:\\new"});
}

// Each way a save can fail (the rows that need file modes only where there are any).
const SaveFailure kSaveFailures[] = {
    SaveFailure{"AFolder", [](const TempTree& t) { return t.path("lists"); }, false},
    SaveFailure{"AFolderWithTheListsName",
                [](const TempTree& t) {
                    t.mkdirs("lists/sub/wegnetz.lst");
                    return t.path("lists/sub/wegnetz.lst");
                },
                false},
    SaveFailure{"AMissingFolder", [](const TempTree& t) { return t.path("missing/wegnetz.lst"); },
                false},
#ifndef _WIN32
    SaveFailure{"AWriteProtectedFile",
                [](const TempTree& t) {
                    ::chmod(t.path("lists/wegnetz.lst").c_str(), 0444);
                    return t.path("lists/wegnetz.lst");
                },
                true},
    // A list file already there is written in place; a new one cannot be made.
    SaveFailure{"ANewFileInAWriteProtectedFolder",
                [](const TempTree& t) {
                    ::chmod(t.path("lists").c_str(), 0555);
                    return t.path("lists/neu.lst");
                },
                true}
#endif
};

INSTANTIATE_TEST_SUITE_P(Targets, ListFileSaveFailure, ::testing::ValuesIn(kSaveFailures),
                         testing::RowName());

TEST_F(ListFileForm, AnEntryTheCodePageCannotHoldIsNamedAndNothingIsWritten) {
    if (os.ansiCodePage() != 1252) GTEST_SKIP() << "the entry is outside Windows-1252";
    tree.writeFile("lists/wegnetz.lst", "C:\\old\r\n");
    fill({"C:\\a", "C:\\\xCE\xA9mega", "C:\\b"});
    form->lbl_file = tree.path("lists/wegnetz.lst");
    EXPECT_FALSE(form->Speichern());
    EXPECT_EQ(form->lblStatus, "nicht gespeichert: unzulässiges Zeichen in Eintrag 1");
    EXPECT_EQ(dialogs.texts(),
              Texts{"Der Eintrag 1 enthält Zeichen, die die Codepage 1252 nicht darstellen "
                    "kann:\n\nC:\\\xCE\xA9mega\n\nDie Datei " +
                    tree.path("lists/wegnetz.lst") +
                    " wurde nicht geschrieben. Bitte ändern oder löschen Sie den Eintrag und "
                    "speichern Sie erneut."});
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\old\r\n");
}

TEST_F(ListFileForm, AnEntryHoldingACarriageReturnIsNamedAndNothingIsWritten) {
    fill({"C:\\a\rC:\\b"});
    form->lbl_file = tree.path("lists/wegnetz.lst");
    EXPECT_FALSE(form->Speichern());
    EXPECT_FALSE(tree.exists("lists/wegnetz.lst"));
    EXPECT_EQ(form->lblStatus, "nicht gespeichert: Zeilenumbruch in Eintrag 0");
    EXPECT_EQ(dialogs.texts(),
              Texts{"Der Eintrag 0 enthält einen Zeilenumbruch (CR) und kann nicht als eine Zeile "
                    "gespeichert werden:\n\nC:\\a\rC:\\b\n\nDie Datei " +
                    tree.path("lists/wegnetz.lst") +
                    " wurde nicht geschrieben. Bitte ändern oder löschen Sie den Eintrag und "
                    "speichern Sie erneut."});
}

TEST_F(ListFileForm, ReadingAppendsEveryLineBehindTheEntriesThere) {
    tree.writeFile("lists/wegnetz.lst", "C:\\a\r\n\r\nA\rB\nC");
    fill({"1", "2", "3", "4", "5"});
    openFileIn(tree.path("lists"));
    EXPECT_EQ(entries(), (Texts{"1", "2", "3", "4", "5", "C:\\a", "", "A", "B\nC"}));
    EXPECT_EQ(form->lblStatus, "Datei lesen...");
    EXPECT_EQ(form->lbl_file, tree.path("lists/wegnetz.lst"));
    EXPECT_FALSE(form->Dateiauswahl_visible);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ListFileForm, ASavedListReadsBackAsItWas) {
    const Texts list = {"C:\\M\xC3\xBCller", "", " blanks ", "\xE2\x82\xAC", "line\nfeed"};
    fill(list);
    form->lbl_file = tree.path("lists/wegnetz.lst");
    ASSERT_TRUE(form->Speichern());
    form->List1.Clear();
    openFileIn(tree.path("lists"));
    EXPECT_EQ(entries(), list);
}

TEST_F(ListFileForm, AFileThatCannotBeReadLeavesListAndCaption) {
    tree.writeFile("lists/wegnetz.lst", "C:\\a\r\n");
    fill({"kept"});
    form->lbl_file = tree.path("prog/wegnetz.lst");
    form->Dir_file.setPath(tree.path("lists"));
    form->dateis_Click(DateisIndex::kOpen);
    form->File_file.select(0);
    // Gone between the listing and the click, as when another program removes it.
    std::filesystem::remove(std::filesystem::path(tree.path("lists/wegnetz.lst")));
    form->File_file_Click();
    EXPECT_EQ(entries(), Texts{"kept"});
    EXPECT_EQ(form->lbl_file, tree.path("prog/wegnetz.lst"));
    EXPECT_EQ(form->lblStatus, "Fehler beim Lesen der Datei");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    const std::string head =
        "Die Datei " + tree.path("lists/wegnetz.lst") + " konnte nicht gelesen werden:\n\n";
    EXPECT_EQ(dialogs.shown[0].text.substr(0, head.size()), head);
    EXPECT_GT(dialogs.shown[0].text.size(), head.size()) << "the system's reason is missing";
    EXPECT_FALSE(form->Dateiauswahl_visible);
}

TEST_F(ListFileForm, AFileThatWouldOverfillTheListIsNotReadInPart) {
    std::string three;
    for (int i = 0; i < 3; ++i) three += "C:\\f" + std::to_string(i) + "\r\n";
    tree.writeFile("lists/wegnetz.lst", three);
    for (int i = 0; i < EntryList::kMaxEntries - 2; ++i) form->List1.AddItem("e");
    form->lbl_file = tree.path("prog/wegnetz.lst");
    openFileIn(tree.path("lists"));
    EXPECT_EQ(form->List1.ListCount(), EntryList::kMaxEntries - 2);
    EXPECT_EQ(form->lbl_file, tree.path("prog/wegnetz.lst"));
    EXPECT_EQ(form->lblStatus, "Datei nicht gelesen: Liste zu lang");
    EXPECT_EQ(dialogs.texts(), Texts{"Die Datei " + tree.path("lists/wegnetz.lst") +
                                     " hat 3 Zeilen, die Liste hat aber nur noch Platz für 2 "
                                     "Einträge (höchstens 32767). Die Datei wurde nicht "
                                     "eingelesen."});
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Warning);

    // A file that just fits is read whole.
    dialogs.shown.clear();
    tree.writeFile("lists/wegnetz.lst", "C:\\x\r\nC:\\y");
    openFileIn(tree.path("lists"));
    EXPECT_EQ(form->List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(form->List1.List(EntryList::kMaxEntries - 1), "C:\\y");
    EXPECT_EQ(form->lbl_file, tree.path("lists/wegnetz.lst"));
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace wegnetz
