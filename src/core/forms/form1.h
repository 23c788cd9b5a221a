// The main window's state and every one of its event handlers, without any window toolkit:
// the view shows these members and forwards each user event to the handler of the same name.
// This is the map of the window: the handlers stand by panel, each with its control's caption
// and the file that holds it. The controls' places and looks are in layout.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/controls/directory_list.h"
#include "core/controls/drive_list.h"
#include "core/controls/entry_list.h"
#include "core/controls/file_list.h"
#include "core/engine/generation.h"
#include "core/forms/dialogs.h"
#include "core/os/system.h"
#include "core/storage/settings_store.h"

namespace wegnetz {

// The items of the menu "Datei" (the array dateis) by the index dateis_Click receives.
struct DateisIndex {
    static constexpr std::int16_t kOpen = 0;    // "Öffnen"
    static constexpr std::int16_t kSave = 1;    // "speichern"
    static constexpr std::int16_t kSaveAs = 2;  // "speichern unter..."
    static constexpr std::int16_t kExit = 3;    // "EXIT"
    static constexpr std::int16_t kCount = 4;
};

// The items of the menu "Optionen" (the array optionens) by the index optionens_Click receives.
struct OptionensIndex {
    static constexpr std::int16_t kStartPosition = 0;     // "Such-Startposition einstellen"
    static constexpr std::int16_t kSavePlace = 1;         // "wegnetz.lst Speicherort festlegen"
    static constexpr std::int16_t kRestorePaths = 2;      // "vorige Eingabe einstellen"
    static constexpr std::int16_t kRemoveDuplicates = 3;  // "doppelte Einträge löschen"
    static constexpr std::int16_t kCount = 4;
};

// What the main window asks of the windows around it.
class Form1Host {
  public:
    virtual ~Form1Host() = default;
    // "INFO": shows the info dialog, loading it (with its animation) when it is not open.
    virtual void showInfoDialog() = 0;
    // Unloads the info dialog if it is open; opens nothing.
    virtual void unloadInfoDialog() = 0;
    // Unloads the main window, which runs Form_Unload.
    virtual void unloadMainWindow() = 0;
    // Runs the list generation until it is done or cancelled. A window runs it on a thread of
    // its own (walk.start) and keeps painting meanwhile; it shows the progress when the walk
    // takes long, offers to cancel it (walk.cancel), lets no other handler run and drops the
    // input made meanwhile. Without a window the walk runs on the calling thread.
    virtual void runWalk(ListWalk& walk) { walk.run(); }
    // A message box is about to come up: the window shows the state as it stands now, so the
    // box does not stand over what the window showed before the handler began.
    virtual void showState() {}
};

class Form1 {
  public:
    Form1(System& os, Dialogs& dialogs, SettingsStore& settings);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    void setHost(Form1Host* host) { host_ = host; }

    // --- what the window shows; the view reads it after every event ------------------------
    EntryList List1;               // the entry list
    DirectoryList Dir1, Dir_file;  // start-position panel, file panel
    DriveList Drive1, Drive_file;  // start-position panel, file panel
    FileList File_file;            // file panel: the list files of Dir_file

    std::string lblStatus = "Status";  // the status line
    std::string lbl_file;              // the list file the list is saved to
    std::string lbl_suchstartpos;      // the start directory as last confirmed
    std::string txt_einzelpfad;        // the entry being typed
    // The index of the entry last clicked, which "Eintrag löschen" deletes; lblnumber shows it.
    // None before the first click and once the entries have moved under it.
    std::optional<std::int16_t> clickedIndex;
    // The start directory of the generation that runs or ran last, to which Dir1 returns after
    // the walk; the hidden Label4 shows it.
    std::string generationStart;

    bool frame_start_visible = false;   // the start-position panel
    bool Dateiauswahl_visible = false;  // the file panel
    bool cmd_hier_visible = false;      // the file panel's save-location mode
    bool txt_einzelpfad_visible = false;
    bool cmd_okeinzel_visible = false;
    bool img_pathnotvalid_visible = false;

    // --- the window (form1_settings.cpp) -----------------------------------------------------
    // Start-up: the stored paths are applied.
    void Form_Load();
    // Shut-down: the paths are stored and saving is offered. Returns false when the window
    // must stay open (the list could not be saved on "Ja").
    bool Form_Unload();

    // --- generation box (form1.cpp) ----------------------------------------------------------
    void cmd_startpos_Click();  // "1. Startposition einstellen" (form1_start_panel.cpp)
    void Command1_Click();      // "2. Liste erstellen": startGeneration, the walk, endGeneration

    // --- start-position panel frame_start (form1_start_panel.cpp) ----------------------------
    void Drive1_Change();         // the drive list
    void cmd_okstartpos_Click();  // "ok"
    void lbl_exitstart_Click();   // "X"

    // --- entry list and single entry (form1_entry_editing.cpp) -------------------------------
    void List1_Click();         // an entry selected by a click or the keys
    void cmd_del_Click();       // "Eintrag löschen"
    void cmd_einzel_Click();    // "Einzelnen Eintrag hinzufügen"
    void cmd_okeinzel_Click();  // "ok."

    // --- button row ------------------------------------------------------------------------
    void Command2_Click();       // "doppelte löschen" (form1_duplicates.cpp)
    void cmd_saveplace_Click();  // "wegnetz.lst Speicherort" (form1_file_panel.cpp)
    void img_save_Click();       // the save image, tooltip "Speichern" (form1_list_file.cpp)
    void img_Exit_Click();       // the exit image, tooltip "EXIT" (form1.cpp)

