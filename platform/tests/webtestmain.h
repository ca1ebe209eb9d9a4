#pragma once

// A test main for a program's windows when some of them hold a page view: the web
// engine's settings must be in place before the application object exists, as in the
// program's own main(), and the engine is loaded before the first test, so a view has its
// engine as soon as it is given a page. Tests close and reopen windows; the last one
// closing must not end the run. What the windows remember (the page size, the last page)
// goes to settings of the run's own, which start empty: a page remembered by an earlier
// run would open in place of the start page the tests expect.

#include "web/webview.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace webtest {

// Settings in a folder of the run's own, removed at its end.
inline void useOwnSettings()
{
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

} // namespace webtest

#define WEB_WINDOWS_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        plat::prepareWebEngine();                                                                            \
        QApplication app(argc, argv);                                                                        \
        app.setQuitOnLastWindowClosed(false);                                                                \
        if (!plat::loadWebEngine()) qFatal("%s", qPrintable(plat::webEngineError()));                        \
        webtest::useOwnSettings();                                                                           \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
