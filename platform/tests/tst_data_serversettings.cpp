// The course folder's server.conf: what a teacher writes there becomes a libpq
// connection string, or a message naming the file and the line.

#include "app/error.h"
#include "data/serversettings.h"
#include "sqlitefixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <libpq-fe.h>

using testsql::errorOf;

namespace {

// The keywords and values a connection string gives libpq, as "key=value" lines: what
// the server will really be asked for.
QString asLibpqReadsIt(const QString& connectionString)
{
    // On failure libpq allocates this text itself, so it is copied into a QString first and then
    // released with PQfreemem.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.toUtf8().constData(), &error);
    if (!options) {
        const QString message = QString::fromUtf8(error);
        PQfreemem(error);
        return QStringLiteral("<unreadable: %1>").arg(message);
    }
    QStringList out;
    // The array ends at an entry whose keyword is null. PQconninfoParse fills in no defaults, so
    // val stays null for each option the string did not set, and those are skipped.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) out << QString::fromUtf8(o->keyword) + QLatin1Char('=') + QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs goodFiles, badFiles and passwordsOnTheCommandLine once per row of the matching
// _data slot. The first two write their row to a fresh folder through folderWith; the third needs
// no file, because refusePassword takes the string itself.
class TestServerSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the folders, so no row can read a server.conf left by an earlier one.
    int m_folderNo = 0;

    // Writes the bytes untranslated, without the Text flag, so CR LF, a BOM or invalid UTF-8 reach
    // the parser exactly as the row gives them. The file is flushed and closed when f goes out of
    // scope, before the caller reads it.
    QString folderWith(const QByteArray& contents)
    {
        const QString folder = m_dir.filePath(QStringLiteral("курс %1").arg(++m_folderNo));
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QString::fromLatin1(plat::ServerSettingsFile)));
        f.open(QIODevice::WriteOnly);
        f.write(contents);
        return folder;
    }

