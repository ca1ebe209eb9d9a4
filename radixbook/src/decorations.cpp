/*
 * Paints the windows' pictures and button icons in code. The two pictures derive their geometry
 * from the requested size, with lower limits on font sizes and pencil width, whereas the icons use
 * fixed coordinates on a 32 by 32 pixmap. Each function starts from a transparent surface and
 * paints back to front, so the order of the drawing calls decides what covers what. The functions
 * share no state, but the icons use QPixmap and therefore need the application object to exist
 * first.
 */
#include "decorations.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace look {

QImage theoryPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this fill the area around the book would
    // show garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An open book with a binary number on its pages.
    const QRectF book(size.width() * 0.05, size.height() * 0.25, size.width() * 0.9, size.height() * 0.5);
    const QPointF spine(book.center().x(), book.bottom());
    // Both pages are built from the same path, mirrored by choosing the outer edge. At 200 by 200
    // the book spans x 10 to 190 and y 50 to 150, and the pages meet at x 100.
    for (int side = 0; side < 2; ++side) {
        QPainterPath page;
        const qreal outer = side == 0 ? book.left() : book.right();
        page.moveTo(spine);
        page.lineTo(outer, book.bottom() - book.height() * 0.08);
        page.lineTo(outer, book.top());
        // The control point lies above the book's top, which bows the page's upper edge before it
        // dips to the spine.
        page.quadTo(QPointF((outer + spine.x()) / 2, book.top() - book.height() * 0.12),
                    QPointF(spine.x(), book.top() + book.height() * 0.05));
        page.closeSubpath();
        p.setPen(QPen(QColor(0x2B, 0x4C, 0x7E), 2));
        p.setBrush(side == 0 ? QColor(0xFF, 0xFF, 0xF4) : QColor(0xF6, 0xF6, 0xEA));
        p.drawPath(page);
    }
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(qMax(10, int(book.height() / 6)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x2B, 0x4C, 0x7E));
    p.drawText(QRectF(book.left(), book.top(), book.width() / 2, book.height()), Qt::AlignCenter,
               QStringLiteral("1010\n0110"));
    p.setPen(QColor(0xB0, 0x30, 0x30));
    p.drawText(QRectF(book.center().x(), book.top(), book.width() / 2, book.height()), Qt::AlignCenter,
               QStringLiteral("A\n6"));
    // A question mark above the book.
    font.setPixelSize(qMax(12, int(size.height() / 5)));
    // The painter keeps its own copy of the font, so a changed size takes effect only when it is
    // set again.
    p.setFont(font);
    p.setPen(QColor(0xE0, 0x8A, 0x00));
    p.drawText(QRectF(0, 0, size.width(), book.top()), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

QImage practicePicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A ruled sheet with a conversion worked out on it, and a pencil lying on the sheet.
    const QRectF sheet(size.width() * 0.06, size.height() * 0.1, size.width() * 0.78, size.height() * 0.62);
    p.setPen(QPen(QColor(0x3C, 0x5A, 0x3C), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 6, 6);
    // Six rows fit the sheet. The ruling, the text baselines and the pencil's position are all
    // measured in this unit.
    const qreal rule = sheet.height() / 6;
    p.setPen(QPen(QColor(0xC8, 0xD8, 0xE8), 1));
    // Draws five lines. The sixth would fall on the sheet's bottom edge, and the margin of 2 keeps
    // it out even when rounding places it slightly higher.
    for (qreal y = sheet.top() + rule; y < sheet.bottom() - 2; y += rule)
        p.drawLine(QPointF(sheet.left() + 6, y), QPointF(sheet.right() - 6, y));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(qMax(9, int(rule * 0.6)));
    p.setFont(font);
    p.setPen(QColor(0x20, 0x30, 0x60));
    const QStringList lines = {QStringLiteral("13 = 8+4+1"), QStringLiteral("13 = 1101(2)"),
                               QStringLiteral("1101(2) = D(16)")};
    // The y passed to drawText is the baseline, so the text sits 5 pixels above its ruled line.
    qreal y = sheet.top() + rule - 5;
    for (const QString& line : lines) {
        p.drawText(QPointF(sheet.left() + 10, y), line);
        y += rule;
    }
    // The pencil, below the worked lines, its end still inside the picture.
    const qreal len = size.width() * 0.55;
    const qreal w = qMax(8.0, size.width() * 0.06);
    p.save();
    // The origin moves to the pencil's point, and from here x runs along the pencil.
    p.translate(sheet.left() + sheet.width() * 0.35, sheet.top() + rule * 5.3);
    // With y pointing down, a negative angle turns counter-clockwise, so the pencil rises to the
    // right.
    p.rotate(-20);
    p.setPen(QPen(QColor(0x50, 0x40, 0x10), 1.5));
    p.setBrush(QColor(0xF0, 0xD8, 0xB0));
    QPolygonF tip;
    tip << QPointF(w * 1.2, -w / 2) << QPointF(0, 0) << QPointF(w * 1.2, w / 2);
    p.drawPolygon(tip);
    p.setBrush(QColor(0xF2, 0xC0, 0x30));
    // The body starts where the tip ends and stops where the eraser begins. At width 200, len is
    // 110 and w is 12: the body runs from 14.4 to 100.4 and the eraser on to 110.
    p.drawRect(QRectF(w * 1.2, -w / 2, len - w * 2, w));
    p.setBrush(QColor(0xE0, 0x80, 0x90));
    p.drawRect(QRectF(len - w * 0.8, -w / 2, w * 0.8, w));
    // Drops the shift and rotation made for the pencil.
    p.restore();
    return image;
}

QIcon checkYourselfIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a pen the disc has no outline. The thick white pen set afterwards draws the tick.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x8B, 0x3E));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(8, 16.5), QPointF(14, 22.5), QPointF(24, 10)}));
    return QIcon(pixmap);
}

QIcon exitIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A door with an arrow leaving it.
    p.setPen(QPen(QColor(0x6B, 0x3E, 0x1E), 2));
    p.setBrush(QColor(0xC0, 0x80, 0x48));
    p.drawRect(QRectF(4, 3, 15, 26));
    p.setBrush(QColor(0xFF, 0xE0, 0x60));
    p.drawEllipse(QRectF(14, 15, 3, 3));
    p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft starts at x 16, inside the door whose right edge is at 19, and is painted after
    // it, so the arrow seems to come out.
    p.drawLine(QPointF(16, 16), QPointF(29, 16));
    // The point stops at 29.5 because half the 3.5 pen width reaches 31.25, still inside the
    // 32-pixel icon.
    p.drawPolyline(QPolygonF({QPointF(24, 10.5), QPointF(29.5, 16), QPointF(24, 21.5)}));
    return QIcon(pixmap);
}

} // namespace look
