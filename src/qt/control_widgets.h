// The window's own widget kinds: buttons whose captions wrap, clickable labels, drawn lines,
// and the directory, drive and file lists as views of the platform's list models.
#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "core/controls/directory_list.h"
#include "core/controls/drive_list.h"
#include "core/controls/entry_list.h"
#include "core/controls/file_list.h"

namespace wegnetz {

// A button whose caption wraps onto further lines when it is wider than the button.
class WrapButton : public QPushButton {
    Q_OBJECT
  public:
    explicit WrapButton(const QString& text, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label (or picture) that reports a click of the left mouse button.
class ClickLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A one-line label whose text, where it is too long for the label, is drawn shortened with an
// ellipsis (at its end, or in its middle for a path); text() stays the whole text.
class ElidingLabel : public QLabel {
    Q_OBJECT
  public:
    ElidingLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {}
    // True when the label cannot show its whole text.
    bool cut() const;
    // The text as it is drawn.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::TextElideMode mode_;
};

// A one-pixel line from one point to another, in the platform's default line colour. The widget
// covers the line's bounding box in its parent.
class LineWidget : public QWidget {
    Q_OBJECT
  public:
    LineWidget(QWidget* parent, int x1, int y1, int x2, int y2);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPoint from_, to_;
};

// The classic directory list: the ancestors of the directory shown, from the root down, then
// its subdirectories. Double click or Enter on an entry opens it.
class DirectoryListView : public QListWidget {
    Q_OBJECT
  public:
    DirectoryListView(DirectoryList& model, QWidget* parent);
    // Brings the entries in line with the model.
    void sync();
  signals:
    // The user opened a directory; the model already shows it.
    void opened();

  private:
    DirectoryList& model_;
    std::string shownPath_;
    std::size_t shownCount_ = static_cast<std::size_t>(-1);
};

// The drive list: a combo box of the drive texts.
class DriveListView : public QComboBox {
    Q_OBJECT
  public:
    DriveListView(DriveList& model, QWidget* parent);
    void sync();
    // The drives are read again as the list opens: one mounted since is there to pick.
    void showPopup() override {
        sync();
        QComboBox::showPopup();
    }
  signals:
    // The user picked a drive; the model's Change handlers have run.
    void picked();

  private:
    DriveList& model_;
    bool syncing_ = false;
};

// The file list: the files of the panel's folder that match the pattern.
class FileListView : public QListWidget {
    Q_OBJECT
  public:
    FileListView(FileList& model, QWidget* parent);
    void sync();
  signals:
    void fileClicked();

  private:
    FileList& model_;
};

// The entry list box. Only the user's own selection counts as a click on an entry: a mouse click
// on it, or a key that moves the selection to it. The current row that a list view makes up by
// itself (when it gets the focus after its model was reset) or that code sets is no click:
// taking it for one would point "Eintrag löschen" at an entry the user never chose.
class EntryListView : public QListView {
    Q_OBJECT
  public:
    explicit EntryListView(QWidget* parent);
  signals:
    void selectedByUser(const QModelIndex& index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // The whole entry as a tooltip, over a row that is too narrow to show it.
    bool viewportEvent(QEvent* event) override;
};

// The entry list as a model for a list view: refreshed as a whole, and only when the entries
// changed, so that 32,767 entries stay quick to show.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit EntryListModel(const EntryList& list, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // True when it had to refresh.
    bool sync();

  private:
    const EntryList& list_;
    std::uint64_t revision_ = static_cast<std::uint64_t>(-1);
    int rows_ = 0;
};

// A text of the program (UTF-8) as Qt text, for showing. A byte that is no part of valid UTF-8
// (a folder name in Latin-1 on an old share) shows as the Latin-1 character it would be, not as
// a replacement mark; such a text does not survive the way back through us(), so paths are
// never passed through QString, but kept as bytes (bytesOf, textOf).
QString qs(const std::string& s);
inline std::string us(const QString& s) { return s.toUtf8().toStdString(); }
inline QByteArray bytesOf(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string textOf(const QVariant& bytes) {
    const QByteArray b = bytes.toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// How a drive text reads in a drive list: "/mnt/data" for the POSIX drive text "/mnt/data/.".
QString driveCaption(const std::string& driveText);

}  // namespace wegnetz
