/*
 * Paints icons and an illustration with QPainter from shapes written as numbers. An icon function
 * takes a double-size transparent pixmap from canvas(), lets prepare() scale the painter so that
 * coordinates stay in final icon pixels, lays its shapes back to front, and has finish() shrink
 * the result into a QIcon. imageList() and overflowArrow() only hand out an engine holding a
 * drawing function, which runs on first use and whose result is kept; the button pictures are
 * drawn at once. helpPicture() skips these helpers and paints a QImage at its own size.
 */
#include "pictures.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace pictures {

namespace {

// Icons are drawn at twice their size and scaled down, which smooths the edges.
constexpr int Scale = 2;

// size is the side of the finished icon: the default 32 gives a 64 by 64 pixmap. Pass the same
// size to finish().
QPixmap canvas(int size = MenuIconSize)
{
    QPixmap pixmap(size * Scale, size * Scale);
    // A new QPixmap holds undefined pixels, so it is cleared before the first shape.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Averages the double-size drawing down to size by size. A 20-pixel picture finished without its
// size would come out at the default 32.
QIcon finish(const QPixmap& pixmap, int size = MenuIconSize)
{
    return QIcon(pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void prepare(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // From here on one unit is one pixel of the finished icon, pen widths included: a pen of 1.2
    // covers 2.4 pixels of the canvas.
    p.scale(Scale, Scale);
}

// A sheet of paper with lines, the base of the record icons.
void sheet(QPainter& p)
{
    p.setPen(QPen(QColor(90, 100, 120), 1.2));
    p.setBrush(QColor(250, 250, 245));
    p.drawRoundedRect(QRectF(5, 3, 19, 25), 2, 2);
    p.setPen(QPen(QColor(150, 165, 190), 1.2));
    // Four lines, at y = 9, 13, 17 and 21. The pen and brush stay changed afterwards, so callers
    // set their own.
    for (int y = 9; y <= 21; y += 4)
        p.drawLine(QPointF(9, y), QPointF(20, y));
}

QIcon editIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    sheet(p);
    // A pencil across the sheet.
    p.translate(20, 18);
    // Moving before turning keeps (20, 18) as the pivot; the pencil is then described upright
    // around (0, 0). Its point (0, 9) lands near (13.6, 24.4), at the lower left. Turning first
    // would swing the offset round as well.
    p.rotate(45);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(245, 190, 40));
    p.drawRect(QRectF(-2.5, -12, 5, 16));
    p.setBrush(QColor(240, 150, 150));
    p.drawRect(QRectF(-2.5, -15, 5, 3));
    QPainterPath tip;
    tip.moveTo(-2.5, 4);
    tip.lineTo(2.5, 4);
    tip.lineTo(0, 9);
    tip.closeSubpath();
    p.setBrush(QColor(235, 210, 170));
    p.drawPath(tip);
    return finish(pm);
}

QIcon deleteIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    sheet(p);
    p.setPen(QPen(QColor(200, 30, 30), 4, Qt::SolidLine, Qt::RoundCap));
    // The round caps add half the pen's width, 2, beyond each end, so the cross reaches about 29
    // and stays inside the 32-pixel icon.
    p.drawLine(QPointF(15, 15), QPointF(27, 27));
    p.drawLine(QPointF(27, 15), QPointF(15, 27));
    return finish(pm);
}

QIcon addIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    sheet(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 150, 60));
    // The disc's centre is 14 + 7.5 = 21.5 both ways, the point where the two strokes of the plus
    // cross.
    p.drawEllipse(QRectF(14, 14, 15, 15));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 17.5), QPointF(21.5, 25.5));
    p.drawLine(QPointF(17.5, 21.5), QPointF(25.5, 21.5));
    return finish(pm);
}