private Q_SLOTS:
    // The read column holds the expected settings in the form asLibpqReadsIt returns, one
    // key=value per line.
    void goodFiles_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain")
            << QByteArray("host = school-server\nport = 5433\ndbname = courseware\nuser = class7\n")
            << "host=school-server\nport=5433\ndbname=courseware\nuser=class7";
        QTest::newRow("comments, blanks, CR LF, BOM")
            << QByteArray("\xEF\xBB\xBF# сервер школы\r\n\r\n   # отступ\r\nhost=10.0.0.5\r\ndbname = reg  # "
                          "база класса\r\n")
            << "host=10.0.0.5\ndbname=reg";
        // Backslashes are literal even inside quotes: the file holds two before root.crt and libpq
        // must get two. Either quote character may enclose a value, and the other kind is then
        // ordinary text.
        QTest::newRow("spaces, quotes, backslashes, Cyrillic")
            << QByteArray("dbname = 'курс 7 \"А\"'\nsslrootcert = \"/etc/ssl/my certs/o'k\\\\root.crt\"\n"
                          "application_name = журнал # класс\n")
            << "dbname=курс 7 \"А\"\nsslrootcert=/etc/ssl/my certs/o'k\\\\root.crt\napplication_name=журнал";
        // A # opens a comment after a space, as in "reg  # ..." above, but here it follows a
        // letter and belongs to the value.
        QTest::newRow("a # inside a word stays") << QByteArray("service = class#7\n") << "service=class#7";
        // HOST in capitals must come out as host, so key names are matched without regard to case.
        QTest::newRow("every key") << QByteArray(
                                          "HOST = h\nhostaddr = 10.0.0.1\nport = 1\ndbname = d\nuser = u\n"
                                          "sslmode = require\nsslrootcert = r\nconnect_timeout = 9\n"
                                          "service = s\napplication_name = a\n")
                                   << "service=s\nhost=h\nhostaddr=10.0.0.1\nport=1\ndbname=d\nuser=u\n"
                                      "connect_timeout=9\napplication_name=a\nsslmode=require\nsslrootcert=r";
    }
    void goodFiles()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, read);
        const std::optional<QString> settings = plat::readServerSettings(folderWith(contents));
        // Must come before the dereference below: a failed QVERIFY returns from the slot.
        QVERIFY(settings);
        // Only what the file says, in the order libpq lists its keywords.
        QStringList expected = read.split(QLatin1Char('\n'));
        QStringList got = asLibpqReadsIt(*settings).split(QLatin1Char('\n'));
        // Both lists are sorted, so a row passes whatever order the keywords come in.
        expected.sort();
        got.sort();
        QCOMPARE(got, expected);
    }

    // Line numbers count from 1. A line of 0 marks an error about the file as a whole, whose
    // message carries no line number.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("what");
        QTest::newRow("unknown key") << QByteArray("dbname = d\n# x\nhots = school\n") << 3
                                     << "неизвестный параметр «hots»";
        QTest::newRow("no equals sign")
            << QByteArray("dbname d\n") << 1 << "ожидается строка вида «параметр = значение»";
        QTest::newRow("no key") << QByteArray("dbname = d\n = x\n") << 2
                                << "ожидается строка вида «параметр = значение»";
        QTest::newRow("password") << QByteArray("dbname = d\npassword = Sekret-123\n") << 2
                                  << "пароль не хранится в папке курса";
        QTest::newRow("passfile") << QByteArray("passfile = /home/u/.pgpass\ndbname = d\n") << 1
                                  << "пароль не хранится в папке курса";
        QTest::newRow("empty value") << QByteArray("dbname = d\nhost =\n") << 2
                                     << "у параметра «host» нет значения";
        QTest::newRow("twice") << QByteArray("dbname = d\nhost = a\nhost = b\n") << 3
                               << "параметр «host» уже задан в строке 2";
        QTest::newRow("open quote") << QByteArray("dbname = 'd\n") << 1 << "кавычка значения не закрыта";
        QTest::newRow("text after quote")
            << QByteArray("dbname = 'd' x\n") << 1 << "после закрывающей кавычки";
        QTest::newRow("windows-1251") << QByteArray("dbname = d\nhost = \xF1\xE5\xF0\xE2\xE5\xF0\n") << 2
                                      << "текст не в кодировке UTF-8";
        // The service-only file in goodFiles is accepted without dbname, so this error is for
        // files that give neither.
        QTest::newRow("no database") << QByteArray("host = h\nuser = u\n") << 0 << "не указана база данных";
        QTest::newRow("empty file") << QByteArray() << 0 << "не указана база данных";
    }
    void badFiles()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, line);
        QFETCH(QString, what);
        const QString folder = folderWith(contents);
        // The name is spelled out here while folderWith uses plat::ServerSettingsFile, so changing
        // the constant makes these rows fail.
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("server.conf"));
        const QString message = errorOf([&] { plat::readServerSettings(folder); });
        const QString where =
            line > 0 ? QStringLiteral("Файл настроек сервера %1, строка %2: ").arg(path).arg(line)
                     : QStringLiteral("Файл настроек сервера %1: ").arg(path);
        // Only the start of the message is compared, so what may be just the opening words of the
        // explanation.
        QVERIFY2(message.startsWith(where + what), qPrintable(message));
        // A message must not repeat the password it rejects, since it may be shown or logged.
        QVERIFY(!message.contains(QStringLiteral("Sekret-123")));
        if (what.startsWith(QStringLiteral("пароль"))) QVERIFY(message.contains(QStringLiteral("~/.pgpass")));
    }

    // A folder without server.conf gives an empty optional and no error, whereas one that exists
    // but cannot be read is an error. The root of m_dir serves for the first case because
    // folderWith writes only into subfolders.
    void noFileNoServer()
    {
        QVERIFY(!plat::readServerSettings(m_dir.path()));
        const QString folder = m_dir.filePath("folder-as-file");
        // Makes server.conf a directory, which cannot be opened as a file even by a user who
        // bypasses permission checks.
        QDir().mkpath(QDir(folder).filePath("server.conf"));
        QVERIFY(errorOf([&] { plat::readServerSettings(folder); }).contains(QStringLiteral("не читается")));
    }

    void passwordsOnTheCommandLine_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<bool>("refused");
        QTest::newRow("keywords") << "host=h dbname=d" << false;
        QTest::newRow("password keyword") << "host=h dbname=d password=Sekret-123" << true;
        QTest::newRow("address with password") << "postgresql://u:Sekret-123@h/d" << true;
        QTest::newRow("address without") << "postgresql://u@h/d" << false;
        // An empty password gives nothing away, so it is let through.
        QTest::newRow("empty password") << "host=h password=''" << false;
    }
    void passwordsOnTheCommandLine()
    {
        QFETCH(QString, connectionString);
        QFETCH(bool, refused);
        const QString message = errorOf([&] { plat::refusePassword(connectionString); });
        // errorOf returns this marker when nothing was thrown, so the left side is true exactly
        // when the string was refused.
        QCOMPARE(message != QStringLiteral("<no error>"), refused);
        QVERIFY(!message.contains(QStringLiteral("Sekret-123")));
        if (refused) QVERIFY(message.contains(QStringLiteral("~/.pgpass")));
    }
};

// Runs the slots under QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_data_serversettings.moc"
