// The info dialog: what the tool is for, the author, and a link to the home page. It opens
// with a slide-open animation and is modeless.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "qt/metrics.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wegnetz {

class Form2 : public QWidget {
    Q_OBJECT
  public:
    // Widths and places are kept in twips; one logical pixel is 15 twips.
    static constexpr int kTwipsPerPixel = wegnetz::kTwipsPerPixel;
    static constexpr int kClientWidthTwips = 5400;
    static constexpr int kClientHeightTwips = 4245;
    static constexpr int kStepTwips = 50;
    static constexpr unsigned kStepPauseMs = 1;
    // The narrowest a window with a title bar ("INFO", icon and the window buttons) is kept.
    static constexpr int kMinimumWidthPx = 112;

    // The shell's call: path, show command, verb; gives the shell's value.
    using Shell = std::function<std::int32_t(const std::string& path, std::int32_t windowStyle,
                                             const std::string& operation)>;
    using Pause = std::function<void(unsigned milliseconds)>;
    // The window's outer width as the animation reads and sets it, in twips.
    class WidthSource {
      public:
        virtual ~WidthSource() = default;
        virtual int width() const = 0;
        virtual void setWidth(int twips) = 0;
    };

    // A top-level window without an owner; it deletes itself when it is closed (unloaded).
    explicit Form2(QWidget* parent = nullptr);
    ~Form2() override;

    // The Load event: shows the dialog with its slide-open animation, which runs to its end
    // before this returns.
    void load();

    // Hands Path to the shell with the verb Operation; true when the shell reports success.
    bool ShellExec(std::string Path, std::int32_t WindowStyle, std::string Operation);

    // The outer width in twips (client area and borders), read back from the window.
    int Width() const;
    // Sets the outer width; the window system keeps it at least at its minimum.
    void setWidth(int twips);

    // The outer width the layout gives, in twips.
    int laidOutWidth() const;

    // Replacements for tests: the shell, the pause of each step, the width the animation
    // reads and sets (nullptr: the window's own).
    void setShell(Shell shell) { shell_ = std::move(shell); }
    void setPause(Pause pause) { pause_ = std::move(pause); }
    void setWidthSource(WidthSource* source) { widthSource_ = source; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Command1_Click();
    void Label5_Click();
    int frameWidthPx() const;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Picture1 = nullptr, *Label6 = nullptr,
           *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;

    Shell shell_;
    Pause pause_;
    WidthSource* widthSource_ = nullptr;
};

}  // namespace wegnetz
