#pragma once

#include "app/messages.h"
#include "tests/webtestmain.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class HelpWindow;
class PracticeTestWindow;
class SplashWindow;
class TextbookProgram;
class TextbookWindow;
class TheoryTestWindow;

// A course folder of the textbook made for one test: a start page, a help text and both
// tests' question and answer files, each replaceable before start(). start() creates the
// program's windows from it, with the current directory set to the folder. Message boxes
// are collected instead of shown, and the end of the run is recorded.
class RadixFixture
{
public:
    RadixFixture();
    ~RadixFixture();

    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const;

    // Writes text in windows-1251 with CR LF line ends, as course files come.
    void writeText(const QString& name, const QString& text);
    void writeBytes(const QString& name, const QByteArray& bytes);
    void remove(const QString& name);
    // A question file of the given blocks, each followed by a separator line.
    void writeQuestions(const QString& name, const QStringList& blocks);

    // Creates the program, and so its windows, in the course folder.
    void start();
    // Ends the program and creates it again in the same folder, as the next run would.
    void restart();
    // Shows the textbook window as the event loop does at start-up, then stops the splash
    // so tests are not disturbed by the fade.
    void showMain();

    // The program start() created, and its windows.
    TextbookProgram& program() const { return *m_program; }
    TextbookWindow* textbook() const;
    HelpWindow* help() const;
    SplashWindow* splash() const;
    TheoryTestWindow* theory() const;
    PracticeTestWindow* practice() const;

    QList<plat::MessageRequest> boxes; // every box the program showed, in order
    QStringList messages() const;      // their texts
    // How boxes are answered; a test may also spin the event loop in here.
    std::function<QMessageBox::StandardButton(const plat::MessageRequest&)> answer;
    bool ended = false; // the program asked to end

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::unique_ptr<TextbookProgram> m_program;
};
