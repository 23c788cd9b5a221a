// The program's message boxes: titled "wegnetz.lst", with the German buttons "OK" or "Ja" and
// "Nein" whatever language Windows speaks (the system's own message box would label its buttons
// in the system's language). "Ja" is the default; a Ja/Nein question can only be answered, so
// Escape and the close box do nothing there. A question whose Ja destroys something has "Nein"
// as its default instead, and Escape and the close box answer it "Nein".
#pragma once

#include <windows.h>

#include <string>

#include "core/forms/dialogs.h"

namespace wegnetz::win32 {

class MessageBoxes : public Dialogs {
  public:
    static constexpr const wchar_t* kTitle = L"wegnetz.lst";
    // The control ids of the buttons and the text, for tests that read a box on screen.
    static constexpr int kTextId = 100;

    // The box is modal to this window while it is shown; none: a box of its own.
    void setOwner(HWND owner) { owner_ = owner; }

    void message(const std::string& text, Icon icon = Icon::None) override;
    bool askYesNo(const std::string& text) override;
    bool askYesNoDefaultNo(const std::string& text) override;

  private:
    HWND owner_ = nullptr;
};

}  // namespace wegnetz::win32
