/*
 * Paints the book's pictures and the film's frames with QPainter, each public function returning a
 * finished image. Nothing is random or read from a file, so the same arguments and fonts give the
 * same drawing. The chart and the film take their bar heights from one formula, and the cover and
 * the film share the dial. Canvas sizes are fixed, except for the film frame, whose layout scales
 * with the size it is given.
 */
#include "bookpictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace demo {

namespace {

QFont font(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Indicator values that differ from chapter to chapter but are the same on every run.
double indicator(int chapter, int bar)
{
    // The remainder runs from 0 to 70, so the result stays between 0.30 and 1.00, which keeps the
    // bars inside their plots. Chapter 3, bar 0: 111 % 71 = 40, which gives 0.70.
    const int mixed = (chapter * 37 + bar * 53) % 71;
    return 0.3 + mixed / 100.0;
}

void dial(QPainter& p, QPointF centre, double radius, double fraction)
{
    p.save();
    p.setPen(QPen(QColor(30, 60, 110), radius / 30));
    p.setBrush(QColor(240, 245, 252));
    p.drawEllipse(centre, radius, radius);
    for (int i = 0; i <= 10; ++i) {
        const double angle = qDegreesToRadians(210.0 - i * 24.0);
        // The sine is negated because y grows downwards in the image while the angles are counted
        // anticlockwise.
        const QPointF dir(qCos(angle), -qSin(angle));
        p.drawLine(centre + dir * radius * 0.78, centre + dir * radius * (i % 5 == 0 ? 0.6 : 0.7));
    }
    const double angle = qDegreesToRadians(210.0 - fraction * 240.0);
    p.setPen(QPen(QColor(200, 30, 30), radius / 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(qCos(angle), -qSin(angle)) * radius * 0.72);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 60, 110));
    p.drawEllipse(centre, radius / 10, radius / 10);
    p.restore();
}

void arrow(QPainter& p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    // d is the unit vector along the line and n its normal, so the head is 10 long and 10 wide
    // whatever the length. The two points must differ, or this divides by zero.
    const QPointF d = (to - from) / qSqrt(QPointF::dotProduct(to - from, to - from));
    const QPointF n(-d.y(), d.x());
    QPolygonF head{to, to - d * 10 + n * 5, to - d * 10 - n * 5};
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

} // namespace

QImage coverPicture()
{
    QImage image(480, 260, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, 260);
    background.setColorAt(0, QColor(28, 58, 110));
    background.setColorAt(1, QColor(90, 140, 200));
    // A new QImage has undefined pixels, so the gradient has to cover all of it before anything
    // else is drawn.
    p.fillRect(image.rect(), background);
    dial(p, QPointF(120, 130), 95, 0.72);
    p.setPen(QColor(250, 225, 130));
    p.setFont(font(40, true));
    p.drawText(QRect(230, 60, 240, 60), Qt::AlignCenter, QStringLiteral("Velnoras"));
    p.setPen(Qt::white);
    p.setFont(font(17));
    p.drawText(QRect(230, 120, 240, 80), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("Квалиметрия и управление качеством"));
    return image;
}

QImage chartPicture(int chapter, const QString& caption)
{
    QImage image(480, 260, QImage::Format_RGB32);
    image.fill(QColor(252, 250, 243));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setFont(font(15, true));
    p.drawText(QRect(10, 6, 460, 40), Qt::AlignCenter | Qt::TextWordWrap, caption);

    const QRect plot(50, 50, 410, 170);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setFont(font(10));
    const QStringList names{QStringLiteral("Надёжность"), QStringLiteral("Эргономика"),
                            QStringLiteral("Экология"), QStringLiteral("Эстетика"),
                            QStringLiteral("Экономичность")};
    const double hueBase = (chapter * 41) % 360;
    for (int bar = 0; bar < names.size(); ++bar) {
        const double value = indicator(chapter, bar);
        const int width = 56;
        const int x = plot.left() + 14 + bar * 80;
        // At the highest value, 1.00, a bar takes 160 of the plot's 170 pixels.
        const int height = int(value * (plot.height() - 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(int(hueBase + bar * 30) % 360, 150, 200));
        p.drawRect(x, plot.bottom() - height, width, height);
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRect(x - 11, plot.bottom() + 4, width + 22, 18), Qt::AlignCenter, names.at(bar));
        p.drawText(QRect(x, plot.bottom() - height - 18, width, 16), Qt::AlignCenter,
                   QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    return image;
}

QImage diagramPicture(const QString& caption, const QStringList& parts)
{
    QImage image(520, 280, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF top(110, 14, 300, 70);
    p.setPen(QPen(QColor(30, 60, 110), 2));
    p.setBrush(QColor(255, 226, 150));
    p.drawRoundedRect(top, 10, 10);
    p.setPen(QColor(20, 20, 20));
    p.setFont(font(14, true));
    p.drawText(top.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, caption);

    const int count = int(parts.size());
    // The boxes share what is left after two 10-pixel margins and the 12-pixel gaps: three parts
    // get (500 - 24) / 3, about 158.7 each, and four get 116. With no parts the loop does not run
    // and only the caption box is drawn.
    const double width = (520.0 - 20 - (count - 1) * 12) / count;
    p.setFont(font(12));
    for (int i = 0; i < count; ++i) {
        const QRectF box(10 + i * (width + 12), 180, width, 80);
        p.setPen(QPen(QColor(30, 60, 110), 1.6));
        // The arrow fills its head with the current pen colour, so the pen is set first. It ends 2
        // pixels above the box, which keeps the tip clear of the box drawn next.
        arrow(p, QPointF(top.center().x(), top.bottom()), QPointF(box.center().x(), box.top() - 2));
        p.setBrush(QColor::fromHsv((200 + i * 40) % 360, 70, 245));
        p.drawRoundedRect(box, 8, 8);
        p.setPen(QColor(20, 20, 20));
        p.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap, parts.at(i));
    }
    return image;
}

QImage questionPicture(int chapter)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(QColor(252, 250, 243));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 100, 0), 3));
    p.setBrush(QColor(250, 170, 40));
    p.drawEllipse(QRectF(20, 20, 160, 160));
    p.setPen(Qt::white);
    p.setFont(font(110, true));
    p.drawText(QRect(20, 14, 160, 160), Qt::AlignCenter, QStringLiteral("?"));
    p.setPen(QColor(120, 60, 0));
    p.setFont(font(20, true));
    p.drawText(QRect(120, 150, 70, 40), Qt::AlignCenter, QString::number(chapter));
    return image;
}