QIcon exitIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    // An open door and an arrow leaving through it.
    p.setPen(QPen(QColor(90, 60, 30), 1.2));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(4, 3, 15, 26));
    p.setBrush(QColor(120, 80, 40));
    QPolygonF door;
    // The free edge at x = 12 runs from 6 to 31 while the hinge edge runs from 3 to 29, so the
    // leaf seems to swing towards the viewer.
    door << QPointF(4, 3) << QPointF(12, 6) << QPointF(12, 31) << QPointF(4, 29);
    p.drawPolygon(door);
    p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(16, 16), QPointF(28, 16));
    p.drawLine(QPointF(24, 12), QPointF(28, 16));
    p.drawLine(QPointF(24, 20), QPointF(28, 16));
    return finish(pm);
}

QIcon selectionIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    // A calendar page with a funnel over it: choosing rows, and the dates submenu.
    p.setPen(QPen(QColor(80, 90, 110), 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 5, 20, 20), 2, 2);
    p.setBrush(QColor(210, 50, 50));
    p.drawRect(QRectF(3, 5, 20, 5));
    p.setPen(QPen(QColor(120, 130, 150), 1));
    // Twelve day marks, at x = 7, 11, 15, 19 and y = 14, 18, 22. The funnel is painted later and
    // covers those beneath it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawPoint(QPointF(7 + c * 4, 14 + r * 4));
    QPolygonF funnel;
    funnel << QPointF(14, 14) << QPointF(30, 14) << QPointF(24, 21) << QPointF(24, 29) << QPointF(20, 27)
           << QPointF(20, 21);
    p.setPen(QPen(QColor(20, 70, 140), 1.2));
    p.setBrush(QColor(60, 130, 220));
    p.drawPolygon(funnel);
    return finish(pm);
}

QIcon sortIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A size in pixels follows the painter's scale and not the screen's DPI, so the letters keep
    // fitting their 16 by 14 boxes.
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(20, 70, 140));
    p.drawText(QRectF(2, 1, 16, 14), Qt::AlignCenter, QStringLiteral("А"));
    p.setPen(QColor(160, 40, 40));
    p.drawText(QRectF(2, 16, 16, 14), Qt::AlignCenter, QStringLiteral("Я"));
    p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(24, 4), QPointF(24, 27));
    p.drawLine(QPointF(19, 22), QPointF(24, 27));
    p.drawLine(QPointF(29, 22), QPointF(24, 27));
    return finish(pm);
}

QIcon showAllIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    // A full list: every line shown.
    p.setPen(QPen(QColor(80, 90, 110), 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 2, 2);
    for (int i = 0; i < 5; ++i) {
        // The rows fall at y = 8, 12.5, 17, 21.5 and 26, all within the page, which ends at 29.
        // The pen and brush are set again in each pass because the bullet has no outline and the
        // line needs one.
        const qreal y = 8 + i * 4.5;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 150, 60));
        p.drawEllipse(QRectF(6, y - 1.5, 3, 3));
        p.setPen(QPen(QColor(90, 100, 120), 1.4));
        p.drawLine(QPointF(11, y), QPointF(26, y));
    }
    return finish(pm);
}

// An icon drawn the first time it is shown: the main menu's icons are seen only once a menu
// opens, and drawing them all (fonts included) would hold up the program's first window.
class DrawnOnFirstUse : public QIconEngine
{
public:
    // Only stores the function; nothing is drawn here. The pointer must not be null, since drawn()
    // calls it unchecked.
    explicit DrawnOnFirstUse(QIcon (*draw)()) : m_draw(draw) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The scale goes on as the device pixel ratio, which this overload of QIcon::pixmap()
        // takes before the mode.
        return drawn().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Asking for a size counts as use too: the answer comes from the real icon, so it is drawn
        // now if it was not before.
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    // The copy takes the function and whatever icon exists so far: cloned before the first use it
    // draws its own, cloned later it shares the finished one. The caller owns the copy.
    QIconEngine* clone() const override { return new DrawnOnFirstUse(*this); }
    QString key() const override { return QStringLiteral("pictures::DrawnOnFirstUse"); }

private:
    const QIcon& drawn()
    {
        // A null m_icon means not drawn yet. There is no lock, so the engine has to stay on the
        // GUI thread, where QPixmap belongs anyway.
        if (m_icon.isNull()) m_icon = m_draw();
        return m_icon;
    }

