// Message boxes. Every box is titled with the application's title "wegnetz.lst" and offers
// either OK alone or Ja and Nein. The window implements it with real message boxes; tests
// replace it and read back every text it was asked to show.
#pragma once

#include <string>

namespace wegnetz {

class Dialogs {
  public:
    enum class Icon { None, Warning, Error };

    virtual ~Dialogs() = default;
    // A box with the OK button alone; returns when the user closes it.
    virtual void message(const std::string& text, Icon icon = Icon::None) = 0;
    // A box with Ja (the default button) and Nein and no icon; true for Ja.
    virtual bool askYesNo(const std::string& text) = 0;
    // A box with Ja and Nein (the default button) and no icon, for a question whose Ja destroys
    // something: Enter, Escape and the close box all answer Nein. True for Ja alone.
    virtual bool askYesNoDefaultNo(const std::string& text) = 0;
};

}  // namespace wegnetz
