// The book's search: Russian word forms found by their stem, pages read as the page view
// reads them (web archives of every kind, plain pages in either charset), snippets, and the
// index following the folder's files and kept out of the folder.

#include "app/error.h"
#include "search/bookindex.h"
#include "search/pagetext.h"
#include "search/wordstems.h"
#include "web/archive/mhtwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace plat;

namespace {

// encode() hands back a lazy proxy that refers to the encoder; the QByteArray return type makes
// the conversion run here, while the local encoder still exists. Returning auto would break that.
QByteArray cp1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// The script and the style are bait: the script holds «дробь» and "var", the style holds "color".
// If script text were indexed, a search for «дробь» would also find utf8.htm and browser.mhtml,
// which have no such word in their visible text. The three-argument arg() fills all the places in
// one pass, so a percent sign in the title or body is not taken for a placeholder.
QString pageHtml(const QString& title, const QString& body, const QString& head = {})
{
    return QStringLiteral("<html><head>%1<title>%2</title><style>p { color: red }</style>"
                          "<script>var дробь = 1;</script></head><body>%3</body></html>")
        .arg(head, title, body);
}

// Makes the parent folders first, so a name such as «Глава/cp1251bare.htm» works in a fresh
// folder. Truncate lets the same call replace a page with a shorter one and leave no tail of the
// old text. It has to return void, since a failed QVERIFY2 returns without a value, and it leaves
// only this helper, not the test that called it. The bytes reach the disk when the QFile goes out
// of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// A book of every kind of page the two programs keep.
void writeBook(const QString& folder)
{
    // The tests count on exactly five pages here: update() is expected to report 5 read, and the
    // row for «систему» lists all five by name. A page added to or taken from this book changes
    // those numbers and lists too.
    const QDir dir(folder);
    // The two entities serve two checks: pageText() wants them decoded to "&" and "<", and the
    // snippet test wants them escaped again. «Числа» stands here once and is the word that
    // followsChanges() swaps for another of the same length.
    writeFile(dir.filePath(QStringLiteral("utf8.htm")),
              pageHtml(QStringLiteral("Двоичная система"),
                       QStringLiteral("<h1>Двоичная система</h1><p>Числа записывают цифрами 0 и 1. "
                                      "Сложение &amp; вычитание; a &lt; b.</p>"),
                       QStringLiteral("<meta charset=\"utf-8\">"))
                  .toUtf8());
    // The charset is named only in the http-equiv meta tag, inside bytes that are themselves
    // windows-1251.
    writeFile(dir.filePath(QStringLiteral("cp1251meta.html")),
              cp1251(pageHtml(QStringLiteral("Перевод дробей"),
                              QStringLiteral("<p>Перевод дроби из десятичной системы в двоичную.</p>"),
                              QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                             "charset=windows-1251\">"))));
    // No charset and no title element: the reader has to settle the encoding from the bytes and
    // take the title from the h2 heading. Lying in a sub-folder, the page also proves that the
    // folder is walked in depth and that hits carry a path relative to the book.
    writeFile(dir.filePath(QStringLiteral("Глава/cp1251bare.htm")),
              cp1251(QStringLiteral("<html><body><h2>Восьмеричная система</h2><p>Каждая восьмеричная "
                                    "цифра — три двоичных разряда. Ёмкость разряда.</p></body></html>")));

    // The HTML has no meta tag, so the charset is known only from the archive part that wraps it.
    MhtOutputPart office{"text/html",
                         "windows-1251",
                         QStringLiteral("file:///C:/Книга/Doc2.htm"),
                         {},
                         cp1251(pageHtml(QStringLiteral("Шестнадцатеричная система"),
                                         QStringLiteral("<p>Шестнадцатеричные цифры: от 0 до F. Дробями "
                                                        "здесь не занимаемся.</p>"))),
                         MhtEncoding::QuotedPrintable};
    // A part that is not text, beside the page: it must add neither a page to the count nor words
    // to the index. The length of 26 is the 25 characters of the literal and its closing zero.
    MhtOutputPart picture{"image/png",
                          {},
                          QStringLiteral("file:///C:/Книга/Doc2_files/image001.png"),
                          {},
                          QByteArray("\x89PNG not really a picture", 26)};
    MhtWriteOptions officeOptions;
    officeOptions.preamble = "This is a multi-part message in MIME format.\r\n";
    writeMhtFile(dir.filePath(QStringLiteral("Doc2.mht")), {office, picture}, officeOptions);

