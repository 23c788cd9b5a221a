// The info dialog on Windows: the window of Form2, built from the layout table, over the core's
// state and handlers (loading, the slide-open animation, the link, "OK"). Modeless, without an
// owner.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "core/forms/form2.h"
#include "win32/layout_controls.h"
#include "win32/layout_window.h"

namespace wegnetz::win32 {

class Form2View : public LayoutWindow, public Form2Window {
  public:
    static constexpr const wchar_t* kClassName = L"wegnetz_Form2";

    explicit Form2View(Form2& form);
    ~Form2View() override;
    Form2View(const Form2View&) = delete;
    Form2View& operator=(const Form2View&) = delete;

    // Creates the window, hidden, at its laid-out size where the system places new windows.
    bool create();
    // The outer width the layout gives, in twips.
    int laidOutWidth() const;
    // Called when the window has gone (OK, its close box, the main window's exit).
    void setClosed(std::function<void()> closed) { closed_ = std::move(closed); }

    // Form2Window
    int Width() const override;
    void setWidth(int twips) override;
    void Show() override;
    void Refresh() override;

  private:
    // LayoutWindow
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The close box, or Unload: the dialog is no longer loaded either way.
    void destroyed() override;

    Form2& form_;
    std::function<void()> closed_;
};

// Makes the dialog's windows for Form2: one at a time, a new one each time it is loaded.
class InfoDialog : public Form2Host {
  public:
    InfoDialog();
    ~InfoDialog() override;
    InfoDialog(const InfoDialog&) = delete;
    InfoDialog& operator=(const InfoDialog&) = delete;

    Form2 form;

    // The open dialog's window; nullptr while it is not loaded.
    Form2View* window() const { return view_ && view_->hwnd() ? view_.get() : nullptr; }
    // Called whenever the dialog's window has gone.
    void setClosed(std::function<void()> closed) { closed_ = std::move(closed); }

    // Form2Host
    Form2Window& loadWindow() override;
    void activateWindow() override;
    void unloadWindow() override;

  private:
    std::unique_ptr<Form2View> view_;
    std::function<void()> closed_;
};

}  // namespace wegnetz::win32