    // --- file panel Dateiauswahl, "+++ wegnetz.lst Browser +++" (form1_file_panel.cpp) -------
    void Drive_file_Change();  // the drive list
    void Dir_file_Change();    // the directory list
    void File_file_Click();    // a list file clicked in open mode
    void cmd_hier_Click();     // "speichern", in save-location mode
    void lbl_X_Click();        // "X"

    // --- menu bar (form1.cpp); the items by the indexes of DateisIndex and OptionensIndex ---
    void dateis_Click(std::int16_t index);     // "Datei"
    void optionens_Click(std::int16_t index);  // "Optionen"
    void info_Click(std::int16_t index);       // "INFO", an item of the bar itself

    // --- routines ----------------------------------------------------------------------------
    bool DirExists(const std::string& path) const;
    // What became of a save: written, not written because the user said Nein to a question
    // (emptying the file, or replacing a file changed since it was read), or not written for a
    // fault the user was told of (a file that a read refused among them).
    enum class SaveResult { Saved, Declined, Failed };
    // Writes the entry list to the list file that lbl_file names.
    SaveResult Speichern();

    System& os() { return os_; }
    // The listing the generation reads: the system's own unless a caller put another one in
    // (a layer that leaves names out, a slow stand-in in tests).
    const std::shared_ptr<const DirectoryLister>& lister() const { return lister_; }
    void setLister(std::shared_ptr<const DirectoryLister> lister) { lister_ = std::move(lister); }
    // How the generation reads its listings (threads, listings read ahead).
    WalkSettings walkSettings;

  private:
    // The two halves of Command1_Click around the walk, which the host runs: the first sets
    // generationStart and makes the walk over the list as it is; the second takes what the
    // walk found into the list (nothing after a cancel), reports, and puts Dir1 back.
    std::unique_ptr<ListWalk> startGeneration();
    void endGeneration(ListWalk& walk);
    // Appends the lines of the list file that lbl_file names; false when it was not read, and
    // the file is then kept from being overwritten (see unreadFiles_).
    bool readListFile();
    // The list is empty and would replace a file that has lines: true when the user said so.
    bool confirmEmptying(const std::string& target);
    // The target is no longer what this window read or wrote (`now` is what it is): true when
    // the user says to write over it all the same.
    bool confirmOverwritingChange(const std::string& target, const FileStamp& now);

    // A file as this window found it at some moment, under the path it used then.
    struct KnownFile {
        std::string path;
        FileStamp stamp;
    };
    // Whether `known` is the file that `path` names now (`now` is its stamp): the same file by
    // identity, under whatever spelling (a link to its folder, letter case on Windows), or the
    // same spelling, where identity cannot tell (no stamp, or another file put in its place).
    bool isFile(const KnownFile& known, const std::string& path, const FileStamp& now) const;
    // True when the path names a file in unreadFiles_.
    bool isUnread(const std::string& path, const FileStamp& now) const;
    void forgetUnread(const std::string& path, const FileStamp& now);
    // The stamp this window last read or wrote the file under, or nullptr if it never did.
    const FileStamp* lastSeen(const std::string& path, const FileStamp& now) const;
    void rememberSeen(const std::string& path, const FileStamp& stamp);
    // The actions that a control and a menu item both run, each by one name.
    void showStartPanel();
    void showFilePanelOpenMode();
    void showFilePanelSaveMode();
    void DoppelteLoeschen();
    void restoreStoredPaths();
    void exitProgram();
    // The entry list holds no more: says so in the status line and a message, with what
    // became of the operation.
    void reportFullList(const std::string& consequence);
    // Directories that could not be read, or vanished, during a generation: the number and
    // the first few of each.
    void reportMissing(const GenerationOutcome& outcome);

    // The user's dialogs, each shown over the window as the handler has left it so far.
    class HostedDialogs : public Dialogs {
      public:
        HostedDialogs(const Form1& form, Dialogs& dialogs) : form_(form), dialogs_(dialogs) {}
        void message(const std::string& text, Icon icon = Icon::None) override {
            if (form_.host_) form_.host_->showState();
            dialogs_.message(text, icon);
        }
        bool askYesNo(const std::string& text) override {
            if (form_.host_) form_.host_->showState();
            return dialogs_.askYesNo(text);
        }
        bool askYesNoDefaultNo(const std::string& text) override {
            if (form_.host_) form_.host_->showState();
            return dialogs_.askYesNoDefaultNo(text);
        }

      private:
        const Form1& form_;
        Dialogs& dialogs_;
    };

    System& os_;
    HostedDialogs dialogs_;
    SettingsStore& settings_;
    Form1Host* host_ = nullptr;
    std::shared_ptr<const DirectoryLister> lister_;
    // The list files a read refused (they could not be opened, or would not fit). Their lines
    // are not in the list, so a save over one of them would lose them: each stays protected
    // however it becomes the target again (the start-up rule, the stored paths, the file
    // panel), until the user reads it whole or picks its folder to save in.
    std::vector<KnownFile> unreadFiles_;
    // The list files as this window last read or saved them: a save over one that changed
    // since (a second window saved it, the nightly run renewed it, someone deleted it) would
    // throw away what the other writer put there, so it asks first.
    std::vector<KnownFile> seenFiles_;
    // The settings warning was shown and no store has succeeded since: a window kept open by a
    // failed save does not repeat it at every further close.
    bool settingsWarned_ = false;
};

}  // namespace wegnetz