    // The counterpart of the office archive: UTF-8 in base64, again with no charset in the HTML
    // itself. «столбиком» occurs in no other page of the book, so the tests use it to ask for this
    // page alone.
    MhtOutputPart browser{"text/html",
                          "utf-8",
                          QStringLiteral("http://example.org/book/p.html"),
                          {},
                          pageHtml(QStringLiteral("Арифметика"),
                                   QStringLiteral("<p>Сложение двоичных чисел столбиком: эту систему "
                                                  "знает каждый.</p>"))
                              .toUtf8(),
                          MhtEncoding::Base64};
    MhtWriteOptions browserOptions;
    // Bare LF instead of CRLF, so the archive reader is also tried on files with Unix line ends.
    browserOptions.lineEnd = "\n";
    browserOptions.snapshotLocation = browser.location;
    writeMhtFile(dir.filePath(QStringLiteral("browser.mhtml")), {browser}, browserOptions);

    // Not pages: left out of the index.
    writeFile(dir.filePath(QStringLiteral("Справка.txt")), cp1251(QStringLiteral("двоичная система")));
    // Both files hold words that the tests search for. Were they taken for pages, update() would
    // report 7 read instead of 5 and the query «систему» would find them as well.
    writeFile(dir.filePath(QStringLiteral("wopros.dll")), cp1251(QStringLiteral("двоичная система")));
}

// Sorted, so that the tests do not depend on the order of the hits. The sort goes by character
// code: capital Latin, small Latin, then Cyrillic, hence "Doc2.mht", "browser.mhtml",
// «Глава/cp1251bare.htm». Expected lists must be written in that order.
QStringList pagesOf(const QList<SearchHit>& hits)
{
    QStringList pages;
    for (const SearchHit& hit : hits)
        pages.append(hit.page);
    pages.sort();
    return pages;
}

} // namespace

