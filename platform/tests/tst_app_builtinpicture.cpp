// Pictures drawn when a program is built, written to a file and read back from its bytes
// the way a program reads them from its resources.

#include "app/builtinpicture.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace plat;

namespace {

// The fill and the half-transparent pen (alpha 200) give opaque, blended and clear pixels where
// the format has alpha. In RGB888 a row holds 37 * 3 = 111 bytes, which QImage pads to 112, so a
// writer that ignored the padding would shift the rows.
QImage drawnPicture(QImage::Format format)
{
    QImage image(37, 21, format); // an odd width: rows are not a round number of bytes
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 18, 21, QColor(0x10, 0x2a, 0x5c));
    p.setPen(QColor(255, 128, 64, 200));
    p.drawLine(0, 20, 36, 0);
    return image;
}

} // namespace

class TestBuiltInPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call overwrites the same file, so the bytes must be read before the next call. A
    // failure comes back as an empty array, which callers check first.
    QByteArray saved(const QImage& image)
    {
        const QString file = m_dir.filePath(QStringLiteral("picture.pixels"));
        QString error;
        if (!saveBuiltInPicture(image, file, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("offset"); // where the bytes start in memory
        QTest::newRow("opaque") << int(QImage::Format_RGB32) << 0;
        QTest::newRow("with transparency") << int(QImage::Format_ARGB32_Premultiplied) << 0;
        QTest::newRow("another format is converted") << int(QImage::Format_RGB888) << 0;
        // One byte put in front makes the picture start one past the beginning of the buffer.
        QTest::newRow("bytes not aligned for pixels") << int(QImage::Format_RGB32) << 1;
    }

    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(int, offset);
        const QImage original = drawnPicture(QImage::Format(format));
        const QByteArray bytes = saved(original);
        QVERIFY(!bytes.isEmpty());
        QByteArray shifted(offset, '\0');
        shifted += bytes;
        // The view points into shifted without copying, which keeps the odd start address.
        const QImage read = pictureFromPixels(QByteArrayView(shifted).sliced(offset));
        QVERIFY(!read.isNull());
        QCOMPARE(read.size(), original.size());
        // The reader chooses the format; the original is converted to it, so only pixel values are
        // compared.
        const QImage expected = original.convertToFormat(read.format());
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x)
                QCOMPARE(read.pixel(x, y), expected.pixel(x, y));
    }

    void damagedBytesGiveNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = saved(drawnPicture(QImage::Format_RGB32));
        QVERIFY(!good.isEmpty());
        // Writing to a copy detaches it, so good stays intact for the later rows.
        QByteArray wrongMagic = good;
        wrongMagic[0] = 'X';
        QByteArray hugeWidth = good;
        const quint32 width = 1u << 20;
        // The width is at byte 8 and the height at byte 12, in the machine's own byte order.
        std::memcpy(hugeWidth.data() + 8, &width, sizeof width);
        QByteArray noRows = good;
        const quint32 zero = 0;
        std::memcpy(noRows.data() + 12, &zero, sizeof zero);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header cut short") << good.left(10);
        QTest::newRow("pixels cut short") << good.left(good.size() - 1);
        QTest::newRow("bytes left over") << good + QByteArray(4, '\0');
        // Eight bytes repeated 40 times make 320, so the data is not merely too short for a
        // header.
        QTest::newRow("not a picture file") << QByteArray("\x89PNG\r\n\x1a\n").repeated(40);
        QTest::newRow("wrong magic") << wrongMagic;
        QTest::newRow("width out of range") << hugeWidth;
        QTest::newRow("no rows") << noRows;
    }

    void damagedBytesGiveNoPicture()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(pictureFromPixels(bytes).isNull());
    }

    void missingResourceGivesNoPicture()
    {
        QVERIFY(builtInPicture(QStringLiteral(":/pictures/no-such.pixels")).isNull());
    }

    void unwritableFileIsReported()
    {
        QString error;
        // The missing folder must make the save fail with a message.
        QVERIFY(!saveBuiltInPicture(drawnPicture(QImage::Format_RGB32),
                                    m_dir.filePath(QStringLiteral("no-such-folder/picture.pixels")), &error));
        QVERIFY(!error.isEmpty());
    }
};

// No GUI application is needed: lines and fills on a QImage use neither a window system nor fonts.
QTEST_GUILESS_MAIN(TestBuiltInPicture)
#include "tst_app_builtinpicture.moc"