    QIcon (*m_draw)();
    QIcon m_icon;
};

} // namespace

QIcon imageList(int index)
{
    QIcon (*draw)() = nullptr;
    switch (index) {
    case 1:
        draw = editIcon;
        break;
    case 2:
        draw = deleteIcon;
        break;
    case 3:
        draw = addIcon;
        break;
    case 4:
        draw = exitIcon;
        break;
    case 5:
        draw = selectionIcon;
        break;
    case 6:
        draw = sortIcon;
        break;
    case 11:
        draw = showAllIcon;
        break;
    default:
        // Leaving here keeps draw from reaching the engine as a null pointer; index 7, for
        // example, gives a null QIcon.
        return {};
    }
    // The QIcon owns the engine. Each call makes a new one, so two icons asked for by the same
    // index are drawn separately; copies of one QIcon share its drawing.
    return QIcon(new DrawnOnFirstUse(draw));
}

QIcon overflowArrow()
{
    // The lambda captures nothing, which is what lets it convert to the plain function pointer the
    // engine stores; that is why size is declared inside it.
    return QIcon(new DrawnOnFirstUse([] {
        constexpr int size = 16;
        QPixmap pm = canvas(size);
        QPainter p(&pm);
        prepare(p);
        // »: two chevrons pointing at the hidden entries.
        p.setPen(QPen(QColor(60, 60, 60), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const qreal x : {4.0, 9.0}) {
            p.drawLine(QPointF(x, 4), QPointF(x + 3.5, 8));
            p.drawLine(QPointF(x + 3.5, 8), QPointF(x, 12));
        }
        return finish(pm, size);
    }));
}

QIcon saveButton()
{
    // The side goes to both canvas() and finish(): drawn at 40 by 40, returned at 20 by 20.
    constexpr int size = 20;
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(20, 50, 110), 1));
    p.setBrush(QColor(50, 100, 190));
    p.drawRoundedRect(QRectF(2, 2, 16, 16), 1.5, 1.5);
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(5, 2, 10, 6));
    p.setBrush(QColor(200, 205, 215));
    p.drawRect(QRectF(5, 11, 10, 7));
    p.setBrush(QColor(20, 50, 110));
    p.drawRect(QRectF(11, 3, 2, 4));
    return finish(pm, size);
}

QIcon searchButton()
{
    constexpr int size = 20;
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(40, 40, 40), 2.2));
    p.setBrush(QColor(200, 230, 250));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.setPen(QPen(QColor(120, 70, 30), 3, Qt::SolidLine, Qt::RoundCap));
    // The ring's outer edge on the diagonal is near 12.3, so a handle starting at 12.5 meets it
    // through its round cap.
    p.drawLine(QPointF(12.5, 12.5), QPointF(17, 17));
    return finish(pm, size);
}

