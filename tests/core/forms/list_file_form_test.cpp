// Saving the entry list (Speichern and its callers) and reading a list file into it, through the
// main window, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine/dir_exists.h"
#include "core/storage/list_file.h"
#include "core/storage/settings_keys.h"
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
    bool writeFileReplacing(const std::string& path, const std::string& bytes, std::string& error,
                            SaveCheck* check = nullptr) const override {
        if (!recordOnly) return NativeSystem::writeFileReplacing(path, bytes, error, check);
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
        reopen();
    }
    // A window that has not seen any list file yet, as after a fresh start.
    void reopen() {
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

// Every way the user saves the list; each returns what the handler returns (the shut-down:
// whether the window may close).
struct SavePath {
    const char* name;
    bool (*run)(Form1&);
};
const SavePath kSavePaths[] = {
    {"img_save",
     [](Form1& f) {
         f.img_save_Click();
         return true;
     }},
    {"dateis(1)",
     [](Form1& f) {
         f.dateis_Click(DateisIndex::kSave);
         return true;
     }},
    // Saves into the file panel's folder, which the fixture sets to "lists".
    {"cmd_hier",
     [](Form1& f) {
         f.cmd_saveplace_Click();
         f.cmd_hier_Click();
         return true;
     }},
    {"Form_Unload", [](Form1& f) { return f.Form_Unload(); }},
};

std::string emptyingQuestion(const std::string& file, const std::string& lines) {
    return "Die Liste ist leer. Soll die Datei " + file + lines + " wirklich geleert werden?";
}

TEST_F(ListFileForm, AnEmptyListAsksBeforeItEmptiesAFileWithLinesAndNeinIsTheDefault) {
    const std::string target = tree.path("lists/wegnetz.lst");
    for (const auto& path : kSavePaths) {
        SCOPED_TRACE(path.name);
        const bool unload = std::string(path.name) == "Form_Unload";
        // The user takes every default: at shut-down Ja to saving, then Nein to emptying.
        tree.writeFile("lists/wegnetz.lst", "C:\\a\r\nC:\\b\r\n");
        dialogs.shown.clear();
        form->lbl_file = target;
        // Nein loses nothing at shut-down: the list is empty, so the window may close.
        EXPECT_TRUE(path.run(*form));
        EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\a\r\nC:\\b\r\n");
        EXPECT_EQ(form->lblStatus, "nicht gespeichert");
        ASSERT_EQ(dialogs.shown.size(), unload ? 2u : 1u);
        EXPECT_EQ(dialogs.shown.back().kind, testing::FakeDialogs::Kind::QuestionDefaultNo);
        EXPECT_EQ(dialogs.shown.back().text, emptyingQuestion(target, " (2 Zeilen)"));

        // Ja, explicitly: the file is emptied.
        dialogs.shown.clear();
        dialogs.answers = unload ? std::deque<bool>{true, true} : std::deque<bool>{true};
        EXPECT_TRUE(path.run(*form));
        EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "");
        EXPECT_EQ(form->lblStatus, "file saved");
        EXPECT_EQ(dialogs.texts().back(), savedMessage(tree.path("lists")));
    }
}

TEST_F(ListFileForm, AnEmptyListOverNothingOrAnEmptyFileIsWrittenWithoutAQuestion) {
    tree.writeFile("lists/wegnetz.lst", "");
    for (const std::string name : {"wegnetz.lst", "new.lst"}) {
        form->lbl_file = tree.path("lists/" + name);
        ASSERT_TRUE(form->Speichern());
        EXPECT_TRUE(tree.exists("lists/" + name));
        EXPECT_EQ(tree.readFile("lists/" + name), "") << name;
        EXPECT_EQ(form->lblStatus, "file saved");
    }
    EXPECT_EQ(dialogs.texts(), Texts(2, savedMessage(tree.path("lists"))));
}

