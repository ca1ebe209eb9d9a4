/*
 * Draws the lesson's pictures with QPainter: list nodes split into a data and a next cell, pointer
 * boxes, arrows, code panels and captions on a fixed-size page. Slide opens a painter on its own
 * image in the constructor, and the drawing methods paint straight onto it, so whatever is called
 * later lies on top. Since they share that painter's pen, brush and font, each sets what it needs
 * before drawing. node, chain and pointer return the rectangles they used, from which arrows and
 * rings can be placed. finish closes the painter and hands over the image, so it must be the last
 * step.
 */
#include "lessonpictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Named families, so the pictures look the same on every machine that has the fonts the
// install script brings.
const QString SansFamily = QStringLiteral("DejaVu Sans");
const QString MonoFamily = QStringLiteral("DejaVu Sans Mono");

// Sizes are in pixels rather than points, so text keeps its proportion to the drawn shapes
// whatever the image's DPI.
QFont sans(int pixelSize, bool bold = false)
{
    QFont font(SansFamily);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// In node, border also fills the link dot, and style applies to both the outline and the line
// between the two cells.
struct Palette
{
    QColor fill;
    QColor border;
    QColor text;
    Qt::PenStyle style;
};

Palette paletteOf(NodeLook look)
{
    switch (look) {
    case NodeLook::Focus:
        return {QColor(0xff, 0xe2, 0xb8), QColor(0xd9, 0x82, 0x2b), QColor(0x5a, 0x32, 0x0a), Qt::SolidLine};
    case NodeLook::Added:
        return {QColor(0xdd, 0xf3, 0xdd), QColor(0x3c, 0x8d, 0x40), QColor(0x1b, 0x4d, 0x1e), Qt::SolidLine};
    case NodeLook::Removed:
        return {QColor(0xfb, 0xe0, 0xe0), QColor(0xc0, 0x39, 0x2b), QColor(0x7a, 0x1c, 0x12), Qt::DashLine};
    case NodeLook::Faded:
        return {QColor(0xee, 0xf0, 0xf4), QColor(0xa8, 0xb0, 0xbe), QColor(0x8a, 0x92, 0xa0), Qt::DashLine};
    // Plain leaves the switch for the blue set below, which also serves any look that has no case
    // of its own.
    case NodeLook::Plain:
        break;
    }
    return {QColor(0xdd, 0xeb, 0xfa), QColor(0x2f, 0x5d, 0x9a), QColor(0x14, 0x34, 0x5e), Qt::SolidLine};
}

// Shared by pointer and pointerIcon; card spells out the same value itself.
const QColor PointerColor(0x6a, 0x4c, 0x93);

// Pascal's reserved words in warm yellow, comments grey-blue, the rest light: enough to
// read the shape of the code at a glance.
void drawCodeLine(QPainter& p, QFont font, QPointF baseline, const QString& line)
{
    // The lookup is case-sensitive, so code lines must write these words in lower case to get the
    // colour.
    static const QStringList reserved = {"type", "record",  "end", "while", "do", "begin",
                                         "new",  "dispose", "if",  "then",  "nil"};
    // Group 1 takes a whole {...} comment and is tried first, so reserved words inside one are not
    // picked out. Group 2 takes a word. A brace that is not closed on the same line does not match
    // group 1, and its text is coloured like ordinary code.
    static const QRegularExpression token(QStringLiteral("(\\{[^}]*\\})|([A-Za-z_]\\w*)"));
    const QColor plain(0xe8, 0xee, 0xf8), keyword(0xff, 0xcb, 0x6b), comment(0x8f, 0xa8, 0xc8);
    // Draws one piece and moves baseline to its end, so the next piece joins on. The width is
    // measured after the weight is set, because bold text may be wider. font and baseline are the
    // function's own copies, so the caller's stay unchanged.
    auto draw = [&](const QString& piece, const QColor& color, bool bold) {
        font.setBold(bold);
        p.setFont(font);
        p.setPen(color);
        p.drawText(baseline, piece);
        baseline.rx() += QFontMetricsF(font).horizontalAdvance(piece);
    };
    // Index of the first character not drawn yet. For "p := nil;" the loop draws "p", then the gap
    // " := ", then "nil" in bold, which leaves done at 8; the call after the loop draws the final
    // ";". A line without any token is drawn whole by that last call.
    qsizetype done = 0;
    for (auto it = token.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        draw(line.mid(done, m.capturedStart() - done), plain, false);
        // A group that took no part in the match has length 0, while a comment is at least "{}",
        // so the length tells the two cases apart.
        if (m.capturedLength(1) > 0)
            draw(m.captured(1), comment, false);
        else
            draw(m.captured(2), reserved.contains(m.captured(2)) ? keyword : plain,
                 reserved.contains(m.captured(2)));
        done = m.capturedEnd();
    }
    draw(line.mid(done), plain, false);
}

} // namespace

