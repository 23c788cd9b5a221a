#include "qt/form1_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

#include "qt/control_widgets.h"
#include "qt/form2_view.h"
#include "qt/layout_widgets.h"
#include "qt/pictures.h"
#include "qt/walk_progress.h"

namespace wegnetz {

Form1View::Form1View(Form1& form, QWidget* parent) : QMainWindow(parent), form_(form) {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8(layout::kForm1.caption));
    setWindowIcon(pictures::windowIcon());
    client_ = new QWidget(this);
    client_->setObjectName("client");
    client_->setFixedSize(px(layout::kForm1.clientWidth), px(layout::kForm1.clientHeight));
    setCentralWidget(client_);
    buildControls(client_);
    connectEvents();
    buildMenus();
    form_.setHost(this);
    setFixedSize(sizeHint());
    sync();
    List1_->setFocus();
}

Form1View::~Form1View() { form_.setHost(nullptr); }

void Form1View::buildControls(QWidget* client) {
    // The lists show the form's own models; every other kind the layout builds alone.
    auto lists = [this](const layout::Control& c, QWidget* parent) -> QWidget* {
        const std::string_view name = c.name;
        switch (c.kind) {
            case layout::Kind::ListBox: {
                auto* list = new EntryListView(parent);
                list->setUniformItemSizes(true);
                list->setSelectionMode(QAbstractItemView::SingleSelection);
                list->setEditTriggers(QAbstractItemView::NoEditTriggers);
                entries_ = new EntryListModel(form_.List1, list);
                list->setModel(entries_);
                return list;
            }
            case layout::Kind::DirectoryList:
                if (name == "Dir1") return new DirectoryListView(form_.Dir1, parent);
                if (name == "Dir_file") return new DirectoryListView(form_.Dir_file, parent);
                break;
            case layout::Kind::DriveList:
                if (name == "Drive1") return new DriveListView(form_.Drive1, parent);
                if (name == "Drive_file") return new DriveListView(form_.Drive_file, parent);
                break;
            case layout::Kind::FileList:
                return new FileListView(form_.File_file, parent);
            default:
                break;
        }
        return nullptr;
    };
    const LayoutWidgets controls(layout::kForm1, client, lists);

    cmd_okeinzel_ = controls.get<QPushButton>("cmd_okeinzel");
    cmd_einzel_ = controls.get<QPushButton>("cmd_einzel");
    txt_einzelpfad_ = controls.get<QLineEdit>("txt_einzelpfad");
    Command2_ = controls.get<QPushButton>("Command2");
    cmd_del_ = controls.get<QPushButton>("cmd_del");
    cmd_saveplace_ = controls.get<QPushButton>("cmd_saveplace");
    cmd_startpos_ = controls.get<QPushButton>("cmd_startpos");

    frame_start_ = controls.get<QFrame>("frame_start");
    cmd_okstartpos_ = controls.get<QPushButton>("cmd_okstartpos");
    Dir1_ = controls.get<DirectoryListView>("Dir1");
    Drive1_ = controls.get<DriveListView>("Drive1");
    lbl_exitstart_ = controls.get<ClickLabel>("lbl_exitstart");

    Dateiauswahl_ = controls.get<QFrame>("Dateiauswahl");
    cmd_hier_ = controls.get<QPushButton>("cmd_hier");
    File_file_ = controls.get<FileListView>("File_file");
    Dir_file_ = controls.get<DirectoryListView>("Dir_file");
    Drive_file_ = controls.get<DriveListView>("Drive_file");
    Label5_ = controls.get<QLabel>("Label5");
    lbl_X_ = controls.get<ClickLabel>("lbl_X");

    Command1_ = controls.get<QPushButton>("Command1");
    List1_ = controls.get<EntryListView>("List1");
    img_save_ = controls.get<ClickLabel>("img_save");
    lbl_generierung_ = controls.get<QLabel>("lbl_generierung");
    img_Exit_ = controls.get<ClickLabel>("img_Exit");
    lbl_suchstartpos_ = controls.get<QLabel>("lbl_suchstartpos");
    img_pathnotvalid_ = controls.get<QLabel>("img_pathnotvalid");
    lblnumber_ = controls.get<QLabel>("lblnumber");
    lbl_file_ = controls.get<QLabel>("lbl_file");
    lblStatus_ = controls.get<QLabel>("lblStatus");
    Label4_ = controls.get<QLabel>("Label4");
    lbl_okornot_ = controls.get<QLabel>("lbl_okornot");

    const QList<QWidget*> chain = controls.focusChain();
    for (int i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void Form1View::connectEvents() {
    connect(cmd_startpos_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_startpos_Click(); }); });
    connect(Drive1_, &DriveListView::picked, this, [this] { sync(); });
    connect(Dir1_, &DirectoryListView::opened, this, [this] { sync(); });
    connect(cmd_okstartpos_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_okstartpos_Click(); }); });
    connect(lbl_exitstart_, &ClickLabel::clicked, this,
            [this] { run([this] { form_.lbl_exitstart_Click(); }); });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        run([this] { form_.Command1_Click(); });
        QApplication::restoreOverrideCursor();
    });
    connect(Command2_, &QPushButton::clicked, this,
            [this] { run([this] { form_.Command2_Click(); }); });
    connect(List1_, &EntryListView::selectedByUser, this, [this](const QModelIndex& index) {
        if (syncing_ || !index.isValid()) return;
        run([this, index] {
            form_.List1.setListIndex(static_cast<std::int16_t>(index.row()));
            form_.List1_Click();
        });
    });
    connect(cmd_del_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_del_Click(); }); });
    connect(cmd_einzel_, &QPushButton::clicked, this, [this] {
        run([this] { form_.cmd_einzel_Click(); });
        // The input takes the typing at once. The text of the time before stays, selected, so
        // that typing replaces it and an arrow key keeps it to edit.
        if (form_.txt_einzelpfad_visible) {
            txt_einzelpfad_->setFocus(Qt::OtherFocusReason);
            txt_einzelpfad_->selectAll();
        }
    });
    connect(txt_einzelpfad_, &QLineEdit::textEdited, this,
            [this](const QString& t) { form_.txt_einzelpfad = us(t); });
    // "ok." and Enter in the input append the entry; the list then shows it, at its end.
    auto appendTyped = [this] {
        const int before = form_.List1.ListCount();
        const bool typing = txt_einzelpfad_->hasFocus() || cmd_okeinzel_->hasFocus();
        run([this] { form_.cmd_okeinzel_Click(); });
        if (form_.List1.ListCount() > before)
            List1_->scrollTo(entries_->index(form_.List1.ListCount() - 1));
        // The input has closed: the focus goes back to the button that opens it again.
        if (typing && !form_.txt_einzelpfad_visible) cmd_einzel_->setFocus(Qt::OtherFocusReason);
    };
    connect(cmd_okeinzel_, &QPushButton::clicked, this, appendTyped);
    connect(txt_einzelpfad_, &QLineEdit::returnPressed, this, appendTyped);
    connect(cmd_saveplace_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_saveplace_Click(); }); });
    connect(Drive_file_, &DriveListView::picked, this, [this] { sync(); });
    connect(Dir_file_, &DirectoryListView::opened, this, [this] { sync(); });
    connect(File_file_, &FileListView::fileClicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        run([this] { form_.File_file_Click(); });
        QApplication::restoreOverrideCursor();
    });
    connect(cmd_hier_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_hier_Click(); }); });
    connect(lbl_X_, &ClickLabel::clicked, this, [this] { run([this] { form_.lbl_X_Click(); }); });
    connect(img_save_, &ClickLabel::clicked, this,
            [this] { run([this] { form_.img_save_Click(); }); });
    connect(img_Exit_, &ClickLabel::clicked, this,
            [this] { run([this] { form_.img_Exit_Click(); }); });
}

