// The real program under an X display, worked from the keyboard as a pharmacist would:
// a medicine is added through the dialog, then found by the search window (typed in other
// letter case) and renamed through "Изменить", which proves the search made it current.
// Every step waits for the state it needs (a window mapped and holding the keyboard, a field
// showing what was typed, a row stored), never for a fixed time, and Russian letters are
// typed on keys of their own, so none is lost on a busy machine.
#include "fixture.h"

#include "tests/endtoend.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

using endtoend::waitForFocus;
using endtoend::waitForWindow;
using endtoend::waitUntilGone;
using endtoend::xdotool;

class EndToEndTest : public QObject
{
    Q_OBJECT

    endtoend::AccessibleProgram* m_program = nullptr;
    QString m_mainWindow;

    static void keys(const QString& sequence) { xdotool({"key", sequence}); }
    // Types into the focused field and waits until the program shows the text there.
    bool type(const QString& text)
    {
        xdotool({"type", "--delay", "30", text});
        return m_program->shownText(text) == text;
    }
    // A window of the program by its title, mapped and holding the keyboard.
    static bool opened(const QString& title)
    {
        const QString window = waitForWindow(title, 20000);
        return !window.isEmpty() && waitForFocus(window, 10000);
    }
    // Without a window manager the keyboard stays with a window that has gone: a click on
    // the menu bar's empty end gives it back to the main window.
    bool backToMainWindow()
    {
        xdotool({"mousemove", "--window", m_mainWindow, "300", "20", "click", "1"});
        keys("Escape");
        return waitForFocus(m_mainWindow, 10000);
    }

private Q_SLOTS:
    void addAndFindAMedicine()
    {
        const QString missing = endtoend::missing({"xdotool", "xmodmap", "dbus-run-session"}, true);
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));

        MedFixture fx;
        fx.writeRegister();
        endtoend::AccessibleProgram program("medstock", MEDSTOCK_PROBE);
        m_program = &program;
        QVERIFY(program.start(QStringLiteral(MEDSTOCK_BINARY), fx.folder()));

        m_mainWindow = waitForWindow("^Аптека$", 20000);
        QVERIFY2(!m_mainWindow.isEmpty(), "the main window did not appear");
        // While the program is connected: an X server left without clients starts afresh
        // with its own keymap.
        QVERIFY2(endtoend::mapCyrillicKeys(), "no room in the display's keymap for the Russian letters");
        QVERIFY(backToMainWindow());

        keys("Insert"); // "Добавить"
        QVERIFY2(opened("^Добавление$"), "the dialog did not open");
        QVERIFY(type(QStringLiteral("Тестамин")));
        keys("Tab");
        QVERIFY(type(QStringLiteral("Testaminum")));
        keys("Return"); // "Сохранить"
        QVERIFY2(waitUntilGone("^Добавление$", 10000), "the dialog did not close");
        QTRY_COMPARE_WITH_TIMEOUT(
            fx.stored("SELECT latinskoenazvanie FROM lekarstva WHERE nazvanie = 'Тестамин'").toString(),
            QStringLiteral("Testaminum"), 10000);
        QCOMPARE(fx.stored("SELECT dataizg FROM lekarstva WHERE nazvanie = 'Тестамин'").toString(),
                 QStringLiteral("2008-04-20"));

        // Move away from the new row, then find it again in other letters.
        QVERIFY(backToMainWindow());
        keys("ctrl+Home");
        keys("ctrl+f"); // "Поиск"
        QVERIFY2(opened("^Поиск$"), "the search window did not open");
        QVERIFY(type(QStringLiteral("ТЕСТАМИН")));
        keys("Return");
        QVERIFY2(waitUntilGone("^Поиск$", 10000), "the search window did not close");

        // "Изменить" opens the dialog on the row found: renaming it renames Testaminum.
        QVERIFY(backToMainWindow());
        keys("F2");
        QVERIFY2(opened("^Изменение$"), "the dialog did not open again");
        keys("ctrl+a");
        QVERIFY(type(QStringLiteral("Найдено")));
        keys("Return");
        QVERIFY2(waitUntilGone("^Изменение$", 10000), "the dialog did not close again");
        QTRY_COMPARE_WITH_TIMEOUT(
            fx.stored("SELECT nazvanie FROM lekarstva WHERE latinskoenazvanie = 'Testaminum'").toString(),
            QStringLiteral("Найдено"), 10000);
        QCOMPARE(fx.stored("SELECT count(*) FROM lekarstva").toInt(), 7);

        // A name that is not there: the warning box.
        QVERIFY(backToMainWindow());
        keys("ctrl+f");
        QVERIFY(opened("^Поиск$"));
        keys("ctrl+a");
        QVERIFY(type(QStringLiteral("Nihil")));
        keys("Return");
        QVERIFY2(!waitForWindow("^Внимание!$", 10000).isEmpty(), "no box for a name that is not there");
    }

    // The find box over the list, reached by Tab and by Ctrl+K: the medicine listed as the
    // letters are typed is made current by Enter, which the rename through «Изменить» proves.
    void findAsYouType()
    {
        const QString missing = endtoend::missing({"xdotool", "xmodmap", "dbus-run-session"}, true);
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));

        MedFixture fx;
        fx.writeRegister();
        endtoend::AccessibleProgram program("medstock", MEDSTOCK_PROBE);
        m_program = &program;
        QVERIFY(program.start(QStringLiteral(MEDSTOCK_BINARY), fx.folder()));
        m_mainWindow = waitForWindow("^Аптека$", 20000);
        QVERIFY2(!m_mainWindow.isEmpty(), "the main window did not appear");
        QVERIFY2(endtoend::mapCyrillicKeys(), "no room in the display's keymap for the Russian letters");
        QVERIFY(backToMainWindow());

        // From the list, Tab leads to the box; part of the name in capitals finds it.
        keys("Tab");
        QVERIFY2(type(QStringLiteral("ПРОФ")), "the find box did not take the typed text");
        QVERIFY2(!program.shownText(QStringLiteral("Ибупрофен — Ibuprofenum")).isEmpty(),
                 "the medicine was not listed under the box");
        QVERIFY(!program.shownText(QStringLiteral("Найдено: 1")).isEmpty());
        keys("Return");

        // "Изменить" opens the dialog on the medicine found.
        keys("F2");
        QVERIFY2(opened("^Изменение$"), "the dialog did not open on the medicine found");
        keys("ctrl+a");
        QVERIFY(type(QStringLiteral("Найдено")));
        keys("Return");
        QVERIFY2(waitUntilGone("^Изменение$", 10000), "the dialog did not close");
        QTRY_COMPARE_WITH_TIMEOUT(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 5").toString(),
                                  QStringLiteral("Найдено"), 10000);

        // Ctrl+K from anywhere in the window, a Latin part this time, then a choice from
        // the list with the arrow keys; Esc first empties what the box held.
        QVERIFY(backToMainWindow());
        keys("ctrl+k");
        QVERIFY(type(QStringLiteral("acidum")));
        QVERIFY(!program.shownText(QStringLiteral("Витамин C — Acidum ascorbinicum")).isEmpty());
        keys("Down");
        keys("Down");
        keys("Return");
        keys("F2");
        QVERIFY2(opened("^Изменение$"), "the dialog did not open on the medicine chosen");
        keys("ctrl+a");
        QVERIFY(type(QStringLiteral("Выбрано")));
        keys("Return");
        QVERIFY2(waitUntilGone("^Изменение$", 10000), "the dialog did not close again");
        QTRY_COMPARE_WITH_TIMEOUT(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 4").toString(),
                                  QStringLiteral("Выбрано"), 10000);
        QCOMPARE(fx.stored("SELECT nazvanie FROM lekarstva WHERE id = 2").toString(),
                 QStringLiteral("Аспирин"));
    }

    // «Истекающие сроки» from the keyboard leaves only the expired and expiring medicines,
    // and «Сохранить список в CSV…» writes exactly those, in the file the dialog offers.
    void expiringMedicinesToACsvFile()
    {
        const QString missing = endtoend::missing({"xdotool", "xmodmap", "dbus-run-session"}, true);
        if (!missing.isEmpty()) QSKIP(qPrintable(missing));

        const QDate today = QDate::currentDate();
        auto row = [](const QString& name, const QDate& expires) {
            return QVariantMap{{"nazvanie", name},
                               {"latinskoenazvanie", name},
                               {"gruppa", 1},
                               {"proizvoditel", 1},
                               {"dataizg", "2020-01-15"},
                               {"srokgodnosti", expires.toString(Qt::ISODate)}};
        };
        MedFixture fx;
        fx.writeRegister({row("Просрочен", today.addDays(-3)), row("Годен долго", today.addYears(3)),
                          row("Истекает", today.addDays(30))});
        endtoend::AccessibleProgram program("medstock", MEDSTOCK_PROBE);
        m_program = &program;
        QVERIFY(program.start(QStringLiteral(MEDSTOCK_BINARY), fx.folder()));
        m_mainWindow = waitForWindow("^Аптека$", 20000);
        QVERIFY2(!m_mainWindow.isEmpty(), "the main window did not appear");
        QVERIFY(backToMainWindow());

        keys("ctrl+e"); // «Данные → Истекающие сроки»
        keys("ctrl+s"); // «Файл → Сохранить список в CSV…»
        QVERIFY2(opened("^Сохранить список в CSV$"), "the file dialog did not open");
        const QString name = QStringLiteral("lekarstva-%1.csv").arg(today.toString(Qt::ISODate));
        QVERIFY2(!program.shownText(name).isEmpty(), "the dialog does not offer the file name");
        keys("Return");
        const QString path = QDir(fx.folder()).filePath(name);
        const auto lines = [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return QStringList();
            return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        };
        QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 3, 20000);
        // The two marked medicines, in the list's order, whichever it is.
        QStringList shown{lines().at(1).section(';', 0, 0), lines().at(2).section(';', 0, 0)};
        shown.sort();
        QCOMPARE(shown, QStringList({QStringLiteral("Истекает"), QStringLiteral("Просрочен")}));
        QVERIFY2(!program.shownText(QStringLiteral("лекарств — 2")).isEmpty(), "the export was not reported");
    }
};

QTEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"