TEST_F(ListFileForm, TheEmptyingQuestionCountsTheLinesAsTheyWouldBeRead) {
    auto times = [](const std::string& line, int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) bytes += line;
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* lines;
    };
    const Case cases[] = {
        {"one empty line", "\r\n", " (1 Zeile)"},
        {"a last line without its end", "C:\\a\r\nC:\\b", " (2 Zeilen)"},
        {"lone CRs end lines, lone LFs do not", "a\rb\nc\r\n", " (2 Zeilen)"},
        {"thousands", times("C:\\x\r\n", 12345), " (12.345 Zeilen)"},
        {"hundred thousand", times("\r\n", 100000), " (100.000 Zeilen)"},
        {"millions", times("\r", 1234567), " (1.234.567 Zeilen)"},
    };
    const std::string target = tree.path("lists/wegnetz.lst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.writeFile("lists/wegnetz.lst", c.bytes);
        dialogs.shown.clear();
        form->lbl_file = target;
        EXPECT_FALSE(form->Speichern());
        EXPECT_EQ(dialogs.texts(), Texts{emptyingQuestion(target, c.lines)});
        EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), c.bytes);
    }
#ifndef _WIN32
    // A file that is there but cannot be read may hold any number of lines: asked, uncounted.
    const std::string pipe = tree.path("lists/pipe.lst");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    dialogs.shown.clear();
    form->lbl_file = pipe;
    EXPECT_FALSE(form->Speichern());
    EXPECT_EQ(dialogs.texts(), Texts{emptyingQuestion(pipe, "")});
#endif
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
        EXPECT_EQ(form->lblStatus, "nicht gespeichert");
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
    EXPECT_EQ(form->lblStatus, "nicht gespeichert");
    const std::string cp = "enthält Zeichen, die die Codepage 1252 nicht darstellen kann:\n";
    // Latin-1 bytes are no UTF-8: said so, and shown as the bytes they are.
    const std::string latin1 =
        "enthält Bytes, die kein UTF-8 sind (als \\x.. gezeigt); welche Zeichen sie "
        "meinen, wäre geraten:\nGr\\xf6\\xdfe ";
    EXPECT_EQ(dialogs.texts(),
              Texts{"8 Einträge können nicht gespeichert werden:\n"
                    "\nDer Eintrag 1 " +
                    cp +
                    "C:\\\xCE\xA9\n"
                    "\nDer Eintrag 2 enthält einen Zeilenumbruch (CR) und kann nicht als eine "
                    "Zeile gespeichert werden:\na\rb\n"
                    "\nDer Eintrag 3 " +
                    latin1 +
                    "0\n"
                    "\nDer Eintrag 4 " +
                    latin1 +
                    "1\n"
                    "\nDer Eintrag 5 " +
                    latin1 +
                    "2\n"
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
    EXPECT_EQ(form->lblStatus, "Speicherfehler");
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
    EXPECT_EQ(form->lblStatus, "nicht gespeichert");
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
    EXPECT_EQ(form->lblStatus, "nicht gespeichert");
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
    const Texts list = {"C:\\M\xC3\xBCller", "", " blanks ", "\xE2\x82\xAC", "\tand\x1b"};
    fill(list);
    form->lbl_file = tree.path("lists/wegnetz.lst");
    ASSERT_TRUE(form->Speichern());
    form->List1.Clear();
    openFileIn(tree.path("lists"));
    EXPECT_EQ(entries(), list);
}

#ifndef _WIN32
// A folder of an old Latin-1 share is listed with its bytes as they are, which are no UTF-8.
// Written as the Latin-1 letters the window shows, the file would read back as another name,
// one that does not exist here; so it is refused with that reason, and the rest of the list
// reads back as the window holds it.
TEST_F(ListFileForm, ALatin1FolderIsRefusedAndTheRestReadsBackAsItWas) {
    tree.mkdirs(
        "bib/Gr\xC3\xB6\xC3\x9F"
        "e");
    tree.mkdirs("bib/bad\xE4\xFCname");
    form->Dir1.setPath(tree.path("bib"));
    form->Command1_Click();
    ASSERT_EQ(entries(), (Texts{tree.path("bib/bad\xE4\xFCname"), tree.path("bib/Gr\xC3\xB6\xC3\x9F"
                                                                            "e")}));
    form->lbl_file = tree.path("lists/wegnetz.lst");
    EXPECT_FALSE(form->Speichern());
    EXPECT_FALSE(tree.exists("lists/wegnetz.lst"));
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.texts()[0].rfind(
                  "Der Eintrag 0 enthält Bytes, die kein UTF-8 sind (als \\x.. gezeigt); "
                  "welche Zeichen sie meinen, wäre geraten:\n\n" +
                      tree.path("bib/bad\\xe4\\xfcname") + "\n",
                  0),
              0u)
        << dialogs.texts()[0];
    NativeSystem native;
    const Texts readBack = decodeListFile(native, "bad\xE4\xFCname\r\n");
    EXPECT_NE(readBack, Texts{"bad\xE4\xFCname"});

    form->List1.RemoveItem(0);
    ASSERT_TRUE(form->Speichern());
    form->List1.Clear();
    openFileIn(tree.path("lists"));
    EXPECT_EQ(entries(), Texts{tree.path("bib/Gr\xC3\xB6\xC3\x9F"
                                         "e")});
    EXPECT_TRUE(DirExists(os, entries()[0]));
}
#endif