QColor Slide::paper()
{
    return QColor(0xfb, 0xf8, 0xf1);
}
QColor Slide::ink()
{
    return QColor(0x1f, 0x3a, 0x68);
}
QColor Slide::accent()
{
    return QColor(0x2f, 0x5d, 0x9a);
}
QColor Slide::good()
{
    return QColor(0x2e, 0x7d, 0x32);
}
QColor Slide::bad()
{
    return QColor(0xc0, 0x39, 0x2b);
}

// Paints the parts common to all slides. The title stays on one line, and the stroke under it ends
// near y = 96, so a slide's own content belongs below that.
Slide::Slide(const QString& title)
    : m_image(Width, Height, QImage::Format_RGB32), m_painter(std::make_unique<QPainter>())
{
    // A new QImage has undefined pixels, so it must be filled before anything is drawn over it.
    m_image.fill(paper());
    QPainter& p = *m_painter;
    p.begin(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The top band stays light and quiet: the lesson window writes its red status line
    // at (264, 5) and puts its buttons at the right end of it.
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, QColor(0xe9, 0xf0, 0xf9));
    band.setColorAt(1, QColor(0xdc, 0xe7, 0xf5));
    p.fillRect(QRectF(0, 0, Width, 40), band);
    p.setPen(QPen(QColor(0xc5, 0xd4, 0xe8), 1));
    // With a pen 1 wide, y = 40.5 covers exactly the pixel row from 40 to 41; a whole number would
    // smear the antialiased line over two rows.
    p.drawLine(QPointF(0, 40.5), QPointF(Width, 40.5));
    p.setFont(sans(13, true));
    p.setPen(QColor(0x4a, 0x66, 0x90));
    p.drawText(QRectF(16, 0, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Структуры данных"));

    p.setFont(sans(26, true));
    p.setPen(ink());
    p.drawText(QRectF(24, 48, Width - 48, 40), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QPen(QColor(0xd9, 0x82, 0x2b), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 94), QPointF(126, 94));
}

// Covers a Slide dropped without finish: a painter has to end before the image it paints on is
// destroyed.
Slide::~Slide()
{
    if (m_painter->isActive()) m_painter->end();
}

// The check makes a second call harmless; it returns the same picture.
QImage Slide::finish()
{
    if (m_painter->isActive()) m_painter->end();
    return m_image;
}

// At scale 1 a node is 160 by 64, with 105 for the data cell and 55 for the next cell; at 0.5 it
// is 80 by 32. Line widths and the shadow's offset do not scale.
NodeBox Slide::node(QPointF topLeft, const QString& data, NodeLook look, NextCell next, double scale)
{
    QPainter& p = *m_painter;
    const Palette pal = paletteOf(look);
    const double w = 160 * scale, h = 64 * scale, dataW = 105 * scale;
    NodeBox b;
    b.box = QRectF(topLeft, QSizeF(w, h));
    b.data = QRectF(topLeft, QSizeF(dataW, h));
    b.next = QRectF(topLeft.x() + dataW, topLeft.y(), w - dataW, h);

    // A soft shadow lifts the node off the paper.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(b.box.translated(3, 4), 9 * scale, 9 * scale);

    // The body goes over the shadow, leaving only a strip visible at the right and bottom.
    p.setBrush(pal.fill);
    p.setPen(QPen(pal.border, 2.5, pal.style));
    p.drawRoundedRect(b.box, 9 * scale, 9 * scale);
    p.drawLine(QPointF(b.next.left(), b.box.top()), QPointF(b.next.left(), b.box.bottom()));

    p.setFont(sans(int(std::lround(26 * scale)), true));
    p.setPen(pal.text);
    p.drawText(b.data, Qt::AlignCenter, data);

    switch (next) {
    // Only the arrow's starting dot is drawn here; the arrow itself comes from link, once the
    // target's place is known.
    case NextCell::Link:
        p.setPen(Qt::NoPen);
        p.setBrush(pal.border);
        p.drawEllipse(b.dot(), 5.5 * scale, 5.5 * scale);
        break;
    case NextCell::Nil:
        p.setFont(sans(int(std::lround(17 * scale)), true));
        p.setPen(bad());
        p.drawText(b.next, Qt::AlignCenter, QStringLiteral("nil"));
        break;
    case NextCell::Crossed: {
        p.setPen(QPen(bad(), 2.5, Qt::SolidLine, Qt::RoundCap));
        // At scale 1 the inset leaves a cross 27 wide and 32 high in the middle of the cell.
        const QRectF c = b.next.adjusted(14 * scale, 16 * scale, -14 * scale, -16 * scale);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
        break;
    }
    case NextCell::Empty:
        break;
    }
    // Methods that set a brush clear it at the end, so a later outline is not filled by accident.
    p.setBrush(Qt::NoBrush);
    return b;
}

// Lays the nodes out left to right; last describes only the final node's next cell. looks may be
// shorter than values, the remaining nodes being Plain. No values give an empty list and draw
// nothing.
QList<NodeBox> Slide::chain(QPointF topLeft, const QStringList& values, double gap, NextCell last,
                            double scale, const QList<NodeLook>& looks)
{
    QList<NodeBox> boxes;
    QPointF at = topLeft;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const NodeLook look = i < looks.size() ? looks[i] : NodeLook::Plain;
        const NextCell next = i + 1 < values.size() ? NextCell::Link : last;
        boxes << node(at, values[i], look, next, scale);
        // 160 must match the node width in node. gap is not scaled: at scale 0.5 with a gap of 40,
        // nodes start 120 apart.
        at.rx() += 160 * scale + gap;
    }
    // Arrows wait until all nodes are drawn, so no node's fill or shadow can cover one.
    for (qsizetype i = 0; i + 1 < boxes.size(); ++i)
        link(boxes[i], boxes[i + 1]);
    return boxes;
}

void Slide::link(const NodeBox& from, const NodeBox& to, bool dashed)
{
    arrow(from.dot(), to.leftMiddle(), accent(), dashed);
}

// Returns the box without its name, ready for an arrow or a ring. topLeft is the corner of the
// whole figure, with the box 28 lower.
QRectF Slide::pointer(QPointF topLeft, const QString& name, const QString& content)
{
    QPainter& p = *m_painter;
    // The name sits clear of the box, so a ring drawn around the box leaves it readable.
    const QRectF box(topLeft.x(), topLeft.y() + 28, 84, 46);
    // The label runs from -20 to 104, so its centre, 42, is that of the 84-wide box. It ends at y
    // + 20, just where a ring's outer edge falls: 28 - 6 - 2.
    p.setFont(sans(17, true));
    p.setPen(PointerColor);
    p.drawText(QRectF(topLeft.x() - 20, topLeft.y() - 2, 124, 22), Qt::AlignCenter, name);
    p.setBrush(Qt::white);
    p.setPen(QPen(PointerColor, 2.5));
    p.drawRoundedRect(box, 8, 8);
    // Empty content means the pointer leads somewhere, so it gets a dot for an arrow to start
    // from; other content is written in red.
    if (content.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(PointerColor);
        p.drawEllipse(box.center(), 5.5, 5.5);
    } else {
        p.setFont(sans(17, true));
        p.setPen(bad());
        p.drawText(box, Qt::AlignCenter, content);
    }
    p.setBrush(Qt::NoBrush);
    return box;
}

// The two points should be more than 10 pixels apart, or the shortened shaft would run backwards
// from its start.
void Slide::arrow(QPointF from, QPointF to, const QColor& color, bool dashed)
{
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    QPainter& p = *m_painter;
    // The line stops short of the tip so its round cap does not poke through the head.
    const QPointF shaftEnd = to - QPointF(std::cos(angle), std::sin(angle)) * 10;
    QPainterPath shaft(from);
    shaft.lineTo(shaftEnd);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 2.5, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap));
    p.drawPath(shaft);

    const double head = 14, spread = 0.42;
    QPolygonF tip;
    // For an arrow pointing right, the back corners lie about 12.8 behind the tip and 5.7 above
    // and below it. The shaft ends 10 behind the tip, inside the head, so no gap shows.
    tip << to << to - QPointF(std::cos(angle - spread), std::sin(angle - spread)) * head
        << to - QPointF(std::cos(angle + spread), std::sin(angle + spread)) * head;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tip);
    p.setBrush(Qt::NoBrush);
}

