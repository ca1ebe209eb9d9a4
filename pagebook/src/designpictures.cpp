/*
 * Paints small pictures in code and hands them out as icons or images. A motif is a function that
 * draws with a given painter inside a 32 by 32 unit square and leaves size and background to its
 * caller. The icon functions pass a motif to drawnIcon, which replays it once for each size, while
 * entryEmblem and aboutPicture set up their own transform and call gauge directly. Motifs set
 * their own pen and brush, so they don't depend on what was drawn before. No finished picture is
 * kept: each call paints afresh.
 */
#include "designpictures.h"

#include "pagecatalogue.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace design {

namespace {

using Drawing = std::function<void(QPainter&)>;

// Draws on a 32-unit square canvas at 16, 32 and 64 pixels, so the icon stays sharp at the
// menu's size on ordinary and dense screens alike.
QIcon drawnIcon(const Drawing& draw)
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap's contents are undefined until filled, and the motifs leave the corners
        // unpainted.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 32 units onto the pixmap: a factor of 0.5 at 16 pixels, 1 at 32 and 2 at 64.
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        // Painting must be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The outline is centred on the rectangle's edge, so a 1.5 wide pen at 2 reaches out to 1.25 and
// is not clipped by the canvas. The font's pixel size is in canvas units too: 22 becomes 11 real
// pixels in the smallest pixmap.
void badge(QPainter& p, QColor colour, const QString& text)
{
    p.setPen(QPen(colour.darker(140), 1.5));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, text);
}

void contents(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(QColor(255, 253, 240));
    p.drawRect(QRectF(5, 2, 22, 28));
    p.setBrush(QColor(40, 90, 170));
    // Rows fall at y = 9, 15, 21 and 27, inside the sheet that ends at 30. The pen changes twice
    // in each pass because the dot must have no outline while the line is drawn by the pen alone.
    for (int row = 0; row < 4; ++row) {
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(10, 9 + row * 6), 1.8, 1.8);
        p.setPen(QPen(QColor(40, 90, 170), 2));
        p.drawLine(QPointF(14, 9 + row * 6), QPointF(24, 9 + row * 6));
    }
}

// The right half mirrors the left about the spine at x = 16, each x becoming 32 - x (11 becomes
// 21, 2 becomes 30). Change both halves together, or the book turns lopsided.
void openBook(QPainter& p)
{
    p.setPen(QPen(QColor(120, 60, 20), 1.5));
    p.setBrush(QColor(250, 240, 210));
    QPainterPath left;
    left.moveTo(16, 8);
    left.cubicTo(11, 5, 5, 5, 2, 7);
    left.lineTo(2, 27);
    left.cubicTo(5, 25, 11, 25, 16, 28);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(16, 8);
    right.cubicTo(21, 5, 27, 5, 30, 7);
    right.lineTo(30, 27);
    right.cubicTo(27, 25, 21, 25, 16, 28);
    right.closeSubpath();
    p.drawPath(right);
    p.setPen(QPen(QColor(160, 120, 80), 1));
    for (int row = 0; row < 3; ++row) {
        p.drawLine(QPointF(5, 12 + row * 4), QPointF(13, 13 + row * 4));
        p.drawLine(QPointF(19, 13 + row * 4), QPointF(27, 12 + row * 4));
    }
}

// The connecting lines come first so that the boxes painted later cover their ends. They run from
// the middle of the upper box's lower edge to the middle of each lower box's top, x = 8 and x =
// 24.
void scheme(QPainter& p)
{
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawLine(QPointF(16, 11), QPointF(8, 21));
    p.drawLine(QPointF(16, 11), QPointF(24, 21));
    p.setBrush(QColor(230, 160, 40));
    p.drawRect(QRectF(10, 3, 12, 8));
    p.setBrush(QColor(70, 140, 210));
    p.drawRect(QRectF(2, 21, 12, 8));
    p.setBrush(QColor(90, 170, 90));
    p.drawRect(QRectF(18, 21, 12, 8));
}

void question(QPainter& p)
{
    p.setPen(QPen(QColor(190, 100, 0), 1.5));
    p.setBrush(QColor(250, 160, 30));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
}

