/*
 * Paints two fixed-size pictures with QPainter on fresh pixmaps, with no image data to load.
 * Coordinates are pixels within those sizes, and later shapes cover earlier ones, so the order of
 * the drawing calls matters.
 */
#include "qt/info_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace wegnetz::info_pictures {

namespace {

// With a one-pixel pen drawRect reaches x + w, so the highlight ends at x + w - 1 to stay inside
// the outline. Pen and brush stay changed on return; callers set their own before drawing on.
void drawFolder(QPainter& p, int x, int y, int w, int h) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 214, 80));
    p.drawRect(x, y + 2, w, h - 2);
    p.drawRect(x, y, w / 2 - 1, 2);
    p.setPen(QColor(255, 240, 170));
    p.drawLine(x + 1, y + 3, x + w - 1, y + 3);
}

}  // namespace

QIcon dialogIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The light spot sits up and left of the disc's centre at (16, 16); past radius 20 the dark
    // blue continues.
    QRadialGradient shade(QPointF(12, 10), 20);
    shade.setColorAt(0, QColor(90, 160, 255));
    shade.setColorAt(1, QColor(0, 60, 190));
    p.setPen(QPen(QColor(0, 40, 130), 1));
    p.setBrush(shade);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(13.5, 6.5, 5, 5));
    p.drawRoundedRect(QRectF(13.5, 13.5, 5, 12), 1.5, 1.5);
    return QIcon(pm);
}

QPixmap illustration() {
    QPixmap pm(100, 79);
    pm.fill(Qt::white);
    QPainter p(&pm);

    // The tree: a root folder and its subfolders, joined by dotted lines as a directory list
    // draws them.
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    // The trunk starts at the root folder's lower edge, 4 + 12 = 16. The folders are drawn
    // afterwards and cover the line ends.
    p.drawLine(8, 16, 8, 66);
    p.drawLine(8, 30, 18, 30);
    p.drawLine(8, 48, 18, 48);
    p.drawLine(8, 66, 18, 66);
    p.drawLine(26, 54, 26, 60);
    p.drawLine(26, 60, 32, 60);
    drawFolder(p, 2, 4, 18, 12);
    drawFolder(p, 18, 25, 14, 10);
    drawFolder(p, 18, 43, 14, 10);
    drawFolder(p, 32, 55, 12, 9);
    drawFolder(p, 18, 61, 14, 10);

    // Arrow from the tree to the list.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 200), 2));
    // The shaft ends at 56, inside the head that spans 53 to 60, so the tip stays sharp.
    p.drawLine(QPointF(40, 36), QPointF(56, 36));
    QPainterPath head;
    head.moveTo(60, 36);
    head.lineTo(53, 31);
    head.lineTo(53, 41);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 200));
    p.drawPath(head);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The list file: a page with a folded corner and one line per directory.
    const QPoint page[5] = {QPoint(64, 8), QPoint(88, 8), QPoint(97, 17), QPoint(97, 72),
                            QPoint(64, 72)};
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(250, 250, 250));
    p.drawPolygon(page, 5);
    p.setBrush(QColor(210, 210, 210));
    const QPoint fold[3] = {QPoint(88, 8), QPoint(88, 17), QPoint(97, 17)};
    p.drawPolygon(fold, 3);
    p.setPen(QColor(0, 90, 200));
    const int lengths[] = {16, 22, 26, 20, 24, 14, 22, 18};
    // The longest line ends at 68 + 26 = 94 and the last lies at 22 + 7 * 6 = 64, inside the
    // page's edges at 97 and 72.
    for (int i = 0; i < 8; ++i) p.drawLine(68, 22 + i * 6, 68 + lengths[i], 22 + i * 6);
    return pm;
}

}  // namespace wegnetz::info_pictures