#ifndef _WIN32
// A folder whose name holds a line end (POSIX allows either): written as it is, the CAD system
// would read two lines, neither of them the folder. Refused by name, with the line end it holds.
TEST_F(ListFileForm, AWalkedFolderWithALineEndInItsNameIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* lineEnd;
        const char* folder;
    };
    const Case cases[] = {{"LF", "zwei\nZeilen"}, {"CR", "zwei\rZeilen"}};
    const std::string target = tree.path("lists/wegnetz.lst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineEnd);
        reopen();
        const std::string start = std::string("bib_") + c.lineEnd;
        tree.mkdirs(start + "/" + c.folder);
        ASSERT_TRUE(form->Dir1.setPath(tree.path(start)));
        form->Command1_Click();
        const std::string entry = tree.path(start + "/" + c.folder);
        ASSERT_EQ(entries(), Texts{entry});
        tree.writeFile("lists/wegnetz.lst", "C:\\old\r\n");
        form->lbl_file = target;
        dialogs.shown.clear();
        EXPECT_FALSE(form->Speichern());
        EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\old\r\n");
        EXPECT_EQ(form->lblStatus, "nicht gespeichert");
        EXPECT_EQ(dialogs.texts(),
                  Texts{std::string("Der Eintrag 0 enthält einen Zeilenumbruch (") + c.lineEnd +
                        ") und kann nicht als eine Zeile gespeichert werden:\n\n" + entry +
                        "\n\nDie Datei " + target +
                        " wurde nicht geschrieben. Bitte ändern oder löschen Sie den Eintrag und "
                        "speichern Sie erneut."});
    }
}
#endif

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
    EXPECT_EQ(form->lblStatus, "Lesefehler");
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
    EXPECT_EQ(form->lblStatus, "Datei zu lang");
    EXPECT_EQ(dialogs.texts(), Texts{"Die Datei " + tree.path("lists/wegnetz.lst") +
                                     " hat 3 Zeilen, die Liste hat aber nur noch Platz für 2 "
                                     "Einträge (höchstens 32767). Die Datei wurde nicht "
                                     "eingelesen."});
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Warning);
    // The target it kept is saved to as before.
    EXPECT_TRUE(form->Speichern());

    // A file that just fits is read whole, and may then be saved over.
    dialogs.shown.clear();
    tree.writeFile("lists/wegnetz.lst", "C:\\x\r\nC:\\y");
    openFileIn(tree.path("lists"));
    EXPECT_EQ(form->List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(form->List1.List(EntryList::kMaxEntries - 1), "C:\\y");
    EXPECT_EQ(form->lbl_file, tree.path("lists/wegnetz.lst"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(form->Speichern());
}

// Why the file panel could not read the list file: it would not fit, or it cannot be opened.
struct Refusal {
    std::string name;
    bool needsNonRoot;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusedListFile : public ListFileForm, public ::testing::WithParamInterface<Refusal> {
  protected:
    void SetUp() override {
#ifndef _WIN32
        if (GetParam().needsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root reads any file";
#else
        if (GetParam().needsNonRoot) GTEST_SKIP() << "file modes are a POSIX matter";
#endif
    }
    void store(const SettingKey& key, const std::string& value) {
        settings.values[{kSettingsApplication, kSettingsSection, key.name}] = value;
    }
};

TEST_P(RefusedListFile, IsNotOverwrittenHoweverItBecomesTheTargetUntilTheUserPicksIt) {
#ifdef _WIN32
    // Windows ignores letter case: the file clicked is the one the start-up rule names.
    const std::string onDisk = "WEGNETZ.LST";
#else
    const std::string onDisk = "wegnetz.lst";
#endif
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += "C:\\lib\\" + std::to_string(i) + "\r\n";
    tree.writeFile("lists/" + onDisk, bytes);
    const std::string onDiskPath = tree.path("lists/" + onDisk);
    // What the file holds, read past the mode that keeps the program out.
    auto contents = [&] {
#ifndef _WIN32
        ::chmod(onDiskPath.c_str(), 0600);
        std::string now = tree.readFile("lists/" + onDisk);
        if (GetParam().needsNonRoot) ::chmod(onDiskPath.c_str(), 0);
        return now;
#else
        return tree.readFile("lists/" + onDisk);
#endif
    };
#ifndef _WIN32
    if (GetParam().needsNonRoot) ::chmod(onDiskPath.c_str(), 0);
#endif
    // The last run ended in that folder: the start-up rule names its list file.
    const std::string drive = os.drives().at(0);
    store(kKeyDir1, tree.path("lists"));
    store(kKeyDrive1, drive);
    store(kKeyDirFile, tree.path("lists"));
    store(kKeyDriveFile, drive);
    store(kKeyLblFile, tree.path("prog/wegnetz.lst"));
    openForm();
    form->Form_Load();
    const std::string target = tree.path("lists/wegnetz.lst");
    ASSERT_EQ(form->lbl_file, target);

    form->dateis_Click(DateisIndex::kOpen);
    ASSERT_EQ(form->File_file.Files(), Texts{onDisk});
    form->File_file.select(0);
    form->File_file_Click();
    ASSERT_EQ(form->List1.ListCount(), 0) << "the file was read";
    ASSERT_EQ(form->lbl_file, target);

    const std::string refusal =
        "Die Datei " + target +
        " wurde nicht eingelesen; die Liste enthält ihre Zeilen nicht. Damit sie nicht verloren "
        "gehen, wird die Datei nicht überschrieben.\n\nEs wurde nichts geschrieben. Wählen Sie "
        "mit \"wegnetz.lst Speicherort\" einen Ordner und speichern Sie dort.";
    auto refusesEverySave = [&] {
        for (const auto& path : kSavePaths) {
            if (std::string(path.name) == "cmd_hier") continue;  // picks the target: below
            SCOPED_TRACE(path.name);
            const bool unload = std::string(path.name) == "Form_Unload";
            dialogs.shown.clear();
            // Ja, the default, to saving at shut-down: the window stays open.
            EXPECT_EQ(path.run(*form), !unload);
            EXPECT_EQ(form->lblStatus, "nicht gespeichert");
            ASSERT_FALSE(dialogs.shown.empty());
            EXPECT_EQ(dialogs.shown.back().text, refusal);
            EXPECT_EQ(dialogs.shown.back().icon, Dialogs::Icon::Warning);
            EXPECT_EQ(contents(), bytes);
        }
    };
    refusesEverySave();

    // Another target for a while, then the refused one again from the stored paths: still kept.
    form->lbl_file = tree.path("prog/wegnetz.lst");
    EXPECT_TRUE(form->Speichern());
    store(kKeyLblFile, target);
    form->optionens_Click(OptionensIndex::kRestorePaths);
    ASSERT_EQ(form->lbl_file, target);
    refusesEverySave();

    // The user picks the folder to save in: that is a choice to replace the file.
#ifndef _WIN32
    ::chmod(onDiskPath.c_str(), 0600);
#endif
    fill({"C:\\neu"});
    dialogs.shown.clear();
    form->cmd_saveplace_Click();
    form->cmd_hier_Click();
    EXPECT_EQ(form->lblStatus, "file saved");
    EXPECT_EQ(tree.readFile("lists/" + onDisk), "C:\\neu\r\n");
}

const Refusal kRefusals[] = {{"TooLongForTheList", false}, {"CannotBeOpened", true}};

INSTANTIATE_TEST_SUITE_P(Reasons, RefusedListFile, ::testing::ValuesIn(kRefusals),
                         testing::RowName());

}  // namespace
}  // namespace wegnetz