QImage runPicture()
{
    QImage image(529, 337, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 337);
    sky.setColorAt(0, QColor(150, 200, 250));
    sky.setColorAt(0.75, QColor(230, 240, 250));
    // Two stops only 0.01 apart turn sky into grass almost at once, which makes a horizon about
    // 253 pixels down.
    sky.setColorAt(0.76, QColor(120, 170, 90));
    sky.setColorAt(1, QColor(90, 140, 60));
    p.fillRect(image.rect(), sky);

    // A runner in mid-stride, with lines of speed behind.
    p.setPen(QPen(QColor(200, 60, 40), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF hip(270, 190), shoulder(290, 120);
    p.drawLine(hip, shoulder);
    p.drawLine(hip, QPointF(320, 230));
    p.drawLine(QPointF(320, 230), QPointF(310, 280));
    p.drawLine(hip, QPointF(235, 240));
    p.drawLine(QPointF(235, 240), QPointF(190, 250));
    p.drawLine(shoulder, QPointF(330, 150));
    p.drawLine(QPointF(330, 150), QPointF(350, 120));
    p.drawLine(shoulder, QPointF(250, 150));
    p.drawLine(QPointF(250, 150), QPointF(230, 180));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 190, 150));
    p.drawEllipse(QPointF(300, 90), 20, 20);
    p.setPen(QPen(QColor(255, 255, 255), 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(90 + i * 10, 130 + i * 30), QPointF(180 + i * 10, 130 + i * 30));
    return image;
}

QImage videoFrame(QSize size, double second, double length)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, size.width(), size.height());
    background.setColorAt(0, QColor(20, 40, 80));
    background.setColorAt(1, QColor(60, 110, 170));
    p.fillRect(image.rect(), background);

    // Progress from 0 to 1, which drives the bars. The dial uses plain seconds instead, so its
    // speed does not depend on the length. The length must not be zero.
    const double t = second / length;
    const double h = size.height();
    const double w = size.width();
    // The sine keeps the fraction between 0.05 and 0.95, inside the dial's scale.
    dial(p, QPointF(w * 0.27, h * 0.52), h * 0.3, 0.5 + 0.45 * qSin(second * 1.7));

    // Bars that rise one after another: indicators being measured.
    const QRectF plot(w * 0.53, h * 0.25, w * 0.42, h * 0.55);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (int bar = 0; bar < 5; ++bar) {
        // A bar takes a sixth of the film to rise and starts 0.8 / 6 of it after the one before:
        // bar 4 starts at about 0.53 and is full at 0.70, so the rest of the film shows the
        // finished chart.
        const double grow = qBound(0.0, t * 6 - bar * 0.8, 1.0);
        const double height = plot.height() * indicator(3, bar) * grow;
        // Each bar gives up 10 pixels of its fifth for the gap, so the frame must be wider than
        // about 119 pixels for the bars to have any width.
        const double bw = plot.width() / 5 - 10;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(30 + bar * 45, 170, 240));
        p.drawRect(QRectF(plot.left() + 5 + bar * (bw + 10), plot.bottom() - height, bw, height));
    }

    p.setPen(Qt::white);
    p.setFont(font(int(h * 0.065), true));
    p.drawText(QRectF(0, h * 0.03, w, h * 0.12), Qt::AlignCenter, QStringLiteral("Измерение качества"));
    p.setFont(font(int(h * 0.05)));
    const int whole = int(second);
    p.drawText(QRectF(0, h * 0.86, w * 0.96, h * 0.1), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1:%2")
                   .arg(whole / 60, 2, 10, QLatin1Char('0'))
                   .arg(whole % 60, 2, 10, QLatin1Char('0')));
    return image;
}

} // namespace demo
