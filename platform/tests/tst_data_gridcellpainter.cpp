/*
 * Paints cell text into an image, compares the inked columns with those Qt's own text drawing
 * leaves for the same cell, and then checks how stored dates are displayed. One helper prepares
 * the same canvas, pen and font for both painters, so a difference comes from how they place or
 * cut the text. Another reduces an image to its first and last dark column, and the tests compare
 * these instead of pixels. Each data method fills the rows that Qt Test feeds one by one to the
 * slot of the same name without _data.
 */
#include "data/gridcellpainter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QtTest>

namespace {

// QRect::right() is left + width - 1, here 10 + 120 - 1 = 129, so the canvas is 189 columns wide.
// The 10 columns left of the cell and the 59 right of it stay white unless text spills over an
// edge.
const QRect Area(10, 4, 120, 20);
const QSize Canvas(Area.right() + 60, Area.bottom() + 8);

// A white canvas with what paint draws on it in black, in the application's font.
template <typename Paint> QImage drawn(Paint paint)
{
    QImage image(Canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    const QFont font = QApplication::font();
    painter.setFont(font);
    paint(painter, font);
    return image;
}

// The columns holding any ink, as [first, last]; {-1, -1} for none.
std::pair<int, int> inkColumns(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Faint antialiased fringes stay above this grey level and do not count as ink. One
            // dark pixel settles the column, so the break goes on to the next x.
            if (qGray(image.pixel(x, y)) < 160) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

QImage drawnByCellPainter(const QString& text, Qt::Alignment horizontal)
{
    return drawn([&](QPainter& painter, const QFont& font) {
        plat::CellTextPainter cells;
        cells.draw(&painter, Area, horizontal, font, text);
    });
}

// What Qt's own text layout draws for the same cell.
QImage drawnByTextLayout(const QString& text, Qt::Alignment horizontal)
{
    return drawn([&](QPainter& painter, const QFont& font) {
        // elidedText returns a text that fits in the 120 pixels unchanged, so this one path serves
        // the short and the long rows.
        painter.drawText(Area, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                         QFontMetrics(font).elidedText(text, Qt::ElideRight, Area.width()));
    });
}

} // namespace

class GridCellPainterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textStaysInItsCellWhereTheTextLayoutPutsIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::newRow("fits, left") << "Аспирин" << int(Qt::AlignLeft);
        QTest::newRow("fits, right") << "20.04.2008" << int(Qt::AlignRight);
        QTest::newRow("too wide, cut") << "Уральский химико-фармацевтический завод" << int(Qt::AlignLeft);
        QTest::newRow("too wide, right") << "Acidum acetylsalicylicum et coffeinum" << int(Qt::AlignRight);
        QTest::newRow("needs shaping, cut") << "שלום עולם שלום עולם שלום עולם שלום" << int(Qt::AlignLeft);
    }

    void textStaysInItsCellWhereTheTextLayoutPutsIt()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        const auto horizontal = Qt::Alignment(alignment);
        const auto [first, last] = inkColumns(drawnByCellPainter(text, horizontal));
        QVERIFY2(first >= 0, "nothing drawn");
        // Never past the cell's edges, whatever the text.
        QVERIFY2(first >= Area.left() - 1, qPrintable(QString::number(first)));
        // With right() at 129, ink in column 130 still passes and ink in 131 fails.
        QVERIFY2(last <= Area.right() + 1, qPrintable(QString::number(last)));
        // Where the ordinary layout draws it, cut or not, give or take the rounding of a
        // few glyph advances.
        const auto [layoutFirst, layoutLast] = inkColumns(drawnByTextLayout(text, horizontal));
        QVERIFY2(qAbs(first - layoutFirst) <= 3,
                 qPrintable(QStringLiteral("%1 / %2").arg(first).arg(layoutFirst)));
        QVERIFY2(qAbs(last - layoutLast) <= 3,
                 qPrintable(QStringLiteral("%1 / %2").arg(last).arg(layoutLast)));
    }

    void emptyTextDrawsNothing()
    {
        QCOMPARE(inkColumns(drawnByCellPainter(QString(), Qt::AlignLeft)), std::make_pair(-1, -1));
    }

    void isoDatesShowInTheGivenFormat_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ISO date") << QVariant("2008-04-20") << "20.04.2008";
        QTest::newRow("date and time") << QVariant("2008-04-20T13:45:00") << "20.04.2008";
        QTest::newRow("blank") << QVariant() << "";
        QTest::newRow("not a date") << QVariant("к весне") << "к весне";
        // 30 February parses as no date, so the stored text comes back unchanged instead of being
        // blanked or moved to 1 March.
        QTest::newRow("impossible date") << QVariant("2008-02-30") << "2008-02-30";
    }

    void isoDatesShowInTheGivenFormat()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        const plat::IsoDateCellDelegate dates(QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(dates.displayText(stored, QLocale()), shown);
    }
};

QTEST_MAIN(GridCellPainterTest)
#include "tst_data_gridcellpainter.moc"
