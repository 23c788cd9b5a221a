/*
 * Paints each picture afresh on every call and keeps nothing between calls. A picture starts as a
 * transparent pixmap, then shapes are laid over one another from back to front, so the order of
 * the draw calls decides what stays visible. Both pointers share one hand drawing and differ in
 * cuff, edge smoothing and hot spot. Coordinates are pixels of a fixed picture size. QPixmap needs
 * the application object, so none of this may be called before that exists.
 */
#include "qt/pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace wegnetz::pictures {

namespace {

QPixmap blank(int w, int h) {
    // A new QPixmap holds undefined pixels, so the fill has to come before any painting.
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// A hand with the index finger pointing up, its tip at (12, 1), in a 32 x 32 picture.
QPainterPath handOutline() {
    QPainterPath hand;
    hand.moveTo(10, 3);
    hand.quadTo(12, 0, 14, 3);  // fingertip
    hand.lineTo(14, 12);
    hand.quadTo(16, 10, 18, 12);  // middle finger
    hand.quadTo(20, 11, 22, 13);  // ring finger
    hand.quadTo(24, 12, 25, 14);  // little finger
    hand.lineTo(25, 21);
    hand.quadTo(24, 25, 22, 26);
    hand.lineTo(12, 26);
    hand.quadTo(9, 24, 5, 18);  // thumb side of the palm
    hand.quadTo(4, 15, 7, 16);
    hand.lineTo(10, 19);
    // Closing draws the straight line from (10, 19) back up to (10, 3), the left side of the index
    // finger.
    hand.closeSubpath();
    return hand;
}

QPixmap handPicture(bool blueCuff) {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    // Smoothing would put greys along the outline. The hand without a cuff goes without it and so
    // holds only black, white and transparent pixels.
    p.setRenderHint(QPainter::Antialiasing, !blueCuff ? false : true);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(handOutline());
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(18, 13, 18, 17);
    p.drawLine(22, 14, 22, 18);
    if (blueCuff) {
        p.setBrush(QColor(0, 0, 170));
        p.drawRect(11, 26, 13, 4);
    }
    return pm;
}

}  // namespace

QIcon windowIcon() {
    QPixmap pm = blank(33, 33);
    QPainter p(&pm);
    const QPointF c(16.5, 16.5);
    const QPointF tl(0, 0), tr(33, 0), br(33, 33), bl(0, 33);
    const QColor colours[4] = {QColor(0, 64, 192), QColor(0, 192, 224), QColor(0, 32, 128),
                               QColor(64, 224, 255)};
    // The first corner is repeated at the end so that corners[i + 1] stays in range for the last
    // triangle, bl to tl.
    const QPointF corners[5] = {tl, tr, br, bl, tl};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        const QPointF tri[3] = {corners[i], corners[i + 1], c};
        p.drawPolygon(tri, 3);
    }
    return QIcon(pm);
}

QPixmap savePicture() {
    QPixmap pm = blank(48, 48);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The disk's body with its clipped corner.
    QPainterPath body;
    body.moveTo(4, 4);
    body.lineTo(38, 4);
    body.lineTo(44, 10);
    body.lineTo(44, 44);
    body.lineTo(4, 44);
    body.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 60), 1.5));
    p.setBrush(QColor(40, 60, 150));
    p.drawPath(body);
    // The metal shutter with its window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 195, 205));
    p.drawRect(13, 4, 21, 14);
    p.setBrush(QColor(40, 60, 150));
    p.drawRect(27, 7, 4, 8);
    // The paper label.
    p.setBrush(Qt::white);
    p.drawRect(9, 24, 30, 18);
    p.setPen(QPen(QColor(150, 150, 170), 1));
    // Draws three lines, at y = 29, 33 and 37; the next, 41, is past the limit.
    for (int y = 29; y <= 38; y += 4) p.drawLine(12, y, 36, y);
    return pm;
}

QPixmap exitPicture() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 200));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    QPen white(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 120
    // and running 300 degrees ends at 420, which is 60, so the gap lies between 60 and 120, around
    // the upright line.
    p.drawArc(QRectF(8, 8.5, 16, 16), 120 * 16, 300 * 16);  // open ring, gap at the top
    p.drawLine(QPointF(16, 6), QPointF(16, 16));
    return pm;
}

QPixmap warningPicture() {
    QPixmap pm = blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF tri[3] = {QPointF(16, 2), QPointF(30.5, 29), QPointF(1.5, 29)};
    p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(tri, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1.2, 1.2);
    p.drawEllipse(QRectF(14.3, 23, 3.4, 3.4));
    return pm;
}

QCursor savePointer() { return QCursor(handPicture(false), 0, 0); }

QCursor exitPointer() { return QCursor(handPicture(true), 12, 1); }

QIcon folderIcon(bool open) {
    QPixmap pm = blank(14, 12);
    QPainter p(&pm);
    p.setPen(QColor(120, 100, 0));
    p.setBrush(QColor(255, 220, 90));
    // The outline adds one pixel to the given size: 12 x 9 covers columns 0 to 12 and rows 2 to
    // 11, the picture's last row.
    p.drawRect(0, 2, 12, 9);
    p.drawRect(0, 1, 5, 2);
    if (open) {
        p.setBrush(QColor(255, 240, 160));
        const QPoint flap[4] = {QPoint(2, 5), QPoint(13, 5), QPoint(11, 11), QPoint(0, 11)};
        p.drawPolygon(flap, 4);
    }
    return QIcon(pm);
}

QIcon driveIcon() {
    QPixmap pm = blank(16, 12);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(0, 3, 15, 7);
    // Without a pen the green mark is exactly 2 x 1 pixels; an outline would make it 3 x 2.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 170, 0));
    p.drawRect(11, 7, 2, 1);
    return QIcon(pm);
}

}  // namespace wegnetz::pictures
