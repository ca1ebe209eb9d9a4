// The picture loader on pictures drawn here: each known extension decodes, and every
// refusal says what is wrong with which file.

#include "app/error.h"
#include "media/pictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace plat;

class TestMediaPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Left half red, right half blue: enough to tell a real decode from a blank image.
    static QImage drawing()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 20, 30, Qt::red);
        painter.fillRect(20, 0, 20, 30, Qt::blue);
        return image;
    }

    void writeBytes(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QImage image = drawing();
        QVERIFY(image.save(path("drawing.jpg"), "JPEG", 95));
        QVERIFY(image.save(path("DRAWING.JPEG"), "JPEG", 95));
        QVERIFY(image.save(path("drawing.bmp"), "BMP"));
        QVERIFY(image.save(path("drawing.png"), "PNG"));
        QVERIFY(image.save(path("drawing.tif"), "PNG")); // decodable, but not by its name
        QVERIFY(image.save(path("really-png.jpg"), "PNG"));
        writeBytes("broken.jpg", "\xff\xd8\xff\xe0 this is where a picture would be");
        writeBytes("broken.bmp", "BM and nothing else");
        writeBytes("empty.png", {});
        QVERIFY(QDir(m_dir.path()).mkdir("folder.jpg"));
    }

    void loadsByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg") << "drawing.jpg";
        QTest::newRow("JPEG in capitals") << "DRAWING.JPEG";
        QTest::newRow("bmp") << "drawing.bmp";
        QTest::newRow("png") << "drawing.png";
    }

    void loadsByExtension()
    {
        QFETCH(QString, name);
        const QImage image = loadPicture(path(name));
        QCOMPARE(image.size(), QSize(40, 30));
        // JPEG is lossy: compare colours loosely, away from the edge between them.
        const QColor left = image.pixelColor(5, 15), right = image.pixelColor(35, 15);
        QVERIFY2(left.red() > 200 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.blue() > 200 && right.red() < 60, qPrintable(right.name()));
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // %1 is the full path

        QTest::newRow("unknown extension") << "drawing.tif"
                                           << "Неизвестный формат рисунка: %1";
        QTest::newRow("no extension") << "drawing"
                                      << "Неизвестный формат рисунка: %1";
        QTest::newRow("missing") << "absent.jpg"
                                 << "Не найден файл рисунка: %1";
        QTest::newRow("folder with a picture's name") << "folder.jpg"
                                                      << "Не найден файл рисунка: %1";
        QTest::newRow("corrupt jpeg") << "broken.jpg"
                                      << "Не удалось прочитать рисунок: %1 (";
        QTest::newRow("corrupt bmp") << "broken.bmp"
                                     << "Не удалось прочитать рисунок: %1 (";
        QTest::newRow("empty file") << "empty.png"
                                    << "Не удалось прочитать рисунок: %1 (";
        // The extension decides the decoder; the content is not sniffed.
        QTest::newRow("png content named jpg") << "really-png.jpg"
                                               << "Не удалось прочитать рисунок: %1 (";
    }

    void refuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString expected = message.arg(path(name));
        try {
            loadPicture(path(name));
            QFAIL("the picture was loaded");
        } catch (const Error& e) {
            // A decode failure goes on with the reader's own reason in brackets.
            if (expected.endsWith('('))
                QVERIFY2(e.message().startsWith(expected) && e.message().endsWith(')'),
                         qPrintable(e.message()));
            else
                QCOMPARE(e.message(), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestMediaPictures)
#include "tst_media_pictures.moc"
