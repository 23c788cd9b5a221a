// Message boxes titled "wegnetz.lst" with German buttons.
#pragma once

#include <QWidget>

#include "core/forms/dialogs.h"

namespace wegnetz {

class MessageBoxes : public Dialogs {
  public:
    // Boxes are centred over `owner` while it is shown.
    explicit MessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(const std::string& text, Icon icon) override;
    bool askYesNo(const std::string& text) override;
    bool askYesNoDefaultNo(const std::string& text) override;

    static constexpr const char* kTitle = "wegnetz.lst";

  private:
    QWidget* owner_;
};

}  // namespace wegnetz
