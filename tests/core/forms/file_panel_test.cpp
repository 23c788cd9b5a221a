// The file panel: its three states, the drive and folder lists that follow each other, opening a
// list file and choosing where to save it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/form1_fixture.h"

namespace wegnetz {
namespace {

using testing::FakeDialogs;
using testing::Form1Fixture;
using Texts = std::vector<std::string>;

// Records, with every message, whether the panel was still shown when the box came up.
class PanelWatchingDialogs : public FakeDialogs {
  public:
    // The flag is stored before the base class records the message, one per call, so entry i
    // belongs to message i. While form is still null, as during openForm(), the panel counts as
    // hidden.
    void message(const std::string& text, Icon icon) override {
        panelShownAtMessage.push_back(form != nullptr && form->Dateiauswahl_visible);
        FakeDialogs::message(text, icon);
    }
    // Not owned; the fixture sets it once the window exists.
    const Form1* form = nullptr;
    std::vector<bool> panelShownAtMessage;
};

// Two drives whose roots are folders of a temporary tree, and a third that is missing, as a
// drive without a medium or a network drive that is not connected.
class FilePanel : public Form1Fixture<::testing::Test, NativeSystem, PanelWatchingDialogs> {
  protected:
    // Folders come first, then the drives, then the window, which is opened on that prepared
    // system.
    FilePanel() {
        for (const char* d : {"d/work/sub", "e/proj"}) tree.mkdirs(d);
        os.injectDrives({tree.path("d"), tree.path("e"), tree.path("gone")});
        driveD = os.driveOf(tree.path("d"));
        driveE = os.driveOf(tree.path("e"));
        driveGone = os.driveOf(tree.path("gone"));
        openForm();
        // Only possible after openForm(), which creates the form.
        dialogs.form = form.get();
        form->Dir_file.setPath(tree.path("d/work"));
        // Only the caption is set: no such file is written here, so a test that reads one has to
        // create it first.
        form->lbl_file = tree.path("d/work/wegnetz.lst");
    }