// Checks the search from the bottom up: word keys, splitting into words, reading one page, then
// whole books through BookIndex. Each test that needs a book writes its own into a temporary
// folder, so tests and data rows may change files freely. An index file belongs to a book's path
// and outlives the BookIndex object, which followsChanges() relies on. The usual order is to write
// the book, construct the index, call update(), then search().
class TestBookSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode must be on before the cache path is asked for: it redirects the standard
        // locations to test folders. With the two lines swapped, the next one would delete the
        // real cache folder. Clearing it keeps indexes of earlier runs out of this one.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    }

    // Rows with false matter as much as those with true: they catch keys cut so short that
    // unrelated words fall together, as «бит» and «байт» or «двоичная» and «троичная» would.
    void stems_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("дробь, дроби") << "дробь"
                                      << "дроби" << true;
        QTest::newRow("дробь, дробями") << "дробь"
                                        << "дробями" << true;
        QTest::newRow("число, числами") << "число"
                                        << "числами" << true;
        QTest::newRow("система, системы") << "система"
                                          << "системы" << true;
        QTest::newRow("счисление, счисления") << "счисление"
                                              << "счисления" << true;
        QTest::newRow("двоичная, двоичной") << "двоичная"
                                            << "двоичной" << true;
        QTest::newRow("перевод, переводом") << "перевод"
                                            << "переводом" << true;
        QTest::newRow("letter case") << "ДРОБЬ"
                                     << "дробь" << true;
        QTest::newRow("ё as е") << "ёмкость"
                                << "емкость" << true;
        // The stress mark is a separate combining character after «е», so the first word is one
        // character longer than the second, though it reads the same.
        QTest::newRow("stress mark") << QStringLiteral("систе\u0301ма") << "система" << true;
        QTest::newRow("дробь, дорога") << "дробь"
                                       << "дорога" << false;
        QTest::newRow("бит, байт") << "бит"
                                   << "байт" << false;
        QTest::newRow("двоичная, троичная") << "двоичная"
                                            << "троичная" << false;
        QTest::newRow("latin kept") << "Pascal"
                                    << "pascal" << true;
        // Snowball cuts «-ему» as an adjective's ending: the noun key still joins them.
        QTest::newRow("система, систему") << "система"
                                          << "систему" << true;
        QTest::newRow("теорема, теорему") << "теорема"
                                          << "теорему" << true;
        QTest::newRow("проблемами, проблему") << "проблемами"
                                              << "проблему" << true;
        QTest::newRow("двоичному, двоичная") << "двоичному"
                                             << "двоичная" << true;
        // Guards the noun key from the other side: it may join «система» with «систему», but must
        // not shrink to a beginning that «сито» shares.
        QTest::newRow("система, сито") << "система"
                                       << "сито" << false;
    }
    void stems()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        QVERIFY(!wordStem(first).isEmpty());
        // A word may have several keys, and two words count as forms of one word when they share
        // at least one. Comparing the lists as wholes would fail pairs that meet in only one key.
        const QStringList a = wordKeys(first), b = wordKeys(second);
        const bool shared =
            std::any_of(a.begin(), a.end(), [&](const QString& key) { return b.contains(key); });
        QVERIFY2(shared == same, qPrintable(a.join(',') + " / " + b.join(',')));
    }

    // Words keep their case and their order; stemming comes later. A hyphen separates, so "10-я"
    // gives "10" and «я».
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("punctuation") << "Перевод, дроби!" << QStringList{"Перевод", "дроби"};
        QTest::newRow("digits and hyphen") << "10-я система" << QStringList{"10", "я", "система"};
        // Quotes and the star vanish as punctuation while NOT stays an ordinary word, so text
        // typed by a reader cannot act as query syntax.
        QTest::newRow("query operators are words")
            << "\"дробь\" NOT число*" << QStringList{"дробь", "NOT", "число"};
        QTest::newRow("nothing") << " ,.;— " << QStringList{};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(searchWords(text), words);
    }

    // Each kind of page, read: title, text without scripts and style, entities decoded.
    void pageText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("inBody");
        QTest::newRow("UTF-8 page") << "utf8.htm"
                                    << "Двоичная система"
                                    << "Сложение & вычитание; a < b.";
        QTest::newRow("windows-1251 page with meta") << "cp1251meta.html"
                                                     << "Перевод дробей"
                                                     << "Перевод дроби из десятичной";
        QTest::newRow("windows-1251 page, no charset, title from heading") << "Глава/cp1251bare.htm"
                                                                           << "Восьмеричная система"
                                                                           << "три двоичных разряда";
        QTest::newRow("office archive, quoted-printable windows-1251") << "Doc2.mht"
                                                                       << "Шестнадцатеричная система"
                                                                       << "от 0 до F. Дробями";
        QTest::newRow("browser archive, base64 UTF-8, LF") << "browser.mhtml"
                                                           << "Арифметика"
                                                           << "Сложение двоичных чисел";
    }
    void pageText()
    {
        // Only a fragment of the body is compared, as the exact spacing between blocks is not what
        // is tested. "var" and "color" occur only in the script and style of pageHtml(), so either
        // one in the body means that markup leaked into the text.
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(QString, inBody);
        QTemporaryDir book;
        writeBook(book.path());
        const PageText text = readPageText(QDir(book.path()).filePath(file));
        QCOMPARE(text.title, title);
        QVERIFY2(text.body.contains(inBody), qPrintable(text.body));
        QVERIFY2(!text.body.contains(QStringLiteral("var")) && !text.body.contains(QStringLiteral("color")),
                 qPrintable(text.body));
    }

    void brokenArchiveNamesItsFile()
    {
        QTemporaryDir book;
        const QString path = QDir(book.path()).filePath(QStringLiteral("broken.mht"));
        writeFile(path, "not a MIME message at all");
        try {
            // QFAIL returns from the test when nothing is thrown, so the catch block is reached
            // only by a real refusal. The full path in the message matters because update() passes
            // such messages on in its list of unreadable pages.
            readPageText(path);
            QFAIL("a broken archive was read");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
    }

    void search_data()
    {
        // An empty firstForm means that the row does not check the form; it is used where several
        // pages match or none does.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("firstForm");
        QTest::newRow("дробь finds дроби, дробей, Дробями")
            << "дробь" << QStringList{"Doc2.mht", "cp1251meta.html"} << QString();
        // Doc2.mht has «Дробями» but no form of «перевод», so it drops out. The form comes back as
        // the page spells it, with its capital, not as it was typed.
        QTest::newRow("every word required")
            << "перевод дроби" << QStringList{"cp1251meta.html"} << "Перевод";
        QTest::newRow("form in a windows-1251 page without charset")
            << "восьмеричной" << QStringList{"Глава/cp1251bare.htm"} << "Восьмеричная";
        QTest::newRow("ё typed as е") << "емкость" << QStringList{"Глава/cp1251bare.htm"} << "Ёмкость";
        QTest::newRow("base64 archive") << "столбик" << QStringList{"browser.mhtml"} << "столбиком";
        QTest::newRow("систему finds система and системы")
            << "систему"
            << QStringList{"Doc2.mht", "browser.mhtml", "cp1251meta.html", "utf8.htm", "Глава/cp1251bare.htm"}
            << QString();
        // «система» is typed first, yet «столбиком» is expected first: on the page it stands
        // before «систему».
        QTest::newRow("система finds систему")
            << "система столбиком" << QStringList{"browser.mhtml"} << "столбиком";
        QTest::newRow("script text is not searched") << "var" << QStringList{} << QString();
        QTest::newRow("text files are not pages") << "справка" << QStringList{} << QString();
        // NOT is one more required word and no page has it, so nothing is found, although
        // «двоичная» alone would match.
        QTest::newRow("operators are plain words") << "двоичная NOT" << QStringList{} << QString();
        QTest::newRow("quotes and stars") << "\"столбиком*" << QStringList{"browser.mhtml"} << "столбиком";
        QTest::newRow("no words") << "  ,, " << QStringList{} << QString();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, pages);
        QFETCH(QString, firstForm);
        QTemporaryDir book;
        writeBook(book.path());
        BookIndex index(book.path());
        const BookIndex::UpdateCounts counts = index.update();
        // Each row has a new temporary folder and so a new index: all five pages must be read,
        // none taken from an earlier row.
        QCOMPARE(counts.read, 5);
        QVERIFY(counts.unreadable.isEmpty());
        const QList<SearchHit> hits = index.search(query);
        QCOMPARE(pagesOf(hits), pages);
        // first() needs a non-empty list. The comparison above ensures it, since each row that
        // names a form also names a page.
        if (!firstForm.isEmpty()) QCOMPARE(hits.first().forms.value(0), firstForm);
    }

    void snippetMarksTheWordsFound()
    {
        QTemporaryDir book;
        writeBook(book.path());
        BookIndex index(book.path());
        index.update();
        const QList<SearchHit> hits = index.search(QStringLiteral("сложение"));
        QCOMPARE(pagesOf(hits), (QStringList{"browser.mhtml", "utf8.htm"}));
        for (const SearchHit& hit : hits) {
            // The query is in small letters and the mark goes round the word as the page has it,
            // capital included.
            QVERIFY2(hit.snippet.contains(QStringLiteral("<b>Сложение</b>")), qPrintable(hit.snippet));
            QVERIFY(!hit.title.isEmpty());
        }
        // The order of the two hits is not promised, so the page is picked by name. The comparison
        // of the page list above makes sure that both exist.
        const SearchHit& utf8 = hits.at(hits.at(0).page == "utf8.htm" ? 0 : 1);
        // The fragment checked below begins after «Сложение», because the closing mark stands
        // between that word and the ampersand.
        QCOMPARE(utf8.title, QStringLiteral("Двоичная система"));
        // The page's own text is escaped: only the marks are markup.
        QVERIFY2(utf8.snippet.contains(QStringLiteral("&amp; вычитание; a &lt; b")),
                 qPrintable(utf8.snippet));
    }

    // The words sought lie between two runs of 300 filler words. The text is about 5300
    // characters: 2590 before them, 15 for the pair and 2700 after. A snippet under 400 that opens
    // with an ellipsis must therefore be cut from the middle, not from the start of the page.
    void longPageSnippetIsAPassage()
    {
        QTemporaryDir book;
        QString body;
        for (int i = 0; i < 300; ++i)
            body += QStringLiteral("слово%1 ").arg(i);
        body += QStringLiteral("двоичные дроби ");
        for (int i = 300; i < 600; ++i)
            body += QStringLiteral("слово%1 ").arg(i);
        writeFile(QDir(book.path()).filePath(QStringLiteral("long.htm")),
                  pageHtml(QStringLiteral("Длинная"), body).toUtf8());
        BookIndex index(book.path());
        index.update();
        const QList<SearchHit> hits = index.search(QStringLiteral("дробь"));
        QCOMPARE(hits.size(), 1);
        QVERIFY2(hits.at(0).snippet.contains(QStringLiteral("<b>дроби</b>")), qPrintable(hits.at(0).snippet));
        QVERIFY2(hits.at(0).snippet.startsWith(QStringLiteral("…")), qPrintable(hits.at(0).snippet));
        QVERIFY(hits.at(0).snippet.size() < 400);
    }

    // The index follows the folder: a changed, added or removed page is read again on the
    // next update, and only that page.
    void followsChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("pages");
        // The read and removed counts are those of the second update, after the change; the first
        // one always reads five.
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("removed");
        QTest::newRow("page rewritten, other size") << "rewrite"
                                                    << "треугольник" << QStringList{"utf8.htm"} << 1 << 0;
        QTest::newRow("same size, new time") << "same size"
                                             << "кошка" << QStringList{"utf8.htm"} << 1 << 0;
        // utf8.htm has lost its «двоичная», so only the three other pages with a form of it
        // remain. Finding it still would mean that the new text was added without dropping the old
        // entry.
        QTest::newRow("old words gone")
            << "rewrite"
            << "двоичная" << QStringList{"browser.mhtml", "cp1251meta.html", "Глава/cp1251bare.htm"} << 1
            << 0;
        QTest::newRow("page added in a sub-folder")
            << "add"
            << "треугольник" << QStringList{"Новая/new.htm"} << 1 << 0;
        // A page that is gone is counted as removed and not as read, and its words no longer find
        // anything.
        QTest::newRow("page removed") << "remove"
                                      << "столбик" << QStringList{} << 0 << 1;
        QTest::newRow("nothing changed") << "none"
                                         << "столбик" << QStringList{"browser.mhtml"} << 0 << 0;
    }
    void followsChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, query);
        QFETCH(QStringList, pages);
        QFETCH(int, read);
        QFETCH(int, removed);
        QTemporaryDir book;
        writeBook(book.path());
        const QDir dir(book.path());
        {
            // The inner block destroys this index before the files change. The second BookIndex
            // below starts from what was saved on disk, so its counts show that the record of
            // sizes and times survives the object.
            BookIndex index(book.path());
            QCOMPARE(index.update().read, 5);
        }
        const QString utf8 = dir.filePath(QStringLiteral("utf8.htm"));
        if (change == "rewrite") {
            writeFile(utf8,
                      pageHtml(QStringLiteral("Фигуры"), QStringLiteral("<p>Треугольник</p>")).toUtf8());
        } else if (change == "same size") {
            QFile file(utf8);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray bytes = file.readAll();
            // Each word is five Cyrillic letters, two bytes apiece in UTF-8, so 10 bytes replace
            // 10 and the file keeps its size. Only the time can then give the change away.
            const QByteArray from = QStringLiteral("Числа").toUtf8(), to = QStringLiteral("Кошка").toUtf8();
            QCOMPARE(from.size(), to.size());
            bytes.replace(from, to);
            // readAll() left the position at the end; without going back, write() would append a
            // second copy and the size would change.
            file.seek(0);
            file.write(bytes);
            file.close();
            // A copy tool may keep the time; one second later is what an editor leaves.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // setFileTime() needs an open file. It is opened anew after close() so that the write
            // is already on disk and cannot stamp the current time over the one set here.
            QVERIFY(file.setFileTime(QFileInfo(utf8).lastModified().addSecs(1),
                                     QFileDevice::FileModificationTime));
        } else if (change == "add") {
            // The page says «треугольники» and the query «треугольник», so a page added later is
            // seen to go through the same stemming.
            writeFile(dir.filePath(QStringLiteral("Новая/new.htm")),
                      pageHtml(QStringLiteral("Новая"), QStringLiteral("<p>треугольники</p>")).toUtf8());
        } else if (change == "remove") {
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("browser.mhtml"))));
        }
        BookIndex index(book.path());
        const BookIndex::UpdateCounts counts = index.update();
        QCOMPARE(counts.read, read);
        QCOMPARE(counts.removed, removed);
        QCOMPARE(pagesOf(index.search(query)), pages);
    }

    // The index lives in the cache, one per book folder, and nothing is written into the book.
    void indexKeptOutOfTheBook()
    {
        QTemporaryDir first, second;
        writeBook(first.path());
        writeBook(second.path());
        // Taken after the book is written and before an index exists, so that a database or side
        // file made in the book's top folder would show in the comparison at the end.
        const QStringList before = QDir(first.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        BookIndex a(first.path()), b(second.path());
        a.update();
        b.update();
        QVERIFY(!a.inMemory());
        // The two books have the same contents and differ only in path, so the index file must be
        // chosen by the folder, not by what is in it.
        QVERIFY(a.indexFile() != b.indexFile());
        QVERIFY(a.indexFile().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        QVERIFY(QFileInfo::exists(a.indexFile()));
        QCOMPARE(QDir(first.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // The index is only a cache: a damaged or foreign file is made anew, and where no file
    // can be made the search still works from memory.
    void badIndexFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("garbage") << QByteArray("this is not an SQLite file, it is garbage........") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Here the contents go into the file that stands in the way, not into an index file.
        QTest::newRow("cannot be made") << QByteArray() << true;
    }
    void badIndexFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, blocked);
        QTemporaryDir book, cache;
        writeBook(book.path());
        // A file where the index's folder should be: nothing can be made under it.
        const QString file = blocked ? cache.filePath(QStringLiteral("plain/sub/index.db"))
                                     : cache.filePath(QStringLiteral("index.db"));
        // With "plain" an ordinary file, the folder "plain/sub" cannot be created, and this does
        // not depend on the permissions of the user who runs the tests.
        writeFile(blocked ? cache.filePath(QStringLiteral("plain")) : file, contents);
        BookIndex index(book.path(), file);
        // Memory is only for the blocked case. For a garbage or empty file the index must be
        // rebuilt in place on disk, and in all three cases the five pages are read from scratch.
        QCOMPARE(index.inMemory(), blocked);
        QCOMPARE(index.update().read, 5);
        QCOMPARE(pagesOf(index.search(QStringLiteral("столбик"))), QStringList{"browser.mhtml"});
    }

    // A page that cannot be read does not stop the others, and is not read again until it
    // changes.
    void unreadablePageSkipped()
    {
        QTemporaryDir book;
        writeBook(book.path());
        const QString broken = QDir(book.path()).filePath(QStringLiteral("broken.mht"));
        writeFile(broken, "not a MIME message at all");
        BookIndex index(book.path());
        const BookIndex::UpdateCounts counts = index.update();
        // The broken page counts as read: five good ones and this one make 6. It is listed as
        // unreadable besides.
        QCOMPARE(counts.read, 6);
        QCOMPARE(counts.unreadable.size(), 1);
        QVERIFY2(counts.unreadable.at(0).contains(broken), qPrintable(counts.unreadable.at(0)));
        QCOMPARE(pagesOf(index.search(QStringLiteral("столбик"))), QStringList{"browser.mhtml"});
        // The failure is remembered along with the file's state. Otherwise each update would try
        // the broken page again and report 1 here.
        QCOMPARE(index.update().read, 0);
    }
};

QTEST_MAIN(TestBookSearch)
#include "tst_search_index.moc"
