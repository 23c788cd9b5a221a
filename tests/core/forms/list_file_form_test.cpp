// Saving the entry list (save and its callers) and reading a list file into it, through the
// main window, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine/dir_exists.h"
#include "core/storage/list_file.h"
#include "core/storage/settings_keys.h"
#include "support/form1_fixture.h"
#include "support/memory_system.h"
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
    using NativeSystem::writeFileReplacing;
    bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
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
    void openFileIn(const std::string& folder) { openFileIn(*form, folder); }
    static void openFileIn(Form1& f, const std::string& folder) {
        f.Dir_file.setPath(folder);
        f.dateis_Click(DateisIndex::kOpen);
        ASSERT_EQ(f.File_file.Files(), Texts{"wegnetz.lst"});
        f.File_file.select(0);
        f.File_file_Click();
    }
};

TEST_F(ListFileForm, EveryCallerSavesTheListToTheCaptionAndConfirmsIt) {
    struct Caller {
        const char* name;
        void (*run)(Form1&);
    };
    const Caller callers[] = {{"img_save", [](Form1& f) { f.img_save_Click(); }},
                              {"dateis(1)", [](Form1& f) { f.dateis_Click(DateisIndex::kSave); }},
                              {"save", [](Form1& f) { f.Speichern(); }}};
    for (const auto& caller : callers) {
        SCOPED_TRACE(caller.name);
        // A window that never saw the file: replacing what another writer put there is no
        // change since this window read it.
        reopen();
        fill({"C:\\a", "", "C:\\b", "C:\\M\xC3\xBCller \xE2\x82\xAC"});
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

TEST_F(ListFileForm, SaveReportsSuccess) {
    form->lbl_file = tree.path("lists/any name.txt");
    EXPECT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
        reopen();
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
        ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
        EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
        EXPECT_EQ(dialogs.texts(), Texts{emptyingQuestion(target, c.lines)});
        EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), c.bytes);
    }
#ifndef _WIN32
    // A file that is there but cannot be read may hold any number of lines: asked, uncounted.
    const std::string pipe = tree.path("lists/pipe.lst");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    dialogs.shown.clear();
    form->lbl_file = pipe;
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(dialogs.texts(), Texts{emptyingQuestion(pipe, "")});
#endif
}