void Slide::curvedArrow(QPointF from, QPointF control1, QPointF control2, QPointF to, const QColor& color,
                        bool dashed)
{
    QPainter& p = *m_painter;
    QPainterPath path(from);
    path.cubicTo(control1, control2, to);
    // The head points along the curve's last stretch.
    const QPointF before = path.pointAtPercent(0.96);
    const double angle = std::atan2(to.y() - before.y(), to.x() - before.x());
    // The shaft is built anew with its end pulled back along the head's direction; the control
    // points stay, so the bend hardly changes.
    QPainterPath shaft(from);
    shaft.cubicTo(control1, control2, to - QPointF(std::cos(angle), std::sin(angle)) * 10);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 2.5, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap));
    p.drawPath(shaft);
    const double head = 14, spread = 0.42;
    QPolygonF tip;
    tip << to << to - QPointF(std::cos(angle - spread), std::sin(angle - spread)) * head
        << to - QPointF(std::cos(angle + spread), std::sin(angle + spread)) * head;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tip);
    p.setBrush(Qt::NoBrush);
}

void Slide::ring(const QRectF& rect, const QColor& color)
{
    QPainter& p = *m_painter;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 4));
    // The pen is 4 wide and centred on an outline 6 out, which leaves 4 pixels clear around rect.
    p.drawRoundedRect(rect.adjusted(-6, -6, 6, 6), 12, 12);
}

