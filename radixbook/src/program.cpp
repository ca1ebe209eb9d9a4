#include "program.h"

#include "helpwindow.h"
#include "mainwindow.h"
#include "practicetestwindow.h"
#include "splashwindow.h"
#include "theorytestwindow.h"

#include "app/guard.h"
#include "app/messages.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace program {

namespace {
// Most recently active last.
QList<QPointer<QWidget>>& activations()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

} // namespace

void createWindows()
{
    plat::setApplicationTitle(QStringLiteral("Тестирование"));
    plat::Form::resetActiveForm();
    activations().clear();
    Glavnaya = new TGlavnaya;
    plat::guarded([] { Glavnaya->FormCreate(); });
    Spravka = new TSpravka;
    plat::guarded([] { Spravka->FormCreate(); });
    // The splash's timer runs from here on, also behind an error box about a later file.
    Zastavka = new TZastavka;
    Test_T = new TTest_T;
    plat::guarded([] { Test_T->FormCreate(); });
    Test_P = new TTest_P;
    plat::guarded([] { Test_P->FormCreate(); });
}

void destroyWindows()
{
    delete Test_P;
    delete Test_T;
    delete Zastavka;
    delete Spravka;
    delete Glavnaya;
    Test_P = nullptr;
    Test_T = nullptr;
    Zastavka = nullptr;
    Spravka = nullptr;
    Glavnaya = nullptr;
}

void noteActivated(QWidget* window)
{
    auto& list = activations();
    list.removeAll(window);
    list.removeAll(nullptr);
    list.append(window);
}

void handBackFocus(QWidget* leaving)
{
    // Only when the focus would otherwise be lost: the leaving window has it, or nobody
    // visible has it because a message box over the leaving window has just closed.
    QWidget* active = QApplication::activeWindow();
    if (active && active != leaving && active->isVisible()) return;
    const auto& list = activations();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        QWidget* window = list.at(i);
        if (window && window != leaving && window->isVisible()) {
            window->activateWindow();
            return;
        }
    }
    // The main window may never have been active: keys can reach it without that.
    if (Glavnaya && Glavnaya != leaving && Glavnaya->isVisible()) Glavnaya->activateWindow();
}

} // namespace program