void Form1View::buildMenus() {
    QMenuBar* bar = menuBar();
    // The menu bar belongs to the window, as the layout shows it, not to a desktop's global menu.
    bar->setNativeMenuBar(false);
    for (const layout::Menu& m : layout::kForm1.menus) {
        const QString items = QString::fromLatin1(m.items ? m.items : "");
        if (items.isEmpty()) {
            // "INFO" is an item of the menu bar itself: choosing it acts at once, with no item
            // list.
            info_ = bar->addAction(QString::fromUtf8(m.caption));
            info_->setObjectName(QString("%1_0").arg(m.name));
            connect(info_, &QAction::triggered, this,
                    [this] { run([this] { form_.info_Click(0); }); });
            continue;
        }
        QMenu* menu = bar->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString("%1_0").arg(m.name));
        const bool datei = items == "dateis";
        QAction** actions = datei ? dateis_ : optionens_;
        for (std::size_t i = 0; i < m.itemCaptions.size(); ++i) {
            const auto index = static_cast<std::int16_t>(i);
            actions[i] = menu->addAction(QString::fromUtf8(m.itemCaptions[i]));
            actions[i]->setObjectName(QString("%1_%2").arg(items).arg(i));
            connect(actions[i], &QAction::triggered, this, [this, datei, index] {
                run([this, datei, index] {
                    if (datei)
                        form_.dateis_Click(index);
                    else
                        form_.optionens_Click(index);
                });
            });
        }
    }
}