TEST_F(ListFileForm, AnEmptyCaptionSavesBesideTheProgram) {
    fill({"C:\\a"});
    form->lbl_file.clear();
    ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
    ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
        // On Windows relative to the drive's current folder, which only the command shell keeps.
        {"relative to a drive", "C:lists" + sep + "wegnetz.lst"},
        {"another system's path",
         windows ? std::string("/lists/wegnetz.lst") : std::string("D:\\lists\\wegnetz.lst")},
    };
    os.recordOnly = true;
    fill({"C:\\a"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        form->lbl_file = c.target;
        EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
        EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_EQ(form->Speichern(), Form1::SaveResult::Saved);

    // A file that just fits is read whole, and may then be saved over.
    dialogs.shown.clear();
    tree.writeFile("lists/wegnetz.lst", "C:\\x\r\nC:\\y");
    openFileIn(tree.path("lists"));
    EXPECT_EQ(form->List1.ListCount(), EntryList::kMaxEntries);
    EXPECT_EQ(form->List1.List(EntryList::kMaxEntries - 1), "C:\\y");
    EXPECT_EQ(form->lbl_file, tree.path("lists/wegnetz.lst"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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
    EXPECT_EQ(form->Speichern(), Form1::SaveResult::Saved);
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

// --- a list file that changed since this window read or saved it ------------------------------

std::string changedQuestion(const std::string& file, bool gone) {
    return "Die Datei " + file + " wurde seit dem Einlesen geändert" +
           (gone ? ": sie ist nicht mehr vorhanden (gelöscht oder umbenannt). Soll sie mit "
                   "dieser Liste neu angelegt werden?"
                 : " (von einem anderen Fenster oder Programm). Soll sie trotzdem mit dieser "
                   "Liste überschrieben werden? Was seitdem in der Datei steht, geht dann "
                   "verloren.");
}

// Two windows read the same list; each saves its own edit. The second save would throw away
// the first user's line without a word: it asks, Nein (the default) writes nothing.
TEST_F(ListFileForm, TwoWindowsOnOneFileLoseNoUpdate) {
    const std::string target = tree.path("lists/wegnetz.lst");
    tree.writeFile("lists/wegnetz.lst", "C:\\a\r\nC:\\b\r\n");
    testing::FakeDialogs otherDialogs;
    testing::MemorySettings otherSettings;
    Form1 other(os, otherDialogs, otherSettings);
    openFileIn(tree.path("lists"));
    openFileIn(other, tree.path("lists"));
    ASSERT_EQ(other.List1.items(), (Texts{"C:\\a", "C:\\b"}));

    fill({"C:\\neu"});
    ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(dialogs.texts(), Texts{savedMessage(tree.path("lists"))});
    const std::string firstUsers = "C:\\a\r\nC:\\b\r\nC:\\neu\r\n";
    ASSERT_EQ(tree.readFile("lists/wegnetz.lst"), firstUsers);

    other.List1.RemoveItem(0);
    EXPECT_NE(other.Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), firstUsers);
    EXPECT_EQ(other.lblStatus, "nicht gespeichert");
    ASSERT_EQ(otherDialogs.shown.size(), 1u);
    EXPECT_EQ(otherDialogs.shown[0].kind, testing::FakeDialogs::Kind::QuestionDefaultNo);
    EXPECT_EQ(otherDialogs.shown[0].text, changedQuestion(target, false));

    // Ja replaces it on purpose; then the first window is the one to be asked.
    otherDialogs.answers = {true};
    ASSERT_EQ(other.Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\b\r\n");
    dialogs.shown.clear();
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(dialogs.texts(), Texts{changedQuestion(target, false)});
    EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\b\r\n");
}

// Every way to save asks about a file changed since it was read (the nightly run renewed it
// while the window stood open, or someone deleted it); Ja writes, and what this window wrote is
// then what the next save compares with.
TEST_F(ListFileForm, EverySaveAsksBeforeItReplacesAFileChangedSinceItWasRead) {
    struct Change {
        const char* name;
        bool gone;
    };
    const Change changes[] = {{"renewed overnight", false}, {"deleted", true}};
    const std::string target = tree.path("lists/wegnetz.lst");
    const std::string mine = "C:\\a\r\nC:\\b\r\nC:\\neu\r\n";
    for (const auto& path : kSavePaths) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(path.name) + ", " + change.name);
            const bool unload = std::string(path.name) == "Form_Unload";
            reopen();
            tree.writeFile("lists/wegnetz.lst", "C:\\a\r\nC:\\b\r\n");
            openFileIn(tree.path("lists"));
            fill({"C:\\neu"});
            if (change.gone)
                std::filesystem::remove(std::filesystem::path(target));
            else
                tree.writeFile("lists/wegnetz.lst", "C:\\nachts\r\n");

            // Every default: at shut-down Ja to saving, then Nein to replacing. The window
            // stays open then, holding the list that was not saved.
            dialogs.shown.clear();
            EXPECT_EQ(path.run(*form), !unload);
            EXPECT_EQ(form->lblStatus, "nicht gespeichert");
            ASSERT_EQ(dialogs.shown.size(), unload ? 2u : 1u);
            EXPECT_EQ(dialogs.shown.back().kind, testing::FakeDialogs::Kind::QuestionDefaultNo);
            EXPECT_EQ(dialogs.shown.back().text, changedQuestion(target, change.gone));
            EXPECT_EQ(tree.exists("lists/wegnetz.lst"), !change.gone);
            if (!change.gone) {
                EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), "C:\\nachts\r\n");
            }

            dialogs.shown.clear();
            dialogs.answers = unload ? std::deque<bool>{true, true} : std::deque<bool>{true};
            EXPECT_TRUE(path.run(*form));
            EXPECT_EQ(form->lblStatus, "file saved");
            EXPECT_EQ(tree.readFile("lists/wegnetz.lst"), mine);

            dialogs.shown.clear();
            EXPECT_TRUE(path.run(*form));
            EXPECT_EQ(dialogs.texts().back(), savedMessage(tree.path("lists")));
            for (const auto& shown : dialogs.shown)
                EXPECT_NE(shown.kind, testing::FakeDialogs::Kind::QuestionDefaultNo);
        }
    }
}

#ifndef _WIN32
// "cad" is a link to "share": one file under two spellings. A file refused under one of them
// stays refused under the other, and a change is seen under either.
TEST_F(ListFileForm, AFileIsKnownByItselfNotByTheSpellingOfItsPath) {
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += "C:\\lib\\" + std::to_string(i) + "\r\n";
    tree.writeFile("share/wegnetz.lst", bytes);
    std::filesystem::create_directory_symlink(tree.path("share"), tree.path("cad"));
    const std::string stored = tree.path("cad/wegnetz.lst");
    form->lbl_file = stored;
    openFileIn(tree.path("share"));
    ASSERT_EQ(form->lblStatus, "Datei zu lang");
    ASSERT_EQ(form->lbl_file, stored);

    fill({"C:\\a", "C:\\b"});
    dialogs.shown.clear();
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(form->lblStatus, "nicht gespeichert");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dialogs.shown[0].text.rfind("Die Datei " + stored + " wurde nicht eingelesen;", 0),
              0u)
        << dialogs.shown[0].text;
    EXPECT_EQ(tree.readFile("share/wegnetz.lst"), bytes);

    // Picking its folder, under the one spelling or the other, is the choice to replace it.
    form->Dir_file.setPath(tree.path("cad"));
    form->cmd_saveplace_Click();
    form->cmd_hier_Click();
    EXPECT_EQ(form->lblStatus, "file saved");
    EXPECT_EQ(tree.readFile("share/wegnetz.lst"), "C:\\a\r\nC:\\b\r\n");

    // Saved under "cad", renewed by another writer, saved again under "share": asked.
    tree.writeFile("share/wegnetz.lst", "C:\\nachts\r\n");
    form->lbl_file = tree.path("share/wegnetz.lst");
    dialogs.shown.clear();
    EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
    EXPECT_EQ(dialogs.texts(), Texts{changedQuestion(tree.path("share/wegnetz.lst"), false)});
    EXPECT_EQ(tree.readFile("share/wegnetz.lst"), "C:\\nachts\r\n");
}
#endif

