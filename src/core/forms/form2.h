// The info dialog's state and every one of its event handlers, without any window toolkit:
// whether it is loaded, the slide-open animation, the link through the shell. The view makes
// the window, shows the texts and forwards "OK", the link and the close box here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace wegnetz {

// The dialog's window as the animation sees it.
class Form2Window {
  public:
    virtual ~Form2Window() = default;
    // The outer width in twips (client area and borders), read back from the window.
    virtual int Width() const = 0;
    // Sets the outer width at once; the window system keeps it at least at its minimum.
    virtual void setWidth(int twips) = 0;
    virtual void Show() = 0;
    // Repaints the window at once.
    virtual void Refresh() = 0;
};

// What the dialog asks of the front end that makes its windows.
class Form2Host {
  public:
    virtual ~Form2Host() = default;
    // Makes the dialog's window, laid out at its full width and not yet shown.
    virtual Form2Window& loadWindow() = 0;
    // Brings the open dialog's window to the front.
    virtual void activateWindow() = 0;
    // Ends the window that loadWindow made; it is not used again.
    virtual void unloadWindow() = 0;
};

class Form2 {
  public:
    // Each step of the animation widens the window by this much, then pauses this long.
    static constexpr int kStepTwips = 50;
    static constexpr unsigned kStepPauseMs = 1;

    // The shell's call: path, show command, verb; gives the shell's value.
    using Shell = std::function<std::int32_t(const std::string& path, std::int32_t windowStyle,
                                             const std::string& operation)>;
    using Pause = std::function<void(unsigned milliseconds)>;

    // By default the system's shell (none outside Windows: nothing opens) and a real pause.
    explicit Form2(Form2Host& host, Shell shell = {}, Pause pause = {});
    Form2(const Form2&) = delete;
    Form2& operator=(const Form2&) = delete;

    bool loaded() const { return window_ != nullptr; }

    // "INFO" in the main window: loads the dialog and runs its animation to the end before it
    // returns. While the dialog is open it loads nothing and runs no animation; the open
    // dialog only comes to the front.
    void Show();
    // Unloads the dialog if it is loaded ("OK", and the main window's exit commands).
    void Unload();

    // --- events ------------------------------------------------------------------------------
    // The window is closing, by its close box or after Unload: the dialog is no longer loaded.
    void Form_Unload() { window_ = nullptr; }
    void Command1_Click();  // "OK"
    void Label5_Click();    // the link to the home page

    // Hands Path to the shell with the verb Operation; true when the shell reports success
    // (a value above 32).
    bool ShellExec(const std::string& Path, std::int32_t WindowStyle, const std::string& Operation);

    // Replacements for tests.
    void setShell(Shell shell);
    void setPause(Pause pause);

  private:
    // The slide-open animation: from the narrowest the window system allows to the laid-out
    // width, one step at a time.
    void Form_Load();

    Form2Host& host_;
    Shell shell_;
    Pause pause_;
    Form2Window* window_ = nullptr;
};

}  // namespace wegnetz