void check(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 5, 24, 24), 3, 3);
    p.setPen(QPen(QColor(20, 150, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath also fills an open path as if it were closed, so a brush left on would paint a
    // triangle between the ends of the tick.
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(8, 16);
    tick.lineTo(14, 23);
    // The tick ends outside the box, whose right edge is 27, but its round cap of radius 2 still
    // stops at 31, within the canvas.
    tick.lineTo(29, 4);
    p.drawPath(tick);
}

void film(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(2, 5, 28, 22), 2, 2);
    p.setBrush(Qt::white);
    // The holes start at x = 4, 9.5, 15, 20.5 and 26; the last ends at 29, one unit before the
    // strip's edge.
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(4 + i * 5.5, 7, 3, 2.5));
        p.drawRect(QRectF(4 + i * 5.5, 22.5, 3, 2.5));
    }
    p.setBrush(QColor(90, 170, 230));
    p.drawRect(QRectF(5, 11, 22, 10));
    p.setBrush(Qt::white);
    QPolygonF play{{13, 12.5}, {13, 19.5}, {20, 16}};
    p.drawPolygon(play);
}

// The letter is built from a dot and a bar, both centred on x = 16, so it doesn't depend on the
// installed fonts.
void info(QPainter& p)
{
    p.setPen(QPen(QColor(20, 70, 150), 1.5));
    p.setBrush(QColor(50, 120, 210));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9), 2.5, 2.5);
    p.drawRoundedRect(QRectF(13.5, 13, 5, 13), 1.5, 1.5);
}

void exitDoor(QPainter& p)
{
    p.setPen(QPen(QColor(110, 60, 30), 1.5));
    p.setBrush(QColor(200, 140, 80));
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setBrush(QColor(60, 30, 10));
    p.drawEllipse(QPointF(15, 16), 1.3, 1.3);
    // The arrow is painted last, since its tail starts at 17, on top of the door that ends at 18.
    p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(17, 16), QPointF(29, 16));
    p.drawLine(QPointF(29, 16), QPointF(24, 11));
    p.drawLine(QPointF(29, 16), QPointF(24, 21));
}

void key(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 0), 1.5));
    p.setBrush(QColor(240, 200, 40));
    p.drawEllipse(QRectF(2, 9, 14, 14));
    p.drawRect(QRectF(15, 14, 15, 4));
    p.drawRect(QRectF(24, 18, 3, 5));
    p.drawRect(QRectF(19, 18, 3, 4));
    // The hole is white paint, not a cut-out, so it stays white on a coloured background. It
    // shares its centre (9, 16) with the key's head.
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 13, 6, 6));
}

void gauge(QPainter& p)
{
    // A measuring dial: the book is about measuring quality.
    p.setPen(QPen(QColor(30, 60, 110), 1.5));
    p.setBrush(QColor(235, 242, 252));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(QPen(QColor(30, 60, 110), 1));
    // Seven marks at -150, -100 and so on to 150 degrees, with 0 pointing straight up, leave a 60
    // degree gap at the bottom. Saving and restoring keeps each turn from adding to the one
    // before, and gives the needle back the untouched canvas.
    for (int i = 0; i <= 6; ++i) {
        p.save();
        p.translate(16, 18);
        p.rotate(-150 + i * 50);
        p.drawLine(QPointF(0, -11), QPointF(0, -8));
        p.restore();
    }
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 18), QPointF(23, 9));
    p.setBrush(QColor(30, 60, 110));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 18), 2, 2);
}

} // namespace

QIcon menuPicture(const QString& itemName)
{
    namespace names = catalogue::names;
    // Built on the first call and kept, so later calls only look up the name and paint. An item
    // added to the catalogue gets a picture only once it has an entry here.
    static const QHash<QString, Drawing> drawings{
        {names::Contents, contents},
        {names::Introduction, openBook},
        {names::SectionOne, [](QPainter& p) { badge(p, QColor(40, 100, 190), QStringLiteral("1")); }},
        {names::SectionTwo, [](QPainter& p) { badge(p, QColor(30, 140, 80), QStringLiteral("2")); }},
        {names::Diagrams, scheme},
        {names::TestQuestions, question},
        {names::KnowledgeCheck, check},
        {names::Video, film},
        {names::AboutProgram, info},
        {names::EndProgram, exitDoor},
    };
    const auto it = drawings.constFind(itemName);
    return it == drawings.constEnd() ? QIcon() : drawnIcon(*it);
}

