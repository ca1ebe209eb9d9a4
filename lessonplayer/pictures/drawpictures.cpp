// Draws the lesson player's pictures that never change, once, when the program is built:
// drawing the splash took longer than everything else its first window does.
// Usage: drawpictures FOLDER

#include "app/builtinpicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Our own splash picture: a linked list of four nodes over a dark blue ground, with the
// lesson's title.
QImage splashPicture()
{
    // RGB32 has no alpha and a new QImage holds uninitialised pixels, so the gradient has to cover
    // the whole rectangle before anything else is drawn.
    QImage image(804, 567, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0, QColor(0x10, 0x2a, 0x5c));
    ground.setColorAt(1, QColor(0x2f, 0x6d, 0xb5));
    p.fillRect(image.rect(), ground);

    QFont title;
    // Sizes are in pixels, not points, so the text keeps its proportion to the fixed canvas at any
    // resolution.
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, image.width(), 70), Qt::AlignCenter, QStringLiteral("Линейные списки"));
    QFont sub;
    sub.setPixelSize(22);
    p.setFont(sub);
    p.setPen(QColor(0xd8, 0xe6, 0xff));
    p.drawText(QRect(0, 130, image.width(), 40), Qt::AlignCenter,
               QStringLiteral("Обучающая программа с самопроверкой"));

    const QStringList values{QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("30"),
                             QStringLiteral("5")};
    const int top = 250, w = 120, h = 70, gap = 60;
    // Centres the row: four boxes of 120 and three gaps of 60 make 660, and (804 - 660) / 2 puts
    // the first box at 72, the others at 252, 432 and 612.
    int x = (image.width() - (values.size() * w + (values.size() - 1) * gap)) / 2;
    QFont node;
    node.setPixelSize(26);
    node.setBold(true);
    for (int i = 0; i < values.size(); ++i) {
        const QRect box(x, top, w, h);
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(QColor(0xff, 0xf3, 0xb0));
        p.drawRoundedRect(box, 10, 10);
        // The left two thirds, 80 pixels, hold the value; the remaining 40 hold the link, whose
        // middle is at five sixths of the width, 100.
        p.drawLine(box.left() + w * 2 / 3, box.top(), box.left() + w * 2 / 3, box.bottom());
        p.setFont(node);
        p.setPen(QColor(0x10, 0x2a, 0x5c));
        p.drawText(QRect(box.left(), box.top(), w * 2 / 3, h), Qt::AlignCenter, values[i]);
        const QPointF from(box.left() + w * 5 / 6, box.center().y());
        p.setPen(QPen(QColor(0xff, 0x80, 0x40), 4));
        if (i + 1 < values.size()) {
            // QRect::right() is left + width - 1, so the first arrow ends at 191 + 60 - 4 = 247,
            // just short of the next box at 252.
            const QPointF to(box.right() + gap - 4, from.y());
            p.drawLine(from, to);
            QPainterPath head;
            head.moveTo(to);
            head.lineTo(to.x() - 14, to.y() - 8);
            head.lineTo(to.x() - 14, to.y() + 8);
            head.closeSubpath();
            p.fillPath(head, QColor(0xff, 0x80, 0x40));
        } else {
            // The last node has no successor; its nil is written with the orange pen set above.
            p.setFont(sub);
            p.drawText(QRect(box.left() + w * 2 / 3, box.top(), w / 3, h), Qt::AlignCenter,
                       QStringLiteral("nil"));
        }
        x += w + gap;
    }
    p.setFont(sub);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 380, image.width(), 40), Qt::AlignCenter,
               QStringLiteral("Дважды щёлкните по картинке, чтобы начать"));
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    // The picture goes in as a callable, not as a finished image: drawing text needs a
    // QGuiApplication, and none exists yet at this point.
    return plat::drawPicturesInto(argc, argv,
                                  {{QStringLiteral("splash.pixels"), [] { return splashPicture(); }}});
}
