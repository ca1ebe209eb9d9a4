#pragma once

// Reading the page a view shows through a script of the test's own, and waiting until a
// page is shown and loaded to its end, for the tests of the programs' page views.

#include "web/webview.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

namespace pagescript {

inline constexpr int LoadTimeout = 30000;

// What a script of our own reads from the page shown now.
inline QVariant evaluate(const plat::WebView* view, const QString& script)
{
    QWebEngineView* engine = view->engine();
    if (!engine) return {};
    QVariant result;
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // only against a view that never answers
    engine->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

// The view shows the page, loaded to its end.
inline bool waitForPage(const plat::WebView* view, const QString& fullPath)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < LoadTimeout) {
        if (view->shownPage() == fullPath && evaluate(view, "document.readyState").toString() == "complete")
            return true;
        QTest::qWait(20);
    }
    qWarning("shown: %s, expected %s", qPrintable(view->shownPage()), qPrintable(fullPath));
    return false;
}

} // namespace pagescript
