#include "program.h"

#include "filterwindow.h"
#include "helpwindow.h"
#include "medicinedata.h"
#include "medicinedialog.h"
#include "medicinelistwindow.h"
#include "searchwindow.h"

#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"

PharmacyProgram::PharmacyProgram()
{
    plat::setApplicationTitle(QStringLiteral("Drug"));
    plat::Form::resetActiveForm();
    m_medicineList = std::make_unique<MedicineListWindow>();
    m_data = std::make_unique<MedicineData>();
    plat::guarded([this] { m_data->openRegister(); });
    MedicineListWindow* list = m_medicineList.get();
    list->connectData(m_data.get());
    // The other windows belong to the main window: they stay above it and open centred on it.
    m_medicineDialog = std::make_unique<MedicineDialog>(m_data.get(), list);
    m_searchWindow = std::make_unique<SearchWindow>(m_data.get(), list);
    m_filterWindow = std::make_unique<FilterWindow>(m_data.get(), list);
    m_helpWindow = std::make_unique<HelpWindow>(list);
    for (plat::Form* window :
         {static_cast<plat::Form*>(m_medicineDialog.get()), static_cast<plat::Form*>(m_searchWindow.get()),
          static_cast<plat::Form*>(m_filterWindow.get()), static_cast<plat::Form*>(m_helpWindow.get())})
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
}

PharmacyProgram::~PharmacyProgram()
{
    // The other windows are the main window's children: they go before it.
    m_helpWindow.reset();
    m_filterWindow.reset();
    m_searchWindow.reset();
    m_medicineDialog.reset();
    m_data.reset();
    m_medicineList.reset();
}

void PharmacyProgram::start()
{
    m_medicineList->showActive();
}
