// The main window's stored paths: start-up, shut-down, the restore command and the exit commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/os/paths.h"
#include "core/storage/settings_keys.h"
#include "support/form1_fixture.h"
#include "support/row_names.h"

namespace wegnetz {
namespace {

using testing::FakeDialogs;
using testing::FakeHost;
using testing::Form1Fixture;
using testing::MemorySettings;

// Remembers with which default every key was asked for.
class RecordingSettings : public MemorySettings {
  public:
    // Overrides the store's read so that the request itself is kept. The default is part of the
    // record, so a test can check what the form passes as fallback, not just which key it asks
    // for.
    std::string read(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& fallback) override {
        // The four parts are joined into one text, for example app|section|Dir1.Path|C:\temp\, so
        // a whole sequence of requests compares as a plain vector, order included.
        asked.push_back(app + "|" + section + "|" + key + "|" + fallback);
        return MemorySettings::read(app, section, key, fallback);
    }
    std::vector<std::string> asked;
};

// The state of the five controls the settings are about, for comparing before and after.
struct Paths {
    // The order of these members matters: pathsOf and the expected values in the tests fill them
    // by position.
    std::string Dir1, Drive1, Dir_file, Drive_file;
    bool operator==(const Paths&) const = default;
};

// Returns copies of the texts, so a snapshot taken before Form_Load stays as it was while the form
// moves on.
Paths pathsOf(const Form1& f) {
    return {f.Dir1.Path(), f.Drive1.Drive(), f.Dir_file.Path(), f.Drive_file.Drive()};
}

// GoogleTest finds this overload through the argument's namespace and uses it when a comparison
// fails, so the message shows the four paths.
void PrintTo(const Paths& p, std::ostream* os) {
    *os << "{" << p.Dir1 << ", " << p.Drive1 << ", " << p.Dir_file << ", " << p.Drive_file << "}";
}

// Two "drives" c and d in a temporary folder, with a few folders on each.
class SettingsTest
    : public Form1Fixture<::testing::Test, NativeSystem, FakeDialogs, RecordingSettings> {
  protected:
    // Builds the folders and drives but does not open the form. Each test first stores its values
    // or changes the drives and then calls openForm itself.
    void SetUp() override {
        tree.mkdirs("c/alpha/deep");
        tree.mkdirs("c/beta");
        tree.mkdirs("d/work");
        tree.mkdirs("d/other");
#ifdef _WIN32
        // Drive letters cannot be made up: both "drives" are the one the folder lies on.
        os.injectDrives({rootPath()});
        // With one real drive both names are equal. Tests that merely store driveD still hold,
        // while those that need a change of drive must ask twoDrives first.
        driveC = driveD = os.drives().at(0);
#else
        // The order of injection decides the names below: c is entry 0 and d is entry 1.
        os.injectDrives({tree.path("c"), tree.path("d")});
        driveC = os.drives().at(0);
        driveD = os.drives().at(1);
#endif
    }

    // The root of the drive the temporary folder lies on.
    std::string rootPath() const {
#ifdef _WIN32
        // The first three characters are letter, colon and backslash: a tree under C:\Temp\x gives
        // C:\.
        return tree.root().substr(0, 3);
#else
        return "/";
#endif
    }

    bool twoDrives() const { return driveC != driveD; }

    // Puts the value straight into the map instead of going through the form, so settings.writes
    // stays empty and a test can still prove that the form itself wrote nothing.
    void store(const SettingKey& key, const std::string& value) {
        settings.values[{kSettingsApplication, kSettingsSection, key.name}] = value;
    }
    // at() throws for a key that was never stored, so a missing write fails the test instead of
    // reading as an empty text.
    std::string stored(const SettingKey& key) const {
        return settings.values.at({kSettingsApplication, kSettingsSection, key.name});
    }

    // Drive texts as the system object reports them, which is the form the drive lists return;
    // they are not folder paths.
    std::string driveC, driveD;
};

// --- start-up ---------------------------------------------------------------------------------

TEST_F(SettingsTest, FirstRunAsksForEveryKeyWithItsDefaultAndAppliesOnlyWhatExists) {
    openForm();
    // Taken after openForm and before Form_Load, so it holds what the lists show on their own,
    // without stored values.
    const Paths before = pathsOf(*form);
    form->Form_Load();

    const std::string prefix = std::string(kSettingsApplication) + "|" + kSettingsSection + "|";
    std::vector<std::string> askedForPaths;
    // rfind with position 0 tests for a prefix. Requests for lbl_file.Caption are dropped here, so
    // the expectation below says nothing about that key or its default.
    for (const auto& a : settings.asked)
        if (a.rfind(prefix + "lbl_file.Caption|", 0) != 0) askedForPaths.push_back(a);
    // The sequence is part of the check: in each panel the directory is asked for before the
    // drive.
    EXPECT_EQ(askedForPaths,
              (std::vector<std::string>{
                  prefix + "Dir1.Path|C:\\temp\\", prefix + "Drive1.Drive|C:\\",
                  prefix + "Dir_file.Path|C:\\temp\\", prefix + "Drive_file.Drive|C:\\"}));
    // Windows paths are no directories here: every list keeps what it showed.
    if (!form->DirExists("C:\\temp\\") && !form->DirExists("C:\\")) {
        EXPECT_EQ(pathsOf(*form), before);
    }
    // Compared with the folder shown now, so this holds whether or not the defaults could be
    // applied.
    EXPECT_EQ(form->lbl_file, joinPath(os, form->Dir_file.Path(), "wegnetz.lst"));
    EXPECT_EQ(form->lbl_suchstartpos, form->Dir1.Path());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(settings.writes.empty()) << "start-up only reads";
}

TEST_F(SettingsTest, StoredPathsComeBack) {
    // A folder that differs from the one stored for Dir_file; if this key were used at start-up,
    // the caption check below would fail.
    store(kKeyLblFile, tree.path("c/elsewhere/wegnetz.lst"));
    store(kKeyDir1, tree.path("c/alpha/deep"));
    store(kKeyDrive1, driveC);
    store(kKeyDirFile, tree.path("d/work"));
    store(kKeyDriveFile, driveD);
    openForm();
    form->Form_Load();

    EXPECT_EQ(pathsOf(*form),
              (Paths{tree.path("c/alpha/deep"), driveC, tree.path("d/work"), driveD}));
    // lbl_file follows the file panel's folder, whatever its own key holds.
    EXPECT_EQ(form->lbl_file, tree.path("d/work/wegnetz.lst"));
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/alpha/deep"));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SettingsTest, DriveAppliedAfterTheDirectoryHasTheLastWord) {
    if (!twoDrives()) GTEST_SKIP() << "needs two drives";
    // A folder below c combined with drive d: applying the directory first and the drive second
    // ends on d, the reverse order would end in c/alpha.
    store(kKeyDir1, tree.path("c/alpha"));
    store(kKeyDrive1, driveD);  // another drive than the stored directory's
    openForm();
    form->Form_Load();

    EXPECT_EQ(form->Drive1.Drive(), driveD);
    EXPECT_EQ(form->Dir1.Path(), tree.path("d")) << "Dir1 never showed a folder on d";
    EXPECT_EQ(form->lbl_suchstartpos, form->Dir1.Path()) << "filled after the drive's Change";
}

// One stored text that start-up must refuse. The name is more than a label, because the test body
// also compares it to decide which preparation a case needs.
struct RejectedValue {
    std::string name;
    std::string relative;  // under the tree; empty stands for the empty text
    std::string suffix;    // appended to the path (or, for drive texts, to a drive text)
    // When true, the value is built from driveD and the suffix, and relative is not looked at.
    bool driveText;
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const RejectedValue& c, std::ostream* os) { *os << c.name; }

class RejectedAtStartUp : public SettingsTest,
                          public ::testing::WithParamInterface<RejectedValue> {};

TEST_P(RejectedAtStartUp, LeavesEveryListAsItWasWithoutAMessage) {
    const RejectedValue& c = GetParam();
    // Stays empty when neither branch applies, which is exactly the value the Empty case needs.
    std::string value;
    if (c.driveText) {
        value = driveD + c.suffix;
    } else if (!c.relative.empty()) {
        value = tree.path(c.relative) + c.suffix;
    }
    // Must match the name in the table below. After a renaming there the preparation would be
    // skipped and the case would still pass, as a folder that never existed.
    if (c.name == "DeletedSinceLastRun") {
        tree.mkdirs(c.relative);
        // Creating and then removing the folder leaves c itself in place, so just the last part of
        // the stored path is missing.
        std::filesystem::remove(tree.path(c.relative));
    }
    // The path has to exist as a file; without this line the case would merely repeat the missing
    // folder.
    if (c.name == "AFileNotADirectory") tree.writeFile(c.relative, "x");
    // The same text goes under each key, so a folder path is also offered as a drive and a drive
    // text also as a folder.
    for (const auto& key : kStoredKeys) store(key, value);

    openForm();
    const Paths before = pathsOf(*form);
    form->Form_Load();

    EXPECT_EQ(pathsOf(*form), before);
    // The caption is built from the folder the list kept, not from the refused value.
    EXPECT_EQ(form->lbl_file, joinPath(os, before.Dir_file, "wegnetz.lst"));
    EXPECT_EQ(form->lbl_suchstartpos, before.Dir1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Traced through the test body, DriveTextWithALabel stores driveD followed by " [Daten]", and
// OnADriveThatIsGone stores a path below e, a folder SetUp never creates.
INSTANTIATE_TEST_SUITE_P(
    Values, RejectedAtStartUp,
    ::testing::Values(RejectedValue{"DeletedSinceLastRun", "c/gone", "", false},
                      RejectedValue{"AFileNotADirectory", "c/wegnetz.lst", "", false},
                      RejectedValue{"Empty", "", "", false},
                      RejectedValue{"DriveTextWithALabel", "", " [Daten]", true},
                      RejectedValue{"OnADriveThatIsGone", "e/work", "", false}),
    testing::RowName());

TEST_F(SettingsTest, ARejectedValueSkipsOnlyItsOwnStep) {
    // Good and bad values alternate: Dir1 is refused, Drive1 and Dir_file are usable, and the
    // drive text for Drive_file is refused because of its label. A refusal that ended the whole
    // load would leave Dir_file where it was.
    store(kKeyDir1, tree.path("c/gone"));
    store(kKeyDrive1, driveC);
    store(kKeyDirFile, tree.path("d/work"));
    store(kKeyDriveFile, driveD + " [Daten]");
    openForm();
    const std::string dir1Before = form->Dir1.Path();
    form->Form_Load();

    EXPECT_EQ(form->Dir1.Path(), dir1Before);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work"));
    EXPECT_EQ(form->lbl_file, tree.path("d/work/wegnetz.lst"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A stored folder for the file panel and the list file name that start-up must derive from it.
struct ListFileCase {
    std::string name;
    std::string storedDirFile;  // "/" for the drive's root, otherwise relative to the tree
    // Left empty for the root case, where the test computes the expected text itself because the
    // root depends on the platform.
    std::string expected;       // relative to the tree (for the root: the root and the name)
};

// Shown in the test's name instead of the bytes of the struct.
void PrintTo(const ListFileCase& c, std::ostream* os) { *os << c.name; }

class ListFileFromFolder : public SettingsTest,
                           public ::testing::WithParamInterface<ListFileCase> {};

TEST_P(ListFileFromFolder, JoinsTheFolderAndTheFileName) {
    const ListFileCase& c = GetParam();
    const bool root = c.storedDirFile == "/";
    // The drives from SetUp are folders inside the tree, so the real root has to be offered as a
    // drive before the form opens.
    if (root) os.injectDrives({rootPath()});
    store(kKeyDirFile, root ? rootPath() : tree.path(c.storedDirFile));
    // A stored caption that must not win over the derived one.
    store(kKeyLblFile, tree.path("somewhere/else.lst"));
    openForm();
    form->Form_Load();
    EXPECT_EQ(form->lbl_file, root ? rootPath() + "wegnetz.lst" : tree.path(c.expected));
}

// The last two cases expect the same text: a separator already present at the end must not be
// doubled.
INSTANTIATE_TEST_SUITE_P(Folders, ListFileFromFolder,
                         ::testing::Values(ListFileCase{"Root", "/", ""},
                                           ListFileCase{"Folder", "d/work", "d/work/wegnetz.lst"},
                                           ListFileCase{"FolderStoredWithClosingSeparator",
                                                        "d/work/", "d/work/wegnetz.lst"}),
                         testing::RowName());

// --- shut-down --------------------------------------------------------------------------------

TEST_F(SettingsTest, ShutDownWritesTheFiveKeysThenAsks) {
    store(kKeyDir1, tree.path("c/alpha"));
    store(kKeyDirFile, tree.path("d/work"));
    openForm();
    form->Form_Load();
    form->List1.AddItem(tree.path("c/alpha"));
    // Answers are set before Form_Unload, because the question is asked and answered inside that
    // call.
    dialogs.answers = {false};  // Nein

    // True means the window may close; declining to save is no obstacle.
    EXPECT_TRUE(form->Form_Unload());

    // Keys in the order they are written, each exactly once.
    EXPECT_EQ(settings.writes,
              (std::vector<std::string>{"lbl_file.Caption", "Dir1.Path", "Drive1.Drive",
                                        "Dir_file.Path", "Drive_file.Drive"}));
    EXPECT_EQ(stored(kKeyLblFile), tree.path("d/work/wegnetz.lst"));
    EXPECT_EQ(stored(kKeyDir1), tree.path("c/alpha"));
    // No drive was stored in this test, so the expected text is whatever the list shows.
    EXPECT_EQ(stored(kKeyDrive1), form->Drive1.Drive());
    EXPECT_EQ(stored(kKeyDirFile), tree.path("d/work"));
    EXPECT_EQ(stored(kKeyDriveFile), form->Drive_file.Drive());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].question);
    EXPECT_EQ(dialogs.shown[0].text,
              "Wollen Sie die Datei " + tree.path("d/work/wegnetz.lst") + " speichern ?");
    EXPECT_FALSE(tree.exists("d/work/wegnetz.lst")) << "Nein writes no list file";
}

TEST_F(SettingsTest, ShutDownWithJaSavesTheList) {
    store(kKeyDirFile, tree.path("d/work"));
    openForm();
    form->Form_Load();
    form->List1.AddItem(tree.path("c/alpha"));
    form->List1.AddItem(tree.path("c/beta"));
    dialogs.answers = {true};

    EXPECT_TRUE(form->Form_Unload());
    // Each entry ends in CR LF, the last one included, on every platform.
    EXPECT_EQ(tree.readFile("d/work/wegnetz.lst"),
              tree.path("c/alpha") + "\r\n" + tree.path("c/beta") + "\r\n");
    EXPECT_EQ(settings.writes.size(), 5u);
}

TEST_F(SettingsTest, AFailedSaveAtShutDownKeepsTheWindowButStillStoresTheKeys) {
    openForm();
    form->Form_Load();
    form->List1.AddItem("entry");
    // Set after Form_Load, which would otherwise overwrite it with the name derived from Dir_file.
    // The folder does not exist, so the save must fail.
    form->lbl_file = tree.path("no/such/folder/wegnetz.lst");
    dialogs.answers = {true};

    // False keeps the window open, so the user can pick another file and try again.
    EXPECT_FALSE(form->Form_Unload());
    EXPECT_EQ(form->List1.ListCount(), 1) << "the list is not lost";
    // The keys are stored although the save failed, and with the very path that could not be
    // written.
    EXPECT_EQ(stored(kKeyLblFile), tree.path("no/such/folder/wegnetz.lst"));
    EXPECT_EQ(settings.writes.size(), 5u);
}

TEST_F(SettingsTest, ASettingsStoreThatCannotWriteIsReportedAndTheQuestionStillComes) {
    openForm();
    form->Form_Load();
    // Switched on after start-up, so that only the shut-down meets the failing store.
    settings.failWrites = true;
    dialogs.answers = {false};

    EXPECT_TRUE(form->Form_Unload());
    // The order is fixed: first the warning about the settings, then the question about the list.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_FALSE(dialogs.shown[0].question);
    EXPECT_EQ(dialogs.shown[0].icon, Dialogs::Icon::Warning);
    EXPECT_NE(dialogs.shown[0].text.find("Einstellungen"), std::string::npos);
    EXPECT_TRUE(dialogs.shown[1].question);
}

TEST_F(SettingsTest, TheSettingsWarningComesOnceUntilAStoreSucceeds) {
    openForm();
    form->Form_Load();
    form->List1.AddItem("entry");
    // Every "Ja" fails to save, so the window stays open and the user tries again.
    form->lbl_file = tree.path("no/such/folder/wegnetz.lst");
    // Counts the texts that begin with the warning; each comparison adds 0 or 1. dialogs.shown is
    // not cleared between attempts, so the result is a running total.
    auto warnings = [this] {
        int n = 0;
        for (const auto& shown : dialogs.shown)
            n += shown.text.find("Die Einstellungen konnten nicht gespeichert werden") == 0;
        return n;
    };
    struct Attempt {
        bool storeFails;
        // A total since the start of the test, not the number for this attempt: the step from 1 to
        // 1 means that no new warning came.
        int warningsSoFar;
    };
    // Failing twice warns once; a store that works again ends the streak, so the next
    // failure is news and is told.
    const Attempt attempts[] = {{true, 1}, {true, 1}, {false, 1}, {true, 2}, {true, 2}};
    for (const Attempt& a : attempts) {
        settings.failWrites = a.storeFails;
        // False in each round, also in the third where the settings can be written, because here
        // the failing list file alone keeps the window open.
        EXPECT_FALSE(form->Form_Unload());
        EXPECT_EQ(warnings(), a.warningsSoFar);
    }
    EXPECT_EQ(form->List1.ListCount(), 1);
}

TEST_F(SettingsTest, TheNextRunStartsWhereTheLastOneEnded) {
    {
        // Both runs share the fixture's settings, which carry the paths over. The block ends the
        // use of this reference before openForm is called again.
        Form1& first = openForm();
        first.Form_Load();
        first.Dir1.setPath(tree.path("c/alpha/deep"));
        first.cmd_okstartpos_Click();
        first.Dir_file.setPath(tree.path("d/other"));
        // Selecting the drive that Dir_file is already on must not throw the folder back to the
        // root; the second run expects d/other.
        first.Drive_file.setDrive(driveD);
        dialogs.answers = {false};
        ASSERT_TRUE(first.Form_Unload());
    }
    Form1& second = openForm();
    second.Form_Load();
    EXPECT_EQ(second.Dir1.Path(), tree.path("c/alpha/deep"));
    EXPECT_EQ(second.Dir_file.Path(), tree.path("d/other"));
    EXPECT_EQ(second.Drive_file.Drive(), driveD);
    EXPECT_EQ(second.lbl_file, tree.path("d/other/wegnetz.lst"));
    EXPECT_EQ(second.lbl_suchstartpos, tree.path("c/alpha/deep"));
}

// --- restore command --------------------------------------------------------------------------

TEST_F(SettingsTest, RestoreAppliesTheStoredValuesWithoutTouchingTheStartCaption) {
    // Lies in another folder than the stored Dir_file, so a caption derived as at start-up would
    // read d/other/wegnetz.lst and be noticed.
    store(kKeyLblFile, tree.path("c/beta/liste.lst"));
    store(kKeyDir1, tree.path("c/alpha/deep"));
    store(kKeyDrive1, driveC);
    store(kKeyDirFile, tree.path("d/other"));
    store(kKeyDriveFile, driveD);
    openForm();
    // A text no path could produce. Form_Load is not called here, so any change to it would come
    // from the restore command.
    form->lbl_suchstartpos = "shown before";

    form->optionens_Click(OptionensIndex::kRestorePaths);

    EXPECT_EQ(form->lbl_file, tree.path("c/beta/liste.lst")) << "taken as stored, not derived";
    EXPECT_EQ(pathsOf(*form),
              (Paths{tree.path("c/alpha/deep"), driveC, tree.path("d/other"), driveD}));
    EXPECT_EQ(form->lbl_suchstartpos, "shown before");
    EXPECT_EQ(form->lblStatus, "Status");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(SettingsTest, RestoreBeforeAnythingWasStoredUsesTheDefaults) {
    openForm();
    const Paths before = pathsOf(*form);

    form->optionens_Click(OptionensIndex::kRestorePaths);

    // The default for this key is a folder, and restore takes it as it is, without appending a
    // file name.
    EXPECT_EQ(form->lbl_file, "C:\\temp\\");
    if (!form->DirExists("C:\\temp\\") && !form->DirExists("C:\\")) {
        // Here the defaults name nothing the lists could show: they keep what they showed.
        EXPECT_EQ(pathsOf(*form), before);
        // Four keys are refused but hold just two different texts, and each text is named once, in
        // the order of first appearance.
        EXPECT_EQ(form->lblStatus, "Nicht verfügbar: C:\\temp\\, C:\\");
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SettingsTest, RestoreKeepsAListWhoseStoredDirectoryIsGoneAndSaysSo) {
    store(kKeyDir1, tree.path("c/gone"));
    store(kKeyDrive1, driveC);
    store(kKeyDirFile, tree.path("d/work"));
    store(kKeyDriveFile, driveD);
    openForm();
    const std::string dir1Before = form->Dir1.Path();

    form->optionens_Click(OptionensIndex::kRestorePaths);

    // Drive1 is applied after the refused directory, yet c is usable and the folder shown before
    // has to survive that step too.
    EXPECT_EQ(form->Dir1.Path(), dir1Before);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work"));
    EXPECT_EQ(form->lblStatus, "Nicht verfügbar: " + tree.path("c/gone"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// A drive the list still offers that shows nothing (a network drive whose connection is lost, a
// card reader without a card): selecting it falls back to the drive shown, and the status line
// names the drive as well as the folders on it.
TEST_F(SettingsTest, RestoreNamesAStoredDriveThatIsListedButNotThere) {
#ifdef _WIN32
    const std::string gone = "Q:\\";
#else
    // Never created, so the drive is in the list but has no folder behind it.
    const std::string gone = tree.path("gone");
#endif
    // The existing drives are passed again together with the new one, so that c and d remain on
    // offer.
    std::vector<std::string> roots;
    for (const std::string& d : os.drives()) roots.push_back(os.driveRoot(d));
    roots.push_back(gone);
    os.injectDrives(roots);
    // The list knows a drive by its text, not its root, so the stored value must be converted; an
    // empty result would turn this into a test of the empty text.
    const std::string goneDrive = os.driveOf(gone);
    ASSERT_FALSE(goneDrive.empty());
    store(kKeyDir1, joinPath(os, gone, "bibliothek"));
    store(kKeyDrive1, goneDrive);
    store(kKeyDirFile, tree.path("d/work"));
    store(kKeyDriveFile, driveD);
    openForm();
    // Puts the panel into a known folder that is not a drive root, so that falling back to the
    // drive alone, without its folder, would show.
    ASSERT_TRUE(form->Dir1.setPath(tree.path("c/alpha")));
    ASSERT_TRUE(form->Drive1.setDrive(driveC));

    form->optionens_Click(OptionensIndex::kRestorePaths);

    EXPECT_EQ(form->Dir1.Path(), tree.path("c/alpha"));
    EXPECT_EQ(form->Drive1.Drive(), driveC);
    EXPECT_EQ(form->Dir_file.Path(), tree.path("d/work"));
    // Directory first and drive second, matching the order in which they are applied; the values
    // for the file panel were usable and are not named.
    EXPECT_EQ(form->lblStatus,
              "Nicht verfügbar: " + joinPath(os, gone, "bibliothek") + ", " + goneDrive);
}

// --- exit commands ----------------------------------------------------------------------------

using ExitCommands = Form1Fixture<>;

// Exercises the menu entry and the picture separately and expects the same two host calls, in the
// same order, from both.
TEST_F(ExitCommands, UnloadTheInfoDialogThenTheMainWindowAndOpenNothing) {
    openForm();
    const std::vector<std::string> expected{"unloadInfo", "unloadMain"};
    {
        // A fresh host for each command starts with an empty call list, so the second check cannot
        // pass on calls left from the first.
        FakeHost host;
        form->setHost(&host);
        form->dateis_Click(DateisIndex::kExit);
        EXPECT_EQ(host.calls, expected) << "EXIT";
    }
    {
        FakeHost host;
        form->setHost(&host);
        form->img_Exit_Click();
        EXPECT_EQ(host.calls, expected) << "img_Exit";
    }
    // The form outlives the host of the block above, so the pointer is cleared before anything can
    // call through it.
    form->setHost(nullptr);
    // This fake records calls without unloading the form, so settings written at this point would
    // have come from the click itself.
    EXPECT_TRUE(settings.writes.empty()) << "the shut-down runs when the host unloads the window";
}

}  // namespace
}  // namespace wegnetz
