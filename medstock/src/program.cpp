#include "program.h"

#include "expirysettingswindow.h"
#include "filterwindow.h"
#include "helpwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "pictures.h"
#include "searchwindow.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>

namespace {

// Qt's own look, but the menu bar's button for entries that do not fit shows our drawn
// arrow: Qt's picture for it is a PNG file, and reading the first picture file loads the
// list of every picture format plugin, which held the first window back by several
// milliseconds.
class PharmacyStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon == SP_ToolBarHorizontalExtensionButton) return pictures::overflowArrow();
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

// Runs the event loop, the person's input held back, until window has painted once; a
// platform that never paints it gives up after a second.
void waitForFirstPaint(QWidget* window)
{
    class FirstPaint : public QObject
    {
    public:
        explicit FirstPaint(QEventLoop* loop) : m_loop(loop) {}

    protected:
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The loop ends once this paint has been drawn and put on the screen.
            if (e->type() == QEvent::Paint) m_loop->quit();
            return false;
        }

    private:
        QEventLoop* m_loop;
    };
    QEventLoop loop;
    FirstPaint firstPaint(&loop);
    window->installEventFilter(&firstPaint);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    window->removeEventFilter(&firstPaint);
}

} // namespace

PharmacyProgram::PharmacyProgram()
{
    plat::setApplicationTitle(QStringLiteral("Drug"));
    plat::Form::resetActiveForm();
    // Once for the application (tests run several programs).
    static QPointer<QStyle> style;
    if (!style || QApplication::style() != style) {
        style = new PharmacyStyle;
        QApplication::setStyle(style);
    }
    m_medicineList = std::make_unique<MedicineListWindow>();
}

void PharmacyProgram::setUp()
{
    if (m_data) return;
    m_data = std::make_unique<MedicineData>();
    plat::guarded([this] { m_data->openRegister(); });
    MedicineListWindow* list = m_medicineList.get();
    list->connectData(m_data.get());
    // The other windows belong to the main window: they stay above it and open centred on it.
    m_medicineDialog = std::make_unique<MedicineDialog>(m_data.get(), list);
    m_searchWindow = std::make_unique<SearchWindow>(m_data.get(), list);
    m_filterWindow = std::make_unique<FilterWindow>(m_data.get(), list);
    m_helpWindow = std::make_unique<HelpWindow>(list);
    m_expirySettingsWindow = std::make_unique<ExpirySettingsWindow>(list->expiryMarks(), list);
    for (plat::Form* window :
         {static_cast<plat::Form*>(m_medicineDialog.get()), static_cast<plat::Form*>(m_searchWindow.get()),
          static_cast<plat::Form*>(m_filterWindow.get()), static_cast<plat::Form*>(m_helpWindow.get()),
          static_cast<plat::Form*>(m_expirySettingsWindow.get())})
        plat::closeOnEscape(window);

    MedicineDialog* dialog = m_medicineDialog.get();
    SearchWindow* search = m_searchWindow.get();
    FilterWindow* filter = m_filterWindow.get();
    HelpWindow* help = m_helpWindow.get();
    QObject::connect(list, &MedicineListWindow::medicineDialogRequested, dialog,
                     [dialog, list] { dialog->openForCurrentRow(list); });
    QObject::connect(list, &MedicineListWindow::searchWindowRequested, search,
                     [search, list] { search->openOver(list); });
    QObject::connect(list, &MedicineListWindow::filterWindowRequested, filter,
                     [filter, list] { plat::showModal(filter, list); });
    QObject::connect(list, &MedicineListWindow::helpWindowRequested, help,
                     [help, list] { plat::showModal(help, list); });
    ExpirySettingsWindow* expirySettings = m_expirySettingsWindow.get();
    QObject::connect(list, &MedicineListWindow::expirySettingsRequested, expirySettings,
                     [expirySettings, list] {
                         expirySettings->prepare();
                         plat::showModal(expirySettings, list);
                     });
}

PharmacyProgram::~PharmacyProgram()
{
    // The other windows are the main window's children: they go before it.
    m_expirySettingsWindow.reset();
    m_helpWindow.reset();
    m_filterWindow.reset();
    m_searchWindow.reset();
    m_medicineDialog.reset();
    m_data.reset();
    m_medicineList.reset();
}

void PharmacyProgram::start()
{
    // Reading the register and making the other windows take tens of milliseconds (more
    // for a large register); the person sees the window meanwhile, and what they type or
    // click waits until the commands can run.
    m_medicineList->showActive();
    if (!m_data) waitForFirstPaint(m_medicineList.get());
    setUp();
}
