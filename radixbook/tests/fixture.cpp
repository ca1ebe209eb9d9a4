/*
 * Builds a course folder in a temporary directory and runs the textbook program against it with
 * its message boxes and program end intercepted. The constructor writes default files and installs
 * the hooks; a test may then replace files before start() makes the folder current and creates the
 * windows. The window getters dereference the program, so they need start() first.
 */
#include "fixture.h"

#include "helpwindow.h"
#include "practicetestwindow.h"
#include "program.h"
#include "splashwindow.h"
#include "textbookwindow.h"
#include "theorytestwindow.h"

#include "app/application.h"
#include "text/encoding.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

RadixFixture::RadixFixture()
{
    writeBytes(
        QStringLiteral("Здравствуйте.htm"),
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Начало</title></head>"
                       "<body><h1>Системы счисления</h1></body></html>")
            .toUtf8());
    writeText(QStringLiteral("Справка.txt"), QStringLiteral("Справка к учебнику.\nНажмите F1.\n"));
    writeQuestions(QStringLiteral("wopros.dll"),
                   {QStringLiteral("Сколько будет 1+1?\nA) 2\nB) 10"),
                    QStringLiteral("Основание двоичной системы?\nA) 2\nB) 10")});
    writeText(QStringLiteral("otwet.dll"), QStringLiteral("A\nA\n"));
    writeQuestions(QStringLiteral("wopros1.dll"), {QStringLiteral("Запишите 5 в двоичной системе"),
                                                   QStringLiteral("Запишите 15 в шестнадцатеричной")});
    writeText(QStringLiteral("otwet1.dll"), QStringLiteral("101\nF\n"));
    answer = [](const plat::MessageRequest&) { return QMessageBox::Ok; };
    // The box is recorded before it is answered, so an answer callback already finds it last in
    // the list. The callback is looked up at each call, so a test can swap it at any time.
    plat::setMessageHook([this](const plat::MessageRequest& r) {
        boxes << r;
        return answer(r);
    });
    plat::setEndProgramHook([this] { ended = true; });
}

RadixFixture::~RadixFixture()
{
    // Without start() no previous directory was saved, so there is none to restore.
    if (m_program) {
        m_program.reset();
        QDir::setCurrent(m_previousDir);
    }
    // The hooks capture this fixture, so they must not outlive it.
    plat::setMessageHook({});
    plat::setEndProgramHook({});
}

QString RadixFixture::path(const QString& name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QStringList RadixFixture::messages() const
{
    QStringList texts;
    for (const plat::MessageRequest& r : boxes)
        texts << r.text;
    return texts;
}

void RadixFixture::writeText(const QString& name, const QString& text)
{
    QString crlf = text;
    // Expects bare LF: "A\nA\n" becomes "A\r\nA\r\n", but text already holding CR LF would get a
    // doubled CR.
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    writeBytes(name, plat::encodeCp1251(crlf));
}

void RadixFixture::writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(path(name));
    // A failed check returns from this function only; the caller goes on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path(name)));
    f.write(bytes);
}

void RadixFixture::remove(const QString& name)
{
    QFile::remove(path(name));
}

void RadixFixture::writeQuestions(const QString& name, const QStringList& blocks)
{
    QString text;
    // Blocks "x" and "y" give "x\n*****\ny\n*****\n", so the last one is closed too.
    for (const QString& block : blocks)
        text += block + QStringLiteral("\n*****\n");
    writeText(name, text);
}

void RadixFixture::start()
{
    m_previousDir = QDir::currentPath();
    // Must precede the windows: the textbook window reads the current directory while being
    // constructed.
    QDir::setCurrent(m_dir.path());
    m_program = std::make_unique<TextbookProgram>();
    m_program->createWindows();
}

void RadixFixture::restart()
{
    // Destroyed first, so two programs never exist at once.
    m_program.reset();
    m_program = std::make_unique<TextbookProgram>();
    m_program->createWindows();
}

void RadixFixture::showMain()
{
    textbook()->show();
    // Stopped before the wait below runs the event loop, which would deliver ticks.
    splash()->fadeTimer()->stop();
    splash()->hide();
    QVERIFY(QTest::qWaitForWindowExposed(textbook()));
}

TextbookWindow* RadixFixture::textbook() const
{
    return m_program->textbookWindow();
}

HelpWindow* RadixFixture::help() const
{
    return m_program->helpWindow();
}

SplashWindow* RadixFixture::splash() const
{
    return m_program->splashWindow();
}

TheoryTestWindow* RadixFixture::theory() const
{
    return m_program->theoryTestWindow();
}

PracticeTestWindow* RadixFixture::practice() const
{
    return m_program->practiceTestWindow();
}
