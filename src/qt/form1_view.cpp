#include "qt/form1_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QVector>

#include "qt/control_widgets.h"
#include "qt/form2_view.h"
#include "qt/pictures.h"

namespace wegnetz {

namespace {

constexpr const char* kCaption = "wegnetz.lst-Generator 3.01";
constexpr int kClientWidth = 7545;
constexpr int kClientHeight = 5325;
constexpr int kPlaceLeft = 1935;
constexpr int kPlaceTop = 1935;

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
}

template <typename W>
W* named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

QLabel* bordered(QLabel* l) {
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setLineWidth(1);
    return l;
}

void background(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

void transparent(QLabel* l) { l->setAutoFillBackground(false); }

// A borderless panel lying over the entry list; its lines draw its edge.
QFrame* panel(QWidget* parent, const char* name, const char* caption) {
    auto* f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::NoFrame);
    f->setAccessibleName(caption);
    background(f, QColor(192, 192, 192));
    return f;
}

ClickLabel* closeLabel(QWidget* parent, const char* name) {
    auto* l = named(new ClickLabel("X", parent), name);
    bordered(l);
    l->setAlignment(Qt::AlignCenter);
    background(l, QColor(192, 192, 192));
    return l;
}

}  // namespace

Form1View::Form1View(Form1& form, QWidget* parent) : QMainWindow(parent), form_(form) {
    setObjectName("Form1");
    setWindowTitle(kCaption);
    setWindowIcon(pictures::windowIcon());
    client_ = new QWidget(this);
    client_->setObjectName("client");
    client_->setFixedSize(px(kClientWidth), px(kClientHeight));
    setCentralWidget(client_);
    buildControls(client_);
    buildMenus();
    buildTabOrder();
    form_.setHost(this);
    setFixedSize(sizeHint());
    sync();
    List1_->setFocus();
}

Form1View::~Form1View() {
    form_.setHost(nullptr);
    if (infoDialog_) delete infoDialog_.data();
}

