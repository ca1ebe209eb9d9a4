#pragma once

// A test main for a program's windows when some of them hold a page view: the web
// engine's settings must be in place before the application object exists, as in the
// program's own main(), and the engine is loaded before the first test, so a view has its
// engine as soon as it is given a page. Tests close and reopen windows; the last one
// closing must not end the run.

#include "web/webview.h"

#include <QApplication>
#include <QTest>

#define WEB_WINDOWS_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        plat::prepareWebEngine();                                                                            \
        QApplication app(argc, argv);                                                                        \
        app.setQuitOnLastWindowClosed(false);                                                                \
        if (!plat::loadWebEngine()) qFatal("%s", qPrintable(plat::webEngineError()));                        \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