void Slide::step(QPointF centre, int number, const QColor& color)
{
    QPainter& p = *m_painter;
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(color);
    p.drawEllipse(centre, 13, 13);
    p.setFont(sans(15, true));
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - 13, centre.y() - 13, 26, 26), Qt::AlignCenter, QString::number(number));
    p.setBrush(Qt::NoBrush);
}

void Slide::text(const QRectF& rect, const QString& text, int pixelSize, const QColor& color, bool bold,
                 Qt::Alignment alignment)
{
    QPainter& p = *m_painter;
    p.setFont(sans(pixelSize, bold));
    p.setPen(color);
    // Wrapping fits the text to the width only, so rect must be tall enough for the resulting
    // lines.
    p.drawText(rect, int(alignment) | Qt::TextWordWrap, text);
}

// highlight counts from 0; an index outside lines, such as -1, marks none.
void Slide::code(const QRectF& area, const QStringList& lines, int highlight)
{
    QPainter& p = *m_painter;
    // The panel shrinks to its text: three lines need 28 + 72 = 100, even in a taller area. The
    // area should hold all lines, since the loop below draws each one regardless of the panel's
    // height.
    const QRectF rect(area.topLeft(),
                      QSizeF(area.width(), std::min(area.height(), 28.0 + 24.0 * lines.size())));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x30, 0x47));
    p.drawRoundedRect(rect, 10, 10);

    QFont mono(MonoFamily);
    mono.setPixelSize(16);
    const double lineHeight = 24;
    const double top = rect.top() + 14;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRectF line(rect.left() + 16, top + i * lineHeight, rect.width() - 24, lineHeight);
        if (i == highlight) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x4a, 0x5d, 0x8a));
            p.drawRoundedRect(line.adjusted(-8, 0, 4, 0), 4, 4);
        }
        // The baseline sits 17 below the top of the 24-high row, leaving room for descenders.
        drawCodeLine(p, mono, QPointF(line.left(), line.top() + 17), lines[i]);
    }
    p.setBrush(Qt::NoBrush);
}

void Slide::card(const QRectF& rect, const QString& term, const QString& meaning)
{
    QPainter& p = *m_painter;
    p.setPen(QPen(QColor(0xc5, 0xd4, 0xe8), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect, 8, 8);
    p.setFont(sans(16, true));
    p.setPen(ink());
    // The term takes the upper half and the meaning the lower: in a card 60 high, 6 to 30 and 30
    // to 54.
    p.drawText(rect.adjusted(12, 6, -8, -rect.height() / 2), Qt::AlignLeft | Qt::AlignVCenter, term);
    QFont mono(MonoFamily);
    mono.setPixelSize(15);
    p.setFont(mono);
    p.setPen(QColor(0x6a, 0x4c, 0x93));
    p.drawText(rect.adjusted(12, rect.height() / 2, -8, -6), Qt::AlignLeft | Qt::AlignVCenter, meaning);
    p.setBrush(Qt::NoBrush);
}

void Slide::hint(const QRectF& rect, const QString& text, const QColor& fill)
{
    QPainter& p = *m_painter;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of half the height rounds the ends into semicircles.
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.setFont(sans(15, true));
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignCenter, text);
    p.setBrush(Qt::NoBrush);
}

QImage pointerIcon(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    // The format has no transparency, so the icon takes the slides' paper colour to blend in with
    // them.
    image.fill(Slide::paper());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates are laid out on a 64 by 64 grid; a size of 32 gives s = 0.5.
    const double s = size / 64.0;
    const QRectF badge(8 * s, 3 * s, 48 * s, 40 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(PointerColor);
    p.drawRoundedRect(badge, 9 * s, 9 * s);
    QPolygonF tip;
    // The triangle starts at 42, one unit above the badge's lower edge at 43, so no seam shows
    // between them.
    tip << QPointF(22 * s, 42 * s) << QPointF(42 * s, 42 * s) << QPointF(32 * s, 60 * s);
    p.drawPolygon(tip);
    QFont font(SansFamily);
    font.setPixelSize(int(std::lround(28 * s)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Raising just the top edge by 3 units lifts the centre by 1.5, which offsets the descender of
    // the letter.
    p.drawText(badge.adjusted(0, -3 * s, 0, 0), Qt::AlignCenter, QStringLiteral("p"));
    return image;
}

} // namespace demo
