// The info dialog on screen: lays out its controls from the layout table, shows the texts and
// forwards "OK", the link and the close box to Form2, whose animation it widens.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "core/forms/form2.h"
#include "qt/metrics.h"

namespace wegnetz {

class Form2View : public QWidget, public Form2Window {
    Q_OBJECT
  public:
    static constexpr int kTwipsPerPixel = wegnetz::kTwipsPerPixel;
    // The narrowest a window with a title bar ("INFO", icon and the window buttons) is kept.
    static constexpr int kMinimumWidthPx = 112;

    // A top-level window without an owner; it deletes itself when it is closed (unloaded).
    explicit Form2View(Form2& form, QWidget* parent = nullptr);
    ~Form2View() override;

    // Form2Window: the outer width in twips, read back from the window, and its set.
    int Width() const override;
    void setWidth(int twips) override;
    void Show() override { show(); }
    void Refresh() override { repaint(); }

    // The outer width the layout gives, in twips.
    int laidOutWidth() const;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    int frameWidthPx() const;

    Form2& form_;
};

// The info dialog of the Qt program: its state, and its window while it is loaded. Each load
// makes a new window, which deletes itself once it is closed.
class InfoDialog : private Form2Host {
  public:
    InfoDialog();
    InfoDialog(const InfoDialog&) = delete;
    InfoDialog& operator=(const InfoDialog&) = delete;
    // An open window goes with the dialog.
    ~InfoDialog() override;

    Form2 form;
    // The open window, if any.
    Form2View* window() const { return window_.data(); }

  private:
    Form2Window& loadWindow() override;
    void activateWindow() override;
    void unloadWindow() override;

    QPointer<Form2View> window_;
};

}  // namespace wegnetz
