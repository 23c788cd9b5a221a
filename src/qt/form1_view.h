// The main window on screen: lays out the controls of Form1 at their fixed places, forwards
// every user event to the handler of the same name and then shows Form1's new state.
#pragma once

#include <QFont>
#include <QMainWindow>
#include <optional>
#include <string_view>
#include <vector>

#include "core/forms/form1.h"
#include "core/forms/form1_bindings.h"
#include "qt/form2_view.h"
#include "qt/layout_widgets.h"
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

class Form1View : public QMainWindow, private Form1Host {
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
    // The item `index` of the menu whose items form the array `array` (as the layout table
    // names it), for the dispatch by index; nullptr where the menu has no such item.
    QAction* menuItem(std::string_view array, int index) const;
    QAction* dateisAction(int index) const { return menuItem("dateis", index); }
    QAction* optionensAction(int index) const { return menuItem("optionens", index); }
    QAction* infoAction() const { return info_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Form1Host
    void showInfoDialog() override;
    void unloadInfoDialog() override;
    void unloadMainWindow() override;
    void showState() override;
    void runWalk(ListWalk& walk) override;

    // The controls from the layout table, with the focus order it gives.
    void buildControls(QWidget* client);
    // Every event of a control to the handler the binding table gives it.
    void connectEvents();
    void connectSingleEntry();
    void buildMenus();
    void connectMenuItem(QAction* action, const char* array, std::int16_t index);
    // A click on a button, label or image.
    void clicked(const form1_bindings::Click& c);
    int entryCount() const;
    // Runs a handler, then shows the new state; long work with the wait pointer, dropping the
    // input made meanwhile. `after` names the control whose event ran it, for the focus and
    // the scrolling the binding table asks after it.
    template <typename F>
    void run(F&& handler, bool longWork = false, const char* after = nullptr);
    // Puts the focus where the binding table says after the handler of `after`; `before` had
    // the focus as it began.
    void placeFocus(const char* after, QWidget* before);

    Form1& form_;
    QWidget* client_ = nullptr;
    std::optional<LayoutWidgets> controls_;
    // An entry list: its widget, the rows it shows, and the form's list behind them.
    struct EntryListBinding {
        const char* control;
        EntryListView* view;
        EntryListModel* rows;
        EntryList* model;
    };
    std::vector<EntryListBinding> entryLists_;

    // The items of each indexed menu, as many as the layout table gives it.
    struct MenuItems {
        const char* array;
        std::vector<QAction*> actions;
    };
    std::vector<MenuItems> menuItems_;
    QAction* info_ = nullptr;

    InfoDialog infoDialog_;
    bool syncing_ = false;
};

}  // namespace wegnetz