void Form1View::buildControls(QWidget* c) {
    // The controls in the order of creation; earlier ones lie above later ones where they
    // overlap, so the list is raised in reverse at the end.
    QVector<QWidget*> order;
    auto add = [&order](QWidget* w) {
        order.push_back(w);
        return w;
    };

    cmd_okeinzel_ = named(new WrapButton("ok.", c), "cmd_okeinzel");
    place(add(cmd_okeinzel_), 6840, 4080, 435, 315);
    cmd_einzel_ = named(new WrapButton("Einzelnen Eintrag hinzufügen", c), "cmd_einzel");
    place(add(cmd_einzel_), 120, 4500, 1515, 495);
    txt_einzelpfad_ = named(new QLineEdit(c), "txt_einzelpfad");
    place(add(txt_einzelpfad_), 180, 4080, 6615, 285);
    Command2_ = named(new WrapButton("doppelte löschen", c), "Command2");
    place(add(Command2_), 2280, 4500, 915, 495);
    cmd_del_ = named(new WrapButton("Eintrag löschen", c), "cmd_del");
    place(add(cmd_del_), 3240, 4500, 915, 495);
    cmd_saveplace_ = named(new WrapButton("wegnetz.lst Speicherort", c), "cmd_saveplace");
    place(add(cmd_saveplace_), 4440, 4560, 1755, 315);
    cmd_startpos_ = named(new WrapButton("1. Startposition einstellen", c), "cmd_startpos");
    place(add(cmd_startpos_), 3120, 360, 1935, 375);

    // The start-position panel.
    frame_start_ = panel(c, "frame_start", "Startposition");
    place(add(frame_start_), 2640, 780, 2475, 3255);
    {
        QWidget* f = frame_start_;
        QVector<QWidget*> inner;
        cmd_okstartpos_ = named(new WrapButton("ok", f), "cmd_okstartpos");
        place(cmd_okstartpos_, 120, 2880, 2055, 315);
        inner << cmd_okstartpos_;
        Dir1_ = named(new DirectoryListView(form_.Dir1, f), "Dir1");
        place(Dir1_, 120, 480, 2055, 2340);
        Dir1_->setToolTip(
            "Wählen Sie hier das Haupt-Verzeichnis deren Unterverzeichnisse in die Datei "
            "wegnetz.lst eingetragen werden sollen !");
        inner << Dir1_;
        Drive1_ = named(new DriveListView(form_.Drive1, f), "Drive1");
        place(Drive1_, 120, 120, 2055, 315);
        inner << Drive1_;
        inner << named(new LineWidget(f, px(2460), 0, 0, 0), "Line8");
        inner << named(new LineWidget(f, px(2460), px(3240), px(2460), 0), "Line3");
        inner << named(new LineWidget(f, px(2460), px(3240), 0, px(3240)), "Line2");
        inner << named(new LineWidget(f, 0, 0, 0, px(3240)), "Line1");
        lbl_exitstart_ = closeLabel(f, "lbl_exitstart");
        place(lbl_exitstart_, 2160, 120, 255, 255);
        inner << lbl_exitstart_;
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) (*it)->raise();
    }

    // The file panel.
    Dateiauswahl_ = panel(c, "Dateiauswahl", "Dateiauswahl");
    place(add(Dateiauswahl_), 60, 60, 2895, 3255);
    {
        QWidget* f = Dateiauswahl_;
        QVector<QWidget*> inner;
        cmd_hier_ = named(new WrapButton("speichern", f), "cmd_hier");
        place(cmd_hier_, 420, 2880, 2115, 255);
        inner << cmd_hier_;
        File_file_ = named(new FileListView(form_.File_file, f), "File_file");
        place(File_file_, 120, 2880, 2655, 285);
        inner << File_file_;
        Dir_file_ = named(new DirectoryListView(form_.Dir_file, f), "Dir_file");
        place(Dir_file_, 120, 720, 2655, 2115);
        inner << Dir_file_;
        Drive_file_ = named(new DriveListView(form_.Drive_file, f), "Drive_file");
        place(Drive_file_, 120, 360, 2655, 315);
        inner << Drive_file_;
        inner << named(new LineWidget(f, 0, 0, 0, px(3240)), "Line4");
        inner << named(new LineWidget(f, 0, px(3240), px(2880), px(3240)), "Line5");
        inner << named(new LineWidget(f, px(2880), 0, px(2880), px(3240)), "Line6");
        inner << named(new LineWidget(f, px(2880), 0, 0, 0), "Line7");
        Label5_ = named(new QLabel("+++ wegnetz.lst Browser +++", f), "Label5");
        place(Label5_, 360, 0, 2055, 255);
        Label5_->setAlignment(Qt::AlignCenter);
        transparent(Label5_);
        inner << Label5_;
        lbl_X_ = closeLabel(f, "lbl_X");
        place(lbl_X_, 2640, 0, 255, 255);
        inner << lbl_X_;
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) (*it)->raise();
    }

    Command1_ = named(new WrapButton("2. Liste erstellen", c), "Command1");
    place(add(Command1_), 5400, 360, 1935, 375);
    Command1_->setToolTip("Listenerstellung starten");

    List1_ = named(new EntryListView(c), "List1");
    place(add(List1_), 180, 840, 7155, 3180);
    List1_->setUniformItemSizes(true);
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);
    List1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    entries_ = new EntryListModel(form_.List1, List1_);
    List1_->setModel(entries_);

    add(named(new LineWidget(c, px(7380), 0, px(7380), px(780)), "Line12"));
    add(named(new LineWidget(c, px(7380), px(780), px(1980), px(780)), "Line11"));
    add(named(new LineWidget(c, px(1980), px(780), px(1980), 0), "Line10"));

    img_save_ = named(new ClickLabel(c), "img_save");
    place(add(img_save_), 6420, 4500, 465, 435);
    img_save_->setPixmap(pictures::savePicture());
    img_save_->setScaledContents(true);
    img_save_->setCursor(pictures::savePointer());
    img_save_->setToolTip("Speichern");

    add(named(new LineWidget(c, px(7380), 0, px(1980), 0), "Line9"));

    lbl_generierung_ = named(new QLabel("Generierung:", c), "lbl_generierung");
    place(add(lbl_generierung_), 2100, 60, 975, 315);
    lbl_generierung_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    transparent(lbl_generierung_);

    img_Exit_ = named(new ClickLabel(c), "img_Exit");
    place(add(img_Exit_), 6960, 4500, 480, 480);
    img_Exit_->setPixmap(pictures::exitPicture());
    img_Exit_->setCursor(pictures::exitPointer());
    img_Exit_->setToolTip("EXIT");

    lbl_suchstartpos_ = bordered(named(new QLabel(c), "lbl_suchstartpos"));
    place(add(lbl_suchstartpos_), 3120, 60, 4215, 255);

    img_pathnotvalid_ = named(new QLabel(c), "img_pathnotvalid");
    place(add(img_pathnotvalid_), 1740, 4500, 480, 480);
    img_pathnotvalid_->setPixmap(pictures::warningPicture());
    img_pathnotvalid_->setToolTip("Der angewählte Pfad existiert nicht !");

    lblnumber_ = bordered(named(new QLabel(c), "lblnumber"));
    place(add(lblnumber_), 1740, 5040, 735, 255);
    lbl_file_ = bordered(named(new QLabel(c), "lbl_file"));
    place(add(lbl_file_), 2520, 5040, 4935, 255);
    lblStatus_ = bordered(named(new QLabel("Status", c), "lblStatus"));
    place(add(lblStatus_), 120, 5040, 1575, 255);

    Label4_ = named(new QLabel(c), "Label4");
    place(add(Label4_), 120, 5340, 7395, 255);
    background(Label4_, QColor(255, 255, 192));
    Label4_->hide();

    lbl_okornot_ = named(new QLabel("wegnetz.lst", c), "lbl_okornot");
    place(add(lbl_okornot_), 180, 480, 2655, 315);
    transparent(lbl_okornot_);
    {
        QFont f("Times New Roman");
        f.setPointSizeF(9.75);
        f.setBold(true);
        lbl_okornot_->setFont(f);
        QPalette pal = lbl_okornot_->palette();
        pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
        lbl_okornot_->setPalette(pal);
    }

    // Labels are opaque unless the layout says otherwise, and no label takes the focus.
    for (QLabel* l : {lbl_suchstartpos_, lblnumber_, lbl_file_, lblStatus_})
        l->setAutoFillBackground(true);
    for (QWidget* w : order) {
        if (qobject_cast<QLabel*>(w)) w->setFocusPolicy(Qt::NoFocus);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->raise();

    // --- events -----------------------------------------------------------------------------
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
    connect(cmd_einzel_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_einzel_Click(); }); });
    connect(txt_einzelpfad_, &QLineEdit::textEdited, this,
            [this](const QString& t) { form_.txt_einzelpfad = us(t); });
    connect(cmd_okeinzel_, &QPushButton::clicked, this,
            [this] { run([this] { form_.cmd_okeinzel_Click(); }); });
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
    QMenu* datei = bar->addMenu("Datei");
    datei->setObjectName("datei_0");
    const char* dateiItems[4] = {"Öffnen", "speichern", "speichern unter...", "EXIT"};
    for (int i = 0; i < 4; ++i) {
        dateis_[i] = datei->addAction(dateiItems[i]);
        dateis_[i]->setObjectName(QString("dateis_%1").arg(i));
        connect(dateis_[i], &QAction::triggered, this, [this, i] {
            run([this, i] { form_.dateis_Click(static_cast<std::int16_t>(i)); });
        });
    }
    QMenu* option = bar->addMenu("Optionen");
    option->setObjectName("option_0");
    const char* optionItems[4] = {"Such-Startposition einstellen",
                                  "wegnetz.lst Speicherort festlegen", "vorige Eingabe einstellen",
                                  "doppelte Einträge löschen"};
    for (int i = 0; i < 4; ++i) {
        optionens_[i] = option->addAction(optionItems[i]);
        optionens_[i]->setObjectName(QString("optionens_%1").arg(i));
        connect(optionens_[i], &QAction::triggered, this, [this, i] {
            run([this, i] { form_.optionens_Click(static_cast<std::int16_t>(i)); });
        });
    }
    // "INFO" is an item of the menu bar itself: choosing it acts at once, with no item list.
    info_ = bar->addAction("INFO");
    info_->setObjectName("info_0");
    connect(info_, &QAction::triggered, this, [this] { run([this] { form_.info_Click(0); }); });
}

