// Draws the textbook's pictures that never change, once, when the program is built:
// drawing the splash took longer than everything else its first window does.
// Usage: drawpictures FOLDER

#include "app/builtinpicture.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// A column of numbers written in several bases, the textbook's subject at a glance.
void drawNumberRain(QPainter& p, const QRect& area, const QColor& colour, int offset)
{
    static const char* const samples[] = {"1011", "0x1F", "777", "255", "11111111", "FF",  "12", "1010",
                                          "0o17", "A3",   "64",  "101", "7E",       "100", "3F", "110"};
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(qMax(10, area.height() / 14));
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    const int step = font.pixelSize() + font.pixelSize() / 2;
    int row = 0;
    for (int y = area.top() + step; y < area.bottom(); y += step, ++row) {
        const int x = area.left() + ((row * 37 + offset * 13) % qMax(1, area.width() / 2));
        p.drawText(QPoint(x, y), QString::fromLatin1(samples[(row + offset) % 16]));
    }
}

// Digits of several bases around a title area.
QImage splashPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1E, 0x3A, 0x6E));
    sky.setColorAt(1, QColor(0x4A, 0x7B, 0xC0));
    p.fillRect(image.rect(), sky);
    drawNumberRain(p, QRect(0, 0, size.width() / 2, size.height()), QColor(255, 255, 255, 60), 1);
    drawNumberRain(p, QRect(size.width() / 2, 0, size.width() / 2, size.height()), QColor(255, 255, 255, 60),
                   5);

    // The same number in three bases, the subject of the book.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(12, size.height() / 9));
    font.setBold(true);
    p.setFont(font);
    const QRect band(0, size.height() * 2 / 5, size.width(), size.height() / 3);
    p.fillRect(band, QColor(255, 255, 255, 200));
    p.setPen(QColor(0x1E, 0x3A, 0x6E));
    p.drawText(band, Qt::AlignCenter, QStringLiteral("25₁₀ = 11001₂ = 31₈ = 19₁₆"));

    font.setPixelSize(qMax(10, size.height() / 16));
    font.setBold(false);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, band.bottom(), size.width(), size.height() - band.bottom()), Qt::AlignCenter,
               QStringLiteral("Системы счисления"));
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    // The splash window's size.
    return plat::drawPicturesInto(
        argc, argv, {{QStringLiteral("splash.pixels"), [] { return splashPicture(QSize(406, 247)); }}});
}