template <typename F>
void Form1View::run(F&& handler) {
    handler();
    sync();
}

void Form1View::sync() {
    syncing_ = true;
    auto setText = [](QLabel* l, const std::string& s) {
        const QString t = qs(s);
        if (l->text() != t) l->setText(t);
    };
    setText(lblStatus_, form_.lblStatus);
    setText(lbl_file_, form_.lbl_file);
    // The status line and the file path are narrow: the whole text shows when the pointer rests
    // (on the status line only where it is cut).
    const bool statusCut = lblStatus_->fontMetrics().horizontalAdvance(lblStatus_->text()) >
                           lblStatus_->contentsRect().width();
    lblStatus_->setToolTip(statusCut ? lblStatus_->text() : QString());
    lbl_file_->setToolTip(lbl_file_->text());
    setText(lblnumber_, form_.lblnumber);
    setText(lbl_suchstartpos_, form_.lbl_suchstartpos);
    setText(Label4_, form_.Label4);
    if (us(txt_einzelpfad_->text()) != form_.txt_einzelpfad)
        txt_einzelpfad_->setText(qs(form_.txt_einzelpfad));

    frame_start_->setVisible(form_.frame_start_visible);
    Dateiauswahl_->setVisible(form_.Dateiauswahl_visible);
    File_file_->setVisible(form_.File_file.Visible);
    cmd_hier_->setVisible(form_.cmd_hier_visible);
    txt_einzelpfad_->setVisible(form_.txt_einzelpfad_visible);
    cmd_okeinzel_->setVisible(form_.cmd_okeinzel_visible);
    img_pathnotvalid_->setVisible(form_.img_pathnotvalid_visible);

    Dir1_->sync();
    Dir_file_->sync();
    Drive1_->sync();
    Drive_file_->sync();
    File_file_->sync();

    entries_->sync();
    const int index = form_.List1.ListIndex();
    if (index < 0) {
        List1_->selectionModel()->clearSelection();
    } else if (List1_->currentIndex().row() != index) {
        List1_->setCurrentIndex(entries_->index(index));
    }
    syncing_ = false;
}

void Form1View::showAtFixedPlace() {
    // The client area (below the caption and the menu bar) opens at a fixed place on the screen.
    const int menuHeight = menuBar()->sizeHint().height();
    move(px(layout::kForm1.screenLeft), px(layout::kForm1.screenTop) - menuHeight);
    show();
    // With a window manager, move() places the frame; correct it once the frame is known.
    const QPoint clientOnScreen = client_->mapToGlobal(QPoint(0, 0));
    const QPoint wanted(px(layout::kForm1.screenLeft), px(layout::kForm1.screenTop));
    if (clientOnScreen != wanted) move(pos() + (wanted - clientOnScreen));
}

void Form1View::showInfoDialog() { infoDialog_.form.Show(); }

void Form1View::unloadInfoDialog() { infoDialog_.form.Unload(); }

void Form1View::unloadMainWindow() { close(); }

void Form1View::showState() {
    // A handler is still running; its message box comes up over the window as it is now.
    if (!syncing_) sync();
}

void Form1View::showProgress() {
    lblStatus_->setText(qs(form_.lblStatus));
    lblStatus_->repaint();
}

void Form1View::runWalk(ListWalk& walk) { runWalkInWindow(walk, this); }

void Form1View::closeEvent(QCloseEvent* event) {
    if (!form_.Form_Unload()) {
        // The list could not be saved: the window stays so that nothing is lost.
        event->ignore();
        sync();
        return;
    }
    event->accept();
}

}  // namespace wegnetz