    std::string driveD, driveE, driveGone;
};

// What the panel shows: the frame, the file list (and whether it takes clicks), the button.
struct Shown {
    // The order matters to the brace lists below: {true, false, true, true} is a visible frame, a
    // hidden but still enabled file list, and a visible button.
    bool frame, fileList, fileListEnabled, button;
    bool operator==(const Shown&) const = default;
};
// Lets a failed comparison print the four flags by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const Shown& s) {
    return o << "{frame " << s.frame << ", file list " << s.fileList << " enabled "
             << s.fileListEnabled << ", button " << s.button << "}";
}
Shown shownOf(const Form1& f) {
    return {f.Dateiauswahl_visible, f.File_file.Visible, f.File_file.Enabled, f.cmd_hier_visible};
}

// Runs five events from each of three starting states on one and the same form, fifteen pairs in
// all. Since the form is not reopened, each round has to bring it into its starting state itself.
TEST_F(FilePanel, EveryEntryPointLeadsFromEveryStateToItsOwn) {
    const Shown openMode{true, true, true, false}, saveMode{true, false, true, true};
    struct Event {
        const char* name;
        std::function<void(Form1&)> run;
    };
    const std::vector<Event> events = {
        {"Oeffnen", [](Form1& f) { f.dateis_Click(DateisIndex::kOpen); }},
        {"speichern unter", [](Form1& f) { f.dateis_Click(DateisIndex::kSaveAs); }},
        {"Speicherort festlegen", [](Form1& f) { f.optionens_Click(OptionensIndex::kSavePlace); }},
        {"cmd_saveplace", [](Form1& f) { f.cmd_saveplace_Click(); }},
        {"lbl_X", [](Form1& f) { f.lbl_X_Click(); }},
    };
    // "hidden" needs no action because the loop has just closed the panel. Its file list and
    // button are then whatever the previous round left, since closing hides only the frame.
    const std::vector<Event> starts = {
        {"hidden", [](Form1&) {}},
        {"open mode", [](Form1& f) { f.dateis_Click(DateisIndex::kOpen); }},
        {"save mode", [](Form1& f) { f.cmd_saveplace_Click(); }},
    };
    for (const auto& start : starts) {
        for (const auto& event : events) {
            SCOPED_TRACE(std::string(start.name) + " then " + event.name);
            form->lbl_X_Click();
            start.run(*form);
            // Taken between start and event, because closing has no fixed result: from open mode
            // {1,1,1,0} it must give {0,1,1,0}, with only the frame changed.
            const Shown before = shownOf(*form);
            // Put back before the event, so that the check on the status line below speaks for
            // this event alone.
            form->lblStatus = "Status";
            event.run(*form);
            const std::string name = event.name;
            const Shown expected = name == "lbl_X"     ? Shown{false, before.fileList,
                                                           before.fileListEnabled, before.button}
                                   : name == "Oeffnen" ? openMode
                                                       : saveMode;
            EXPECT_EQ(shownOf(*form), expected);
            // Showing, switching and hiding touch nothing else.
            EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work"));
            EXPECT_EQ(form->Drive_file.Drive(), driveD);
            EXPECT_EQ(form->lbl_file, tree.path("d/work/wegnetz.lst"));
            EXPECT_EQ(form->lblStatus, "Status");
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(FilePanel, OpenModeMakesTheFileListTakeClicksAgain) {
    // Every state in the test above leaves the list enabled, so the flag has to be cleared by hand
    // to see open mode set it.
    form->File_file.Enabled = false;
    form->dateis_Click(DateisIndex::kOpen);
    EXPECT_TRUE(form->File_file.Enabled);
}

TEST_F(FilePanel, AClickOnAFileJoinsItToTheFolderReadsItAndCloses) {
    tree.writeFile("d/work/wegnetz.lst", "C:\\a\r\nC:\\b\r\n");
    // The fixture's caption already names this very file; cleared, it can only be filled again by
    // the click.
    form->lbl_file.clear();
    form->dateis_Click(DateisIndex::kOpen);
    ASSERT_EQ(form->File_file.Files(), Texts{"wegnetz.lst"});
    form->File_file.select(0);
    form->File_file_Click();
    EXPECT_EQ(form->lbl_file, tree.path("d/work") + os.separator() + "wegnetz.lst");
    EXPECT_EQ(form->List1.items(), (Texts{"C:\\a", "C:\\b"}));
    // The status set for reading stays after the read has finished; no closing message replaces
    // it.
    EXPECT_EQ(form->lblStatus, "Datei lesen...");
    EXPECT_FALSE(form->Dateiauswahl_visible);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Reading appends to the list and drops no copies, neither within the file nor against entries
// already there: two equal lines read twice make four entries.
TEST_F(FilePanel, ReadingTheSameFileTwiceDoublesItsEntries) {
    tree.writeFile("d/work/wegnetz.lst", "C:\\a\r\nC:\\a\r\n");
    for (int round = 0; round < 2; ++round) {
        form->dateis_Click(DateisIndex::kOpen);
        form->File_file.select(0);
        form->File_file_Click();
    }
    EXPECT_EQ(form->List1.items(), Texts(4, "C:\\a"));
}

TEST_F(FilePanel, AClickBesideTheFilesDoesNothing) {
    tree.writeFile("d/work/wegnetz.lst", "C:\\a\r\n");
    form->dateis_Click(DateisIndex::kOpen);
    // The folder holds one file, so row 5 names none. The click must return before it touches the
    // caption, the list or the panel.
    form->File_file.select(5);
    form->File_file_Click();
    EXPECT_TRUE(form->Dateiauswahl_visible);
    EXPECT_EQ(form->lbl_file, tree.path("d/work/wegnetz.lst"));
    EXPECT_EQ(form->List1.ListCount(), 0);
    EXPECT_EQ(form->lblStatus, "Status");
}

TEST_F(FilePanel, ClosingWithXKeepsTheCaptionAndTheFolderBrowsedTo) {
    form->List1.AddItem("C:\\a");
    form->dateis_Click(DateisIndex::kOpen);
    form->Dir_file.setPath(tree.path("e/proj"));
    form->lbl_X_Click();
    EXPECT_FALSE(form->Dateiauswahl_visible);
    EXPECT_EQ(form->lbl_file, tree.path("d/work/wegnetz.lst"));
    EXPECT_EQ(form->Dir_file.Path(), tree.path("e/proj"));
    // So the next save goes to the earlier path.
    form->img_save_Click();
    EXPECT_EQ(tree.readFile("d/work/wegnetz.lst"), "C:\\a\r\n");
    // Had the save followed the folder list instead of the caption, the file would have landed
    // here.
    EXPECT_FALSE(tree.exists("e/proj/wegnetz.lst"));
}

TEST_F(FilePanel, SpeichernHereClosesThePanelBeforeSavingAndOverwritesWithoutAQuestion) {
    tree.writeFile("d/work/sub/wegnetz.lst", "C:\\old\r\n");
    form->List1.AddItem("C:\\new");
    form->Dir_file.setPath(tree.path("d/work/sub"));
    form->dateis_Click(DateisIndex::kSaveAs);
    form->cmd_hier_Click();
    EXPECT_EQ(form->lbl_file, tree.path("d/work/sub") + os.separator() + "wegnetz.lst");
    EXPECT_EQ(tree.readFile("d/work/sub/wegnetz.lst"), "C:\\new\r\n");
    EXPECT_EQ(form->lblStatus, "file saved");
    EXPECT_FALSE(form->Dateiauswahl_visible);
    EXPECT_EQ(dialogs.texts(),
              Texts{"Datei wegnetz.lst wurde unter " + tree.path("d/work/sub") + " gespeichert"});
    // Compares count and state at once: exactly one message came up, and the frame was already
    // hidden by then.
    EXPECT_EQ(dialogs.panelShownAtMessage, std::vector<bool>{false});
}

TEST_F(FilePanel, AFileSavedHereIsListedWhenThePanelOpensNext) {
    form->Dir_file.setPath(tree.path("e/proj"));
    form->dateis_Click(DateisIndex::kOpen);
    // The list is shown empty once before the save, so the last opening has to look into the
    // folder again rather than keep what it showed.
    EXPECT_TRUE(form->File_file.Files().empty());
    form->cmd_saveplace_Click();
    form->cmd_hier_Click();
    form->dateis_Click(DateisIndex::kOpen);
    EXPECT_EQ(form->File_file.Files(), Texts{"wegnetz.lst"});
}

TEST_F(FilePanel, AFailedSaveHereIsReportedWithThePanelClosed) {
    // The folder takes the name of the target, which makes the save fail.
    tree.mkdirs("d/work/wegnetz.lst");  // a folder where the file should go
    form->cmd_saveplace_Click();
    form->cmd_hier_Click();
    EXPECT_EQ(form->lblStatus, "Speicherfehler");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(dialogs.panelShownAtMessage, std::vector<bool>{false});
}

// The real system, with one list file in the root of the drive, served from memory (a test may
// not write there) and its saves recorded instead of done.
class RootFileSystem : public NativeSystem {
  public:
    // Any root is said to hold the file whether or not the disk has it; other folders are looked
    // up for real.
    std::vector<std::string> filesNamed(const std::string& dir,
                                        const std::string& name) const override {
        if (isRoot(dir)) return {name};
        return NativeSystem::filesNamed(dir, name);
    }
    // The path must equal root plus the name exactly. One joined with a doubled separator would go
    // to the real system instead of getting these bytes. On the served path, error and stamp are
    // left as the caller passed them.
    bool readFile(const std::string& path, std::string& bytes, std::string& error,
                  FileStamp* stamp = nullptr) const override {
        if (path != root + "wegnetz.lst") return NativeSystem::readFile(path, bytes, error, stamp);
        bytes = "C:\\in root\r\n";
        return true;
    }
    using NativeSystem::writeFileReplacing;
    // Reports success without drawing on the byte source or the check. The using-declaration
    // before it keeps other overloads of the base visible, which this override would otherwise
    // hide.
    bool writeFileReplacing(const std::string& path, ByteSource&, std::string&,
                            SaveCheck* = nullptr) const override {
        written.push_back(path);
        return true;
    }
    // Has to be set before the form uses the system, and ends in a separator.
    std::string root;
    // Mutable because the override that records into it is const.
    mutable Texts written;
};

using FilePanelAtARoot = Form1Fixture<::testing::Test, RootFileSystem>;

TEST_F(FilePanelAtARoot, JoinsWithTheRootsOneSeparator) {
    // Keeps everything up to and including the first separator: "/tmp/x" gives "/", and "C:\\tmp"
    // gives "C:\\".
    os.root = tree.root().substr(0, tree.root().find(os.separator()) + 1);
    // filesNamed serves the file only where isRoot holds, so a wrongly cut root stops the test
    // here.
    ASSERT_TRUE(os.isRoot(os.root)) << os.root;
    os.injectDrives({os.root});
    openForm();
    ASSERT_TRUE(form->Dir_file.setPath(os.root));

    form->dateis_Click(DateisIndex::kOpen);
    form->File_file.select(0);
    form->File_file_Click();
    EXPECT_EQ(form->lbl_file, os.root + "wegnetz.lst");
    EXPECT_EQ(form->List1.items(), Texts{"C:\\in root"});

    // Cleared so that the save has to join folder and name anew, apart from the join done on
    // opening.
    form->lbl_file.clear();
    form->cmd_saveplace_Click();
    form->cmd_hier_Click();
    EXPECT_EQ(form->lbl_file, os.root + "wegnetz.lst");
    EXPECT_EQ(os.written, Texts{os.root + "wegnetz.lst"});
    // The message shows the root with its separator, while an ordinary folder is named without
    // one.
    EXPECT_EQ(dialogs.texts(), Texts{"Datei wegnetz.lst wurde unter " + os.root + " gespeichert"});
}

#ifndef _WIN32
// Drives are folders here, told apart by their paths; on Windows they are letters.

TEST_F(FilePanel, AnotherDriveShowsItsFolderAndTheListsComeToRest) {
    // A drive chosen for the first time shows its root. The folder list follows the drive list and
    // the other way round, so the change has to settle on driveE without being sent back.
    form->Drive_file.setDrive(driveE);
    EXPECT_EQ(form->Drive_file.Drive(), driveE);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("e"));
    EXPECT_EQ(form->File_file.directory(), tree.path("e"));
    EXPECT_EQ(form->lblStatus, "Status");

    // Back on a drive, the folder list shows the folder it last showed there.
    form->Dir_file.setPath(tree.path("e/proj"));
    form->Drive_file.setDrive(driveD);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work"));
    EXPECT_EQ(form->File_file.directory(), tree.path("d/work"));
    form->Drive_file.setDrive(driveE);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("e/proj"));
}

TEST_F(FilePanel, AnUnavailableDriveReturnsToTheDriveOfTheFolderShown) {
    // Deeper than the folder the fixture set, so that returning to the drive's root or to d/work
    // would be noticed.
    form->Dir_file.setPath(tree.path("d/work/sub"));
    form->Drive_file.setDrive(driveGone);
    EXPECT_EQ(form->Drive_file.Drive(), driveD);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work/sub"));
    EXPECT_EQ(form->File_file.directory(), tree.path("d/work/sub"));
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
    EXPECT_TRUE(dialogs.shown.empty());
}

// The drive list was shown while a drive was there; picking it after it went returns to the
// drive of the folder shown, with the message, instead of landing on another drive.
TEST_F(FilePanel, ADrivePickedAfterItWentReturnsToTheDriveOfTheFolderShown) {
    form->Dir_file.setPath(tree.path("d/work/sub"));
    // The folder e is still on the disk; only the drive list has lost it. That the folder exists
    // must not be enough to accept the drive.
    os.injectDrives({tree.path("d"), tree.path("gone")});
    // True although the selection ends on driveD again, so the result has to be read from the
    // drive list and the status line.
    EXPECT_TRUE(form->Drive_file.pick(driveE));
    EXPECT_EQ(form->Drive_file.Drive(), driveD);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work/sub"));
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
}

#ifndef _WIN32
// A mount that went leaves its empty folder on the file system above it; its drive text then
// names a folder of that other drive.
TEST_F(FilePanel, AMountThatWentIsNotTakenForTheDriveBelowIt) {
    tree.mkdirs("d/mnt/usb/stick");
    os.injectDrives({tree.path("d"), tree.path("d/mnt/usb")});
    // Asked while the mount is still among the drives, since that is the text a drive list shown
    // earlier would offer.
    const std::string usb = os.driveOf(tree.path("d/mnt/usb"));
    // If both drives had the same text, picking the mount would merely pick driveD and the test
    // would prove nothing.
    ASSERT_NE(usb, driveD);
    form->Dir_file.setPath(tree.path("d/work/sub"));
    os.injectDrives({tree.path("d")});
    EXPECT_TRUE(form->Drive_file.pick(usb));
    EXPECT_EQ(form->Drive_file.Drive(), driveD);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work/sub"));
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");

    // The start-position panel alike.
    form->lblStatus = "Status";
    // Gives the start panel a folder to return to. The status was set back first, so the message
    // checked below must come from Drive1.
    ASSERT_TRUE(form->Dir1.setPath(tree.path("d/work")));
    EXPECT_TRUE(form->Drive1.pick(usb));
    EXPECT_EQ(form->Dir1.Path(), tree.path("d/work"));
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
}
#endif

// The drive change set off by the folder must not then replace e/proj by the root of the drive,
// which is what choosing driveE by itself shows at first.
TEST_F(FilePanel, AFolderSetOnAnotherDriveTakesTheDriveAlong) {
    form->Dir_file.setPath(tree.path("e/proj"));
    EXPECT_EQ(form->Drive_file.Drive(), driveE);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("e/proj"));
    EXPECT_EQ(form->File_file.directory(), tree.path("e/proj"));
    EXPECT_EQ(form->lblStatus, "Status");
}

TEST_F(FilePanel, AFolderOnTheDriveAlreadySelectedChangesOnlyTheFileList) {
    // Empty is enough: the file list goes by name, and nothing is read here.
    tree.writeFile("d/work/sub/wegnetz.lst", "");
    form->Dir_file.setPath(tree.path("d/work/sub"));
    EXPECT_EQ(form->Drive_file.Drive(), driveD);
    EXPECT_EQ(form->File_file.Files(), Texts{"wegnetz.lst"});
}
#endif  // _WIN32

}  // namespace
}  // namespace wegnetz