void Form1View::buildTabOrder() {
    const QVector<QWidget*> chain = {
        List1_,    Command1_,       cmd_startpos_,  Drive_file_,  Dir_file_,       File_file_,
        Drive1_,   Dir1_,           cmd_saveplace_, cmd_hier_,    cmd_okstartpos_, cmd_del_,
        Command2_, txt_einzelpfad_, cmd_einzel_,    cmd_okeinzel_};
    for (int i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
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
    // The status line and the file path are narrow: the whole text shows when the pointer rests.
    lblStatus_->setToolTip(lblStatus_->text());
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
    move(px(kPlaceLeft), px(kPlaceTop) - menuHeight);
    show();
    // With a window manager, move() places the frame; correct it once the frame is known.
    const QPoint clientOnScreen = client_->mapToGlobal(QPoint(0, 0));
    const QPoint wanted(px(kPlaceLeft), px(kPlaceTop));
    if (clientOnScreen != wanted) move(pos() + (wanted - clientOnScreen));
}

Form2* Form1View::infoDialog() const { return infoDialog_.data(); }

void Form1View::showInfoDialog() {
    if (infoDialog_) {
        infoDialog_->raise();
        infoDialog_->activateWindow();
        return;
    }
    infoDialog_ = new Form2();
    infoDialog_->load();
}

void Form1View::unloadInfoDialog() {
    if (infoDialog_) infoDialog_->close();
}

void Form1View::unloadMainWindow() { close(); }

void Form1View::showProgress() {
    lblStatus_->setText(qs(form_.lblStatus));
    lblStatus_->repaint();
}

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