QIcon closeButton()
{
    constexpr int size = 20;
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    prepare(p);
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(2, 2, 10, 16));
    p.setPen(QPen(QColor(30, 120, 50), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The three strokes meet at the tip (18, 10); half the pen's width brings the arrow to 19.1,
    // still inside the 20-pixel picture.
    p.drawLine(QPointF(9, 10), QPointF(18, 10));
    p.drawLine(QPointF(15, 7), QPointF(18, 10));
    p.drawLine(QPointF(15, 13), QPointF(18, 10));
    return finish(pm, size);
}

QImage helpPicture()
{
    // Coordinates below are pixels of this image, with no doubling; antialiasing alone smooths the
    // edges.
    QImage image(337, 321, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A round light-blue backdrop; the corners stay transparent.
    QRadialGradient backdrop(QPointF(168, 160), 170);
    backdrop.setColorAt(0, QColor(235, 246, 255));
    backdrop.setColorAt(1, QColor(190, 220, 245));
    p.setPen(Qt::NoPen);
    p.setBrush(backdrop);
    p.drawEllipse(QRectF(8, 2, 321, 317));

    // The shelf.
    p.setBrush(QColor(150, 105, 60));
    // The shelf's top, y = 215, is the level things stand on: the bottle ends at 120 + 95 and the
    // mortar's foot at 208 + 7. Move them together.
    p.drawRoundedRect(QRectF(40, 215, 257, 12), 3, 3);
    p.setBrush(QColor(120, 80, 45));
    p.drawRect(QRectF(60, 227, 10, 40));
    p.drawRect(QRectF(267, 227, 10, 40));

    // A brown bottle with a label.
    QLinearGradient glass(QPointF(60, 0), QPointF(120, 0));
    glass.setColorAt(0, QColor(120, 60, 20));
    glass.setColorAt(0.4, QColor(190, 110, 50));
    glass.setColorAt(1, QColor(110, 55, 20));
    p.setBrush(glass);
    p.drawRoundedRect(QRectF(62, 120, 58, 95), 8, 8);
    p.drawRect(QRectF(80, 100, 22, 24));
    p.setBrush(QColor(230, 230, 235));
    p.drawRoundedRect(QRectF(76, 88, 30, 14), 3, 3);
    p.setBrush(QColor(250, 248, 235));
    p.drawRect(QRectF(68, 145, 46, 40));
    p.setPen(QPen(QColor(40, 120, 60), 2));
    p.drawLine(QPointF(74, 155), QPointF(108, 155));
    p.drawLine(QPointF(74, 165), QPointF(100, 165));
    p.drawLine(QPointF(74, 175), QPointF(104, 175));

    // A mortar with a pestle.
    p.setPen(QPen(QColor(90, 90, 100), 1.5));
    p.setBrush(QColor(215, 215, 222));
    QPainterPath bowl;
    bowl.moveTo(140, 165);
    bowl.lineTo(214, 165);
    // The two curves mirror each other about x = 177: their control points pair up as 212 with 142
    // and 190 with 164.
    bowl.cubicTo(212, 205, 190, 212, 177, 212);
    bowl.cubicTo(164, 212, 142, 205, 140, 165);
    p.drawPath(bowl);
    p.drawRect(QRectF(160, 208, 34, 7));
    p.setBrush(QColor(185, 185, 195));
    // Saved so that the pestle's shift and turn end with it; otherwise the tablets and everything
    // after them would be tilted too.
    p.save();
    p.translate(200, 150);
    p.rotate(30);
    p.drawRoundedRect(QRectF(-6, -40, 12, 55), 6, 6);
    p.restore();

    // Tablets.
    p.setPen(QPen(QColor(160, 160, 170), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(225, 198, 18, 12));
    p.drawEllipse(QRectF(248, 200, 16, 11));
    p.setBrush(QColor(240, 120, 120));
    p.drawRoundedRect(QRectF(232, 184, 26, 11), 5.5, 5.5);

    // The green cross of a pharmacy, above.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 160, 70));
    p.drawRoundedRect(QRectF(220, 40, 24, 72), 4, 4);
    // Both bars are centred on (232, 76), so the arms come out equal.
    p.drawRoundedRect(QRectF(196, 64, 72, 24), 4, 4);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawRoundedRect(QRectF(224, 44, 8, 30), 3, 3);

    // The register's name under the shelf.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 70, 140));
    // The box spans the full 337 pixels, so centring in it centres the word in the picture.
    p.drawText(QRectF(0, 262, 337, 40), Qt::AlignCenter, QStringLiteral("Аптека"));
    return image;
}

} // namespace pictures
