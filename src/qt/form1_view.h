// The main window on screen: lays out the controls of Form1 at their fixed places, forwards
// every user event to the handler of the same name and then shows Form1's new state.
#pragma once

#include <QFont>
#include <QMainWindow>

#include "core/forms/form1.h"
#include "qt/form2_view.h"
#include "qt/metrics.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QMenu;
class QAction;
class QFrame;

namespace wegnetz {

class ClickLabel;
class DirectoryListView;
class DriveListView;
class EntryListModel;
class EntryListView;
class FileListView;

class Form1View : public QMainWindow, private WindowHost {
    Q_OBJECT
  public:
    explicit Form1View(Form1& form, QWidget* parent = nullptr);
    ~Form1View() override;

    // Shows the window with its client area at its fixed place on the screen.
    void showAtFixedPlace();
    // Brings every widget in line with Form1's state.
    void sync();

    // The open info dialog's window, if any.
    Form2View* infoDialog() const { return infoDialog_.window(); }
    // The menu actions, for the dispatch by index.
    QAction* dateisAction(int index) const { return dateis_[index]; }
    QAction* optionensAction(int index) const { return optionens_[index]; }
    QAction* infoAction() const { return info_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // WindowHost
    void showInfoDialog() override;
    void unloadInfoDialog() override;
    void unloadMainWindow() override;
    void showProgress() override;
    void showState() override;
    void runWalk(ListWalk& walk) override;

    // The controls from the layout table, with the focus order it gives.
    void buildControls(QWidget* client);
    void connectEvents();
    void buildMenus();
    // Runs a handler, then shows the new state.
    template <typename F>
    void run(F&& handler);

    Form1& form_;
    QWidget* client_ = nullptr;

    QPushButton *cmd_okeinzel_ = nullptr, *cmd_einzel_ = nullptr, *Command2_ = nullptr,
                *cmd_del_ = nullptr, *cmd_saveplace_ = nullptr, *cmd_startpos_ = nullptr,
                *Command1_ = nullptr, *cmd_okstartpos_ = nullptr, *cmd_hier_ = nullptr;
    QLineEdit* txt_einzelpfad_ = nullptr;
    QFrame *frame_start_ = nullptr, *Dateiauswahl_ = nullptr;
    EntryListView* List1_ = nullptr;
    EntryListModel* entries_ = nullptr;
    ClickLabel *img_save_ = nullptr, *img_Exit_ = nullptr, *lbl_exitstart_ = nullptr,
               *lbl_X_ = nullptr;
    QLabel *img_pathnotvalid_ = nullptr, *lbl_generierung_ = nullptr, *lbl_suchstartpos_ = nullptr,
           *lblnumber_ = nullptr, *lbl_file_ = nullptr, *lblStatus_ = nullptr, *Label4_ = nullptr,
           *lbl_okornot_ = nullptr, *Label5_ = nullptr;
    DirectoryListView *Dir1_ = nullptr, *Dir_file_ = nullptr;
    DriveListView *Drive1_ = nullptr, *Drive_file_ = nullptr;
    FileListView* File_file_ = nullptr;

    QAction* dateis_[4] = {};
    QAction* optionens_[4] = {};
    QAction* info_ = nullptr;

    InfoDialog infoDialog_;
    bool syncing_ = false;
};

}  // namespace wegnetz
