// The start-position panel: showing and closing it, the drive change, and what the next
// generation starts from.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/settings_keys.h"
#include "support/form1_fixture.h"

namespace wegnetz {
namespace {

using testing::Form1Fixture;
using Texts = std::vector<std::string>;

// Three drives whose roots are folders of a temporary tree; the third one is missing, as a
// drive without a medium or a network drive that is not connected. Drive letters cannot be
// folders: on Windows "c" is the drive the tree lies on, "gone" a letter with no drive behind
// it, and there is no second available drive.
class StartPanel : public Form1Fixture<> {
  protected:
    StartPanel() {
        for (const char* d : {"c/proe/lib/norm", "c/proe/lib/eigen", "c/proe/work", "d/proj/p1"})
            tree.mkdirs(d);
#ifdef _WIN32
        std::string gone;
        for (char letter = 'Q'; letter <= 'Y' && gone.empty(); ++letter) {
            const std::string root{letter, ':', '\\'};
            if (!os.attributes(root)) gone = root;
        }
        os.injectDrives({tree.root().substr(0, 3), gone});
        driveGone = os.driveOf(gone);
#else
        os.injectDrives({tree.path("c"), tree.path("d"), tree.path("gone")});
        driveD = os.driveOf(tree.path("d"));
        driveGone = os.driveOf(tree.path("gone"));
#endif
        driveC = os.driveOf(tree.path("c"));
        openForm();
        // Where a start-up would leave the panel: the start directory on drive c.
        form->Drive1.setDrive(driveC);
        form->Dir1.setPath(tree.path("c/proe"));
        form->lbl_suchstartpos = tree.path("c/proe");
    }