QIcon windowIcon(WindowIcon which)
{
    switch (which) {
    case WindowIcon::Catalogue:
        return drawnIcon(openBook);
    case WindowIcon::EntryScreen:
        return drawnIcon(key);
    case WindowIcon::About:
        return drawnIcon(info);
    case WindowIcon::Video:
        return drawnIcon(film);
    }
    // Reached only by a value that is none of the enumerators; the result is a null icon.
    return {};
}

QImage entryEmblem()
{
    QImage image(49, 49, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The canvas becomes 48 pixels wide and starts half a pixel in, so its centre 16 lands on 16 *
    // 1.5 + 0.5 = 24.5, the middle of 49 pixels. Shifting after scaling would move it by 0.75
    // instead.
    p.translate(0.5, 0.5);
    p.scale(48 / 32.0, 48 / 32.0);
    gauge(p);
    return image;
}

// The arrow's tip at x = 21 lies inside the door, which spans 16 to 29, so the arrow must be drawn
// after it.
QIcon enterPicture()
{
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(QColor(210, 210, 210));
        p.drawRect(QRectF(16, 3, 13, 26));
        p.setPen(QPen(QColor(20, 140, 40), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(3, 16), QPointF(21, 16));
        p.drawLine(QPointF(21, 16), QPointF(15, 10));
        p.drawLine(QPointF(21, 16), QPointF(15, 22));
    });
}

QImage aboutPicture()
{
    QImage image(265, 345, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 345);
    sky.setColorAt(0, QColor(24, 52, 104));
    sky.setColorAt(1, QColor(96, 150, 210));
    // This covers the whole image, which has no transparency and starts with undefined pixels.
    p.fillRect(image.rect(), sky);

    // A closed book standing on a ruler, with the dial of a measuring instrument on its cover.
    p.setPen(QPen(QColor(20, 20, 40), 2));
    p.setBrush(QColor(150, 40, 40));
    p.drawRoundedRect(QRectF(52, 60, 160, 210), 8, 8);
    p.setBrush(QColor(245, 238, 220));
    p.drawRect(QRectF(200, 66, 10, 200));
    p.save();
    // Read from the last step back: the dial's centre (16, 16) moves to the origin, grows
    // threefold and lands at (132, 150), midway across the cover. Its 28 unit face becomes 84
    // pixels wide. The title and ruler below use plain pixels, hence the restore.
    p.translate(132, 150);
    p.scale(3, 3);
    p.translate(-16, -16);
    gauge(p);
    p.restore();
    QFont title;
    title.setPixelSize(24);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(QColor(250, 220, 120));
    p.drawText(QRectF(52, 210, 150, 40), Qt::AlignCenter, QStringLiteral("Velnoras"));

    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(240, 210, 90));
    p.drawRect(QRectF(20, 280, 225, 26));
    // 23 marks run from x = 26 to 235, within the ruler's 20 to 245. Marks 0, 5, 10, 15 and 20 are
    // 16 pixels long, the others 8.
    for (int mark = 0; mark <= 22; ++mark) {
        const double x = 26 + mark * 9.5;
        p.drawLine(QPointF(x, 280), QPointF(x, mark % 5 == 0 ? 296 : 288));
    }
    return image;
}

QIcon recordPicture()
{
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(120, 0, 0), 1.5));
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(7, 7, 18, 18));
    });
}

QIcon ejectPicture()
{
    return drawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 50, 50));
        // The triangle's base and the bar below both span 5 to 27, with a gap of 3 units between
        // them.
        p.drawPolygon(QPolygonF{{16, 6}, {27, 19}, {5, 19}});
        p.drawRect(QRectF(5, 22, 22, 4));
    });
}

} // namespace design
