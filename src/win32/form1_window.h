// The main window on Windows: lays out the controls of Form1 at their fixed places (twips, at
// the screen's DPI), forwards every user event to the handler of the same name and then brings
// the controls in line with Form1's state, as the Qt view does.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/forms/form1.h"
#include "win32/list_views.h"

namespace wegnetz::win32 {

class Form2Window;

// The control ids; a control inside a panel is a child of its panel.
namespace form1_ids {
enum : int {
    cmd_okeinzel = 101,
    cmd_einzel,
    txt_einzelpfad,
    Command2,
    cmd_del,
    cmd_saveplace,
    cmd_startpos,
    frame_start,
    Dateiauswahl,
    Command1,
    List1,
    img_save,
    lbl_generierung,
    img_Exit,
    lbl_suchstartpos,
    img_pathnotvalid,
    lblnumber,
    lbl_file,
    lblStatus,
    Label4,
    lbl_okornot,
    // start-position panel
    cmd_okstartpos,
    Dir1,
    Drive1,
    lbl_exitstart,
    // file panel
    cmd_hier,
    File_file,
    Dir_file,
    Drive_file,
    Label5,
    lbl_X,
};
// The menu items: the first item of each indexed menu; an item's id is the first plus its index.
constexpr int kDateisFirst = 1000;
constexpr int kOptionensFirst = 1100;
constexpr int kInfoFirst = 1200;
// How many ids each menu reserves on either side of its first item (ids of indexes the menu
// does not have reach the handler, which ignores them).
constexpr int kMenuSpan = 50;
}  // namespace form1_ids

class Form1Window : private WindowHost {
  public:
    static constexpr const wchar_t* kClassName = L"wegnetz_Form1";
    static constexpr const wchar_t* kCaption = L"wegnetz.lst-Generator 3.01";

    explicit Form1Window(Form1& form);
    ~Form1Window() override;
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    // Creates the window, hidden, with its client area at its fixed place on the screen.
    bool create();
    // Shows it and puts the focus on the entry list.
    void show();
    // Brings every control in line with Form1's state.
    void sync();

    HWND hwnd() const { return hwnd_; }
    // A control by its id, inside the panels too.
    HWND control(int id) const;
    Form2Window* infoDialog() const { return info_.get(); }
    // Called once the main window and the info dialog are both gone.
    void setLastWindowClosed(std::function<void()> callback) { lastClosed_ = std::move(callback); }

  private:
    struct Control;
    // WindowHost
    void showInfoDialog() override;
    void unloadInfoDialog() override;
    void unloadMainWindow() override;
    void showProgress() override;

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK keysProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void buildControls();
    void buildMenu();
    void buildTooltips();
    // Places and sizes every control and sets the fonts for the window's DPI.
    void layOut();
    void paintLines(HWND surface, HDC dc) const;
    void command(int id, int code, HWND from);
    void measure(MEASUREITEMSTRUCT& item) const;
    void draw(const DRAWITEMSTRUCT& item) const;
    HBRUSH colours(HWND control, HDC dc) const;
    bool setPointer(HWND over) const;
    void moveFocus(HWND from, bool backwards);
    void infoClosed();
    // Runs a handler, then shows the new state.
    template <typename F>
    void run(F&& handler);
    // Long work: the wait pointer while it runs, and the clicks and keys made meanwhile dropped.
    template <typename F>
    void runLong(F&& handler);

    Form1& form_;
    HWND hwnd_ = nullptr;
    HWND tooltip_ = nullptr;
    UINT dpi_ = 96;
    HFONT font_ = nullptr, titleFont_ = nullptr;
    HBRUSH grey_ = nullptr, yellow_ = nullptr;
    ListMetrics metrics_;
    std::vector<Control> controls_;
    std::vector<HWND> tabChain_;

    DirectoryListView Dir1_, Dir_file_;
    DriveListView Drive1_, Drive_file_;
    FileListView File_file_;
    EntryListView List1_;

    std::unique_ptr<Form2Window> info_;
    std::function<void()> lastClosed_;
    bool syncing_ = false;
    bool destroyed_ = false;
    HWND focusBeforeDeactivation_ = nullptr;
};

}  // namespace wegnetz::win32
