// The info dialog: what the tool is for, the author, and a link to the home page.
#pragma once

#include <QWidget>

namespace wegnetz {

class Form2 : public QWidget {
    Q_OBJECT
public:
    // A top-level window without an owner; it deletes itself when it is closed (unloaded).
    explicit Form2(QWidget* parent = nullptr);

    // The Load event: shows the dialog with its slide-open animation, which runs to its end
    // before this returns.
    void load();
};

}  // namespace wegnetz