// The real system's stamps and its save check are its own matter; here, on a system in memory,
// what the window hands the write: the target as it looked just before, so a change after the
// look (while a question stands, say) is refused by the write itself.
class CheckingMemorySystem : public testing::MemorySystem {
  public:
    using MemorySystem::writeFileReplacing;
    bool writeFileReplacing(const std::string& path, ByteSource& bytes, std::string& error,
                            SaveCheck* check = nullptr) const override {
        expected.push_back(check ? check->expected : std::nullopt);
        return MemorySystem::writeFileReplacing(path, bytes, error, check);
    }
    mutable std::vector<std::optional<FileStamp>> expected;
};

// A user while whose question another writer changes the file.
class MeddledDialogs : public testing::FakeDialogs {
  public:
    bool askYesNoDefaultNo(const std::string& text) override {
        if (meanwhile) meanwhile();
        return FakeDialogs::askYesNoDefaultNo(text);
    }
    std::function<void()> meanwhile;
};

class SaveCheckForm : public Form1Fixture<::testing::Test, CheckingMemorySystem, MeddledDialogs> {
  protected:
    SaveCheckForm() {
        os.mkdirs(kFolder);
        openForm();
        form->Dir_file.setPath(kFolder);
        form->lbl_file = kTarget;
    }
    void read() {
        form->dateis_Click(DateisIndex::kOpen);
        form->File_file.select(0);
        form->File_file_Click();
        ASSERT_EQ(form->lblStatus, "Datei lesen...");
    }
    static constexpr const char* kFolder = "C:\\listen";
    static constexpr const char* kTarget = "C:\\listen\\wegnetz.lst";
};

TEST_F(SaveCheckForm, EveryWriteIsToldWhatTheTargetWasJustBefore) {
    struct Case {
        const char* name;
        bool exists;
        bool read;
    };
    const Case cases[] = {
        {"never read", true, false}, {"read", true, true}, {"not there yet", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        form->Dir_file.setPath(kFolder);
        form->lbl_file = kTarget;
        os.files.erase(kTarget);
        if (c.exists) os.addFile(kTarget, "C:\\alt\r\n");
        if (c.read) read();
        fill({"C:\\neu"});
        const FileStamp before = os.fileStamp(kTarget);
        os.expected.clear();
        ASSERT_EQ(form->Speichern(), Form1::SaveResult::Saved);
        ASSERT_EQ(os.expected.size(), 1u);
        ASSERT_TRUE(os.expected[0].has_value());
        EXPECT_EQ(os.expected[0]->exists, c.exists);
        EXPECT_TRUE(before.unchangedSince(*os.expected[0]));
        EXPECT_EQ(dialogs.texts(), Texts{"Datei wegnetz.lst wurde unter C:\\listen gespeichert"});
        dialogs.shown.clear();
    }
}

TEST_F(SaveCheckForm, AChangeWhileAQuestionStandsIsRefusedByTheWrite) {
    struct Case {
        const char* name;
        bool emptyList;
    };
    // Asked because the file changed since it was read, or because the list would empty it.
    const Case cases[] = {{"changed since read", false}, {"emptying", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        form->Dir_file.setPath(kFolder);
        form->lbl_file = kTarget;
        os.addFile(kTarget, "C:\\alt\r\n");
        if (!c.emptyList) {
            read();
            os.files[kTarget] = "C:\\anders\r\n";
        }
        dialogs.meanwhile = [this] { os.files[kTarget] = "C:\\nachts\r\n"; };
        dialogs.answers = {true};
        EXPECT_NE(form->Speichern(), Form1::SaveResult::Saved);
        EXPECT_EQ(os.files[kTarget], "C:\\nachts\r\n");
        EXPECT_EQ(form->lblStatus, "Speicherfehler");
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].icon, Dialogs::Icon::Error);
        EXPECT_EQ(dialogs.shown[1].text,
                  std::string("Die Datei ") + kTarget +
                      " konnte nicht gespeichert werden:\n\nchanged\n\nDie Liste ist "
                      "unverändert; eine vorhandene Datei blieb, wie sie war.");
        dialogs.meanwhile = nullptr;
        dialogs.shown.clear();
    }
}

}  // namespace
}  // namespace wegnetz