    std::string driveC, driveD, driveGone;
};

#define REQUIRE_SECOND_DRIVE() \
    if (driveD.empty()) GTEST_SKIP() << "no second drive to stand in for d"

TEST_F(StartPanel, ButtonAndMenuItemShowThePanelAndNothingElse) {
    const std::vector<std::function<void(Form1&)>> openers = {
        [](Form1& f) { f.cmd_startpos_Click(); },
        [](Form1& f) { f.optionens_Click(OptionensIndex::kStartPosition); }};
    for (const auto& open : openers) {
        form->lbl_exitstart_Click();
        open(*form);
        EXPECT_TRUE(form->frame_start_visible);
        open(*form);  // again while shown
        EXPECT_TRUE(form->frame_start_visible);
        EXPECT_EQ(form->Dir1.Path(), tree.path("c/proe"));
        EXPECT_EQ(form->Drive1.Drive(), driveC);
        EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/proe"));
        EXPECT_EQ(form->lblStatus, "Status");
        EXPECT_FALSE(form->Dateiauswahl_visible);
    }
}

TEST_F(StartPanel, OkTakesTheDirectoryShownAndClosesThePanel) {
    form->cmd_startpos_Click();
    form->Dir1.setPath(tree.path("c/proe/lib"));
    form->cmd_okstartpos_Click();
    EXPECT_FALSE(form->frame_start_visible);
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/proe/lib"));
    EXPECT_EQ(form->lblStatus, "Status");
}

TEST_F(StartPanel, XKeepsTheShownStartButTheGenerationStartsFromDir1) {
    form->cmd_startpos_Click();
    form->Dir1.setPath(tree.path("c/proe/lib"));
    form->lbl_exitstart_Click();

    EXPECT_FALSE(form->frame_start_visible);
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/proe"));
    form->Command1_Click();
    EXPECT_EQ(form->List1.items(),
              (Texts{tree.path("c/proe/lib/eigen"), tree.path("c/proe/lib/norm")}));
    EXPECT_EQ(form->Dir1.Path(), tree.path("c/proe/lib"));
}

TEST_F(StartPanel, ADriveChangeMovesDir1AtOnceAndBackToWhereItWasOnTheDrive) {
    REQUIRE_SECOND_DRIVE();
    form->cmd_startpos_Click();
    form->Drive1.setDrive(driveD);
    EXPECT_EQ(form->Dir1.Path(), tree.path("d"));
    EXPECT_EQ(form->Dir1.subdirectories(), (Texts{tree.path("d/proj")}));
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/proe"));  // until "ok"
    EXPECT_EQ(form->lblStatus, "Status");

    form->Drive1.setDrive(driveC);
    EXPECT_EQ(form->Dir1.Path(), tree.path("c/proe"));

    form->Command1_Click();
    EXPECT_EQ(form->List1.List(0), tree.path("c/proe/lib"));
}

TEST_F(StartPanel, AnUnavailableDriveKeepsDriveAndDirectoryAndSaysSo) {
    form->cmd_startpos_Click();
    form->Dir1.setPath(tree.path("c/proe/lib"));
    const Texts subdirs = form->Dir1.subdirectories();

    form->Drive1.setDrive(driveGone);

    EXPECT_EQ(form->Drive1.Drive(), driveC);
    EXPECT_EQ(form->Dir1.Path(), tree.path("c/proe/lib"));
    EXPECT_EQ(form->Dir1.subdirectories(), subdirs);
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/proe"));
    EXPECT_TRUE(form->frame_start_visible);
    EXPECT_TRUE(dialogs.shown.empty());

    // The window stays usable: the same drive can be tried again, and "ok" takes the
    // directory shown.
    form->lblStatus = "Status";
    form->Drive1.setDrive(driveGone);
    EXPECT_EQ(form->Drive1.Drive(), driveC);
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
    form->Dir1.setPath(tree.path("c/proe/work"));
    form->cmd_okstartpos_Click();
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/proe/work"));
    EXPECT_FALSE(form->frame_start_visible);
}

TEST_F(StartPanel, AnUnavailableDriveReturnsToTheDriveOfTheDirectoryShown) {
    REQUIRE_SECOND_DRIVE();
    // Dir1 shows a folder on drive d while drive c is selected (the user walked there); the
    // drive list then follows the folder, not the drive selected before.
    form->Dir1.setPath(tree.path("d/proj/p1"));
    form->Drive1.setDrive(driveGone);
    EXPECT_EQ(form->Drive1.Drive(), driveD);
    EXPECT_EQ(form->Dir1.Path(), tree.path("d/proj/p1"));
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
}

TEST_F(StartPanel, AnUnavailableDriveComesToRestWhenTheDirectoryShownHasGoneToo) {
    std::filesystem::remove_all(tree.path("c/proe"));
    form->Drive1.setDrive(driveGone);
    EXPECT_EQ(form->Drive1.Drive(), driveC);
    EXPECT_EQ(form->lblStatus, "Laufwerk nicht verfügbar !");
    // Usable afterwards: a directory that exists can be taken.
    tree.mkdirs("c/neu");
    ASSERT_TRUE(form->Dir1.setPath(tree.path("c/neu")));
    form->cmd_okstartpos_Click();
    EXPECT_EQ(form->lbl_suchstartpos, tree.path("c/neu"));
}

#ifndef _WIN32
// A folder path that ends in "/." (typed, loaded or stored) names that folder on POSIX; only
// the drive list's own texts are drive texts.
TEST_F(StartPanel, AFolderPathEndingInDotIsThatFolderAndNoDriveText) {
    const std::string lib = tree.path("c/proe/lib") + "/.";
    settings.values[{kSettingsApplication, kSettingsSection, "Dir1.Path"}] = lib;
    form->optionens_Click(OptionensIndex::kRestorePaths);
    EXPECT_EQ(form->Dir1.Path(), tree.path("c/proe/lib"));

    // As an entry it is walked as that folder, not as the start directory again.
    REQUIRE_SECOND_DRIVE();
    form->Dir1.setPath(tree.path("d/proj"));
    fill({lib});
    form->Command1_Click();
    EXPECT_EQ(entries(), (Texts{lib, tree.path("d/proj/p1"), lib + "/eigen", lib + "/norm"}));
    EXPECT_EQ(form->Dir1.Path(), tree.path("d/proj"));
}
#endif

}  // namespace
}  // namespace wegnetz
