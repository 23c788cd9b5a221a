// The info dialog on Windows: what the tool is for, the author and the home-page link. It
// opens with its slide-open animation (the width grows 50 twips a step, with a repaint and a
// pause of 1 ms each) and is modeless, without an owner.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace wegnetz::win32 {

namespace form2_ids {
enum : int { Label1 = 201, Label2, Picture1, Label6, Text1, Label3, Label4, Label5, Command1 };
}

class Form2Window {
  public:
    static constexpr const wchar_t* kClassName = L"wegnetz_Form2";
    static constexpr int kClientWidthTwips = 5400;
    static constexpr int kClientHeightTwips = 4245;
    static constexpr int kStepTwips = 50;
    static constexpr unsigned kStepPauseMs = 1;

    // The shell's call: path, show command, verb; gives the shell's value.
    using Shell = std::function<std::int32_t(const std::string& path, std::int32_t windowStyle,
                                             const std::string& operation)>;

    Form2Window();
    ~Form2Window();
    Form2Window(const Form2Window&) = delete;
    Form2Window& operator=(const Form2Window&) = delete;

    // The Load event: creates the dialog and shows it with its animation, which runs to its
    // end before this returns.
    void load();
    // Unloads the dialog (OK, the close box, the main window's exit commands).
    void unload();
    // Null once the dialog is unloaded.
    HWND hwnd() const { return hwnd_; }
    HWND control(int id) const { return hwnd_ ? ::GetDlgItem(hwnd_, id) : nullptr; }

    // Hands Path to the shell with the verb Operation; true when the shell reports success.
    bool ShellExec(std::string Path, std::int32_t WindowStyle, std::string Operation);

    // The outer width in twips, read back from the window.
    int Width() const;
    void setWidth(int twips);
    // The outer width the layout gives, in twips.
    int laidOutWidth() const;
    // How many steps the last animation took.
    int animationSteps() const { return steps_; }

    void setShell(Shell shell) { shell_ = std::move(shell); }
    void setClosed(std::function<void()> closed) { closed_ = std::move(closed); }

  private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void create();
    void Label5_Click();

    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    HFONT font_ = nullptr, titleFont_ = nullptr, linkFont_ = nullptr;
    HBRUSH white_ = nullptr;
    Shell shell_;
    std::function<void()> closed_;
    int steps_ = 0;
};

}  // namespace wegnetz::win32
