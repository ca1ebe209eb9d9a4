#include "medicinelistwindow.h"

#include "expirycelldelegate.h"
#include "expirymarks.h"
#include "listoutput.h"
#include "findbar.h"
#include "medicinedata.h"
#include "medicinestore.h"
#include "pictures.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "data/dataset.h"
#include "data/dbgrid.h"
#include "data/gridcellpainter.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Command = MedicineListWindow::Command;

// The fields behind the grid's columns that a click on the title sorts by; empty for the
// looked-up names.
const QStringList SortableColumns{medstore::medicine::Name, medstore::medicine::LatinName, {},
                                  medstore::medicine::Made, medstore::medicine::Expiry,    {}};

// Menus show the image list's icons at their own size, 32 by 32, not shrunk to the
// style's small-icon size.
class MenuIconStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize && qobject_cast<const QMenu*>(widget)) return pictures::MenuIconSize;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // Items with an icon are as tall as the icon, whatever the style makes of text alone.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item && !item->icon.isNull())
            result.setHeight(std::max(result.height(), pictures::MenuIconSize + 4));
        return result;
    }
};

// One entry of the main menu: a command, or (run empty) a menu holding the entries after
// it that stand one level deeper. Level 0 stands on the menu bar.
struct MenuEntry
{
    int level;
    QString caption;
    QKeySequence shortcut;
    int picture; // in pictures::imageList; 0 for none
    Command command;
    void (MedicineListWindow::*run)();
};

// The main menu in menu order.
const QList<MenuEntry>& mainMenuEntries()
{
    using W = MedicineListWindow;
    const Command menu{}; // a menu has no command of its own
    static const QList<MenuEntry> entries{
        {0, QStringLiteral("&Файл"), {}, 0, menu, nullptr},
        {1, QStringLiteral("&Открыть папку курса…"), QKeySequence(Qt::CTRL | Qt::Key_O), 0,
         Command::OpenCourseFolder, &W::openCourseFolder},
        {1, QStringLiteral("&Сохранить список в CSV…"), QKeySequence(Qt::CTRL | Qt::Key_S), 0,
         Command::ExportCsv, &W::exportCsv},
        {1, QStringLiteral("Предварительный п&росмотр…"), {}, 0, Command::PrintPreview, &W::previewList},
        {1, QStringLiteral("&Печать…"), QKeySequence(Qt::CTRL | Qt::Key_P), 0, Command::Print, &W::printList},
        {1, QStringLiteral("&Выход"), {}, 4, Command::Leave, &W::leave},
        {0, QStringLiteral("&Правка"), {}, 0, menu, nullptr},
        {1, QStringLiteral("&Добавить"), QKeySequence(Qt::Key_Insert), 3, Command::AddMedicine,
         &W::addMedicine},
        {1, QStringLiteral("&Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete), 2, Command::DeleteMedicine,
         &W::deleteMedicine},
        {1, QStringLiteral("&Изменить"), QKeySequence(Qt::Key_F2), 1, Command::EditMedicine,
         &W::editMedicine},
        {0, QStringLiteral("&Сортировка"), {}, 0, menu, nullptr},
        {1, QStringLiteral("&название"), {}, 6, menu, nullptr},
        {2, QStringLiteral("&русский"), {}, 0, Command::SortByName, &W::sortByName},
        {2, QStringLiteral("&латынь"), {}, 0, Command::SortByLatinName, &W::sortByLatinName},
        {1, QStringLiteral("&дата"), {}, 5, menu, nullptr},
        {2, QStringLiteral("&дата изготовления"), {}, 0, Command::SortByDateMade, &W::sortByDateMade},
        {2, QStringLiteral("&годен до"), {}, 0, Command::SortByExpiry, &W::sortByExpiry},
        {0, QStringLiteral("Д&анные"), {}, 0, menu, nullptr},
        {1, QStringLiteral("&Выборка"), {}, 5, Command::OpenFilter, &W::openFilter},
        {1, QStringLiteral("&Показать все"), {}, 11, Command::ShowAll, &W::showAll},
        {1, QStringLiteral("&Истекающие сроки"), QKeySequence(Qt::CTRL | Qt::Key_E), 0, Command::ExpiringOnly,
         &W::showExpiringOnly},
        {1, QStringLiteral("С&рок годности…"), {}, 0, Command::ExpirySettings, &W::openExpirySettings},
        // Two commands sit in the menu bar itself.
        {0, QStringLiteral("П&оиск"), QKeySequence(Qt::CTRL | Qt::Key_F), 0, Command::Search, &W::openSearch},
        {0, QStringLiteral("Спра&вка"), QKeySequence(Qt::Key_F1), 0, Command::Help, &W::showHelp},
    };
    return entries;
}

} // namespace

MedicineListWindow::MedicineListWindow()
{
    setObjectName(QStringLiteral("medicineList"));
    setWindowTitle(QStringLiteral("Аптека"));
    resize(843, 550);
    setMinimumSize(480, 300);

    buildMainMenu();
    m_expiry = new ExpiryMarks(this);
    m_actions.value(Command::ExpiringOnly)->setCheckable(true);

    m_grid = new plat::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("medicineGrid"));
    m_grid->setAccessibleName(QStringLiteral("Список лекарств"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The names are what the pharmacist reads: a wider window gives them the room, not the
    // makers' column.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    // A click on a column's title sorts by it, as the menu does; the arrow marks the order.
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { plat::guarded([&] { sortByColumn(column); }); });
    // Rows of one height: the grid never measures a million rows.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows in the colour of their expiry (expirycelldelegate.h). Dates are stored as ISO
    // text; people read them as 20.04.2008.
    m_grid->setItemDelegate(new ExpiryCellDelegate(m_expiry, {}, m_grid));
    auto* dates = new ExpiryCellDelegate(m_expiry, QStringLiteral("dd.MM.yyyy"), m_grid);
    m_grid->setItemDelegateForColumn(3, dates);
    m_grid->setItemDelegateForColumn(4, dates);

    // The columns are there from the first showing, before the register is read, and the
    // window is sized for them.
    setUpColumns();

    // Tab goes from the list to the find box and on, not from cell to cell of a row.
    m_grid->setTabKeyNavigation(false);
    m_findBar = new FindBar(this);
    connect(m_findBar, &FindBar::leaveRequested, m_grid, [this] { m_grid->setFocus(Qt::OtherFocusReason); });
    setTabOrder(m_grid, m_findBar->edit());
    setTabOrder(m_findBar->edit(), m_findBar->results());

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setAccessibleName(QStringLiteral("Строка состояния"));
    m_statusBar->setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_mainMenu);
    layout->addWidget(m_findBar);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_statusBar);
    connect(m_expiry, &ExpiryMarks::changed, this, plat::guard([this] { followExpirySettings(); }));
}

void MedicineListWindow::connectData(MedicineData* data)
{
    m_data = data;
    // The grid keeps its columns; only its rows come from the register.
    m_grid->setDataset(data->medicines());
    stretchNameColumns();
    // The sort indicator shows its arrow after the last set; keep it off until a sort.
    m_grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(data->medicines(), &plat::Dataset::rowsChanged, this, &MedicineListWindow::showCount);
    connect(data->medicines(), &plat::Dataset::stateChanged, this, &MedicineListWindow::showCount);
    m_findBar->connectData(data);
    showCount();
}

void MedicineListWindow::setUpColumns()
{
    // Read-only: the grid chooses rows; names are changed through the dialog.
    QVector<plat::GridColumn> columns{
        {medstore::medicine::Name, QStringLiteral("Русское название"), 150, true, {}, {}, {}},
        {medstore::medicine::LatinName, QStringLiteral("Латинское название"), 145, true, {}, {}, {}},
        {MedicineData::GroupName, QStringLiteral("Группа"), 176, true, {}, {}, {}},
        {medstore::medicine::Made, QStringLiteral("Дата изготовления"), 108, true, {}, {}, {}},
        {medstore::medicine::Expiry, QStringLiteral("Годен до"), 98, true, {}, {}, {}},
        {MedicineData::MakerName, QStringLiteral("Производитель"), 118, true, {}, {}, {}},
    };
    // The widths suit the small fonts of old screens: a column is widened until its title
    // fits in today's font, and the window with it.
    const QFontMetrics titles(m_grid->horizontalHeader()->font());
    int total = 0;
    for (plat::GridColumn& c : columns) {
        c.width = std::max(c.width, titles.horizontalAdvance(c.title) + 2 * titles.averageCharWidth() + 8);
        total += c.width;
    }
    m_grid->setColumns(columns);
    stretchNameColumns();
    const int frame = m_grid->verticalHeader()->minimumWidth() +
                      m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_grid->frameWidth() +
                      24;
    resize(std::max(width(), total + frame), height());
}

void MedicineListWindow::stretchNameColumns()
{
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void MedicineListWindow::buildMainMenu()
{
    m_mainMenu = new QMenuBar(this);
    m_mainMenu->setAccessibleName(QStringLiteral("Главное меню"));
    auto* iconStyle = new MenuIconStyle;
    iconStyle->setParent(this);
    QList<QMenu*> open; // the menu holding each level's entries below the bar
    for (const MenuEntry& entry : mainMenuEntries()) {
        open.resize(entry.level);
        QMenu* into = entry.level > 0 ? open.constLast() : nullptr;
        const QIcon picture = entry.picture ? pictures::imageList(entry.picture) : QIcon();
        if (!entry.run) {
            QMenu* menu = into ? into->addMenu(entry.caption) : m_mainMenu->addMenu(entry.caption);
            menu->setStyle(iconStyle);
            if (entry.picture) menu->menuAction()->setIcon(picture);
            open.append(menu);
            continue;
        }
        auto* action = new QAction(entry.caption, this);
        if (!entry.shortcut.isEmpty()) action->setShortcut(entry.shortcut);
        if (entry.picture) action->setIcon(picture);
        if (into)
            into->addAction(action);
        else
            m_mainMenu->addAction(action);
        // Shortcuts work wherever the focus is in this window, menus closed.
        addAction(action);
        connect(action, &QAction::triggered, this, plat::guard([this, run = entry.run] { (this->*run)(); }));
        m_actions.insert(entry.command, action);
    }
}

bool MedicineListWindow::onCloseRequested()
{
    // Closing the main window ends the program; a row left pending by the dialog's close
    // box is stored first (or dropped when nothing was typed), and a refusal is shown.
    settleAndEnd();
    return true;
}

void MedicineListWindow::openCourseFolder()
{
    // The program starts again on the folder once it has ended as "Выход" ends it.
    if (plat::chooseAnotherCourseFolder(this)) settleAndEnd();
}

void MedicineListWindow::leave()
{
    settleAndEnd();
}

void MedicineListWindow::settleAndEnd()
{
    plat::guarded([this] {
        if (m_data) m_data->settlePendingRow();
    });
    plat::endProgram();
}

void MedicineListWindow::addMedicine()
{
    m_data->requireOpen();
    // Appending first settles a row the dialog's close box left pending: stored when a
    // field was changed, dropped otherwise.
    m_data->medicines()->append();
    Q_EMIT medicineDialogRequested();
}

void MedicineListWindow::editMedicine()
{
    m_data->requireOpen();
    m_grid->setFocus();
    // On a table without rows this starts a new row, as "Добавить" does.
    m_data->medicines()->edit();
    Q_EMIT medicineDialogRequested();
}

void MedicineListWindow::deleteMedicine()
{
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Внимание!");
    ask.text = QStringLiteral("Вы действительно хотите удалить лекарство? ");
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    if (plat::showMessage(this, ask) != QMessageBox::Yes) return;
    m_data->requireOpen();
    plat::Dataset* medicines = m_data->medicines();
    // The table's own word would call the register empty when only the choice is.
    if (medicines->isFiltered() && medicines->isEmpty())
        throw plat::Error(QStringLiteral("Выборка не показывает ни одного лекарства: удалять нечего. "
                                         "«Показать все» вернёт весь список."));
    medicines->remove();
}

void MedicineListWindow::sortBy(const QString& field)
{
    m_data->requireOpen();
    m_data->medicines()->setSort(field);
    m_grid->horizontalHeader()->setSortIndicator(int(SortableColumns.indexOf(field)), Qt::AscendingOrder);
}

void MedicineListWindow::sortByColumn(int column)
{
    const QString field = SortableColumns.value(column);
    if (field.isEmpty()) {
        // Group and maker are names looked up by key; they have no order of their own.
        plat::Dataset* medicines = m_data ? m_data->medicines() : nullptr;
        const QString sorted = medicines && medicines->isOpen() ? medicines->sort() : QString();
        m_grid->horizontalHeader()->setSortIndicator(int(SortableColumns.indexOf(sorted)),
                                                     Qt::AscendingOrder);
        return;
    }
    sortBy(field);
}

void MedicineListWindow::showCount()
{
    plat::Dataset* medicines = m_data ? m_data->medicines() : nullptr;
    if (!medicines || !medicines->isOpen()) {
        m_statusBar->showMessage(QStringLiteral("Реестр не открыт"));
        return;
    }
    int shown = medicines->recordCount();
    if (medicines->state() == plat::Dataset::State::Insert) --shown; // the row being added
    QString text = QStringLiteral("Показано лекарств: %1").arg(shown);
    markExpiringCommand();
    if (medicines->filtersBelow()) {
        text += ExpiryMarks::filterWords(medicines->filterValue());
    } else if (medicines->isFiltered()) {
        const bool byGroup = medicines->filterField() == medstore::medicine::Group;
        text +=
            byGroup ? QStringLiteral(" — выборка по группе") : QStringLiteral(" — выборка по производителю");
    } else {
        text += QStringLiteral(" — все");
    }
    m_statusBar->showMessage(text);
}

QString MedicineListWindow::statusText() const
{
    return m_statusBar->currentMessage();
}

void MedicineListWindow::sortByName()
{
    sortBy(medstore::medicine::Name);
}
void MedicineListWindow::sortByLatinName()
{
    sortBy(medstore::medicine::LatinName);
}
void MedicineListWindow::sortByDateMade()
{
    sortBy(medstore::medicine::Made);
}
void MedicineListWindow::sortByExpiry()
{
    sortBy(medstore::medicine::Expiry);
}

void MedicineListWindow::openFilter()
{
    m_data->requireOpen();
    if (m_data->medicines()->isFiltered()) m_data->medicines()->clearFilter();
    Q_EMIT filterWindowRequested();
}

void MedicineListWindow::showAll()
{
    m_data->requireOpen();
    // Read again as well, so medicines, groups and makers other copies stored appear.
    for (plat::Dataset* table : {m_data->medicines(), m_data->groups(), m_data->makers()}) {
        if (!table->isOpen()) continue;
        if (table->isFiltered())
            table->clearFilter();
        else
            table->refresh();
    }
}

void MedicineListWindow::openSearch()
{
    // Without a register the search window could only fail; say why at once instead.
    m_data->requireOpen();
    Q_EMIT searchWindowRequested();
}

void MedicineListWindow::showHelp()
{
    Q_EMIT helpWindowRequested();
}

void MedicineListWindow::exportCsv()
{
    m_data->requireOpen();
    m_data->settlePendingRow();
    listoutput::exportCsv(this, *m_data, m_grid->datasetModel()->columns());
}

void MedicineListWindow::previewList()
{
    m_data->requireOpen();
    m_data->settlePendingRow();
    listoutput::preview(this, *m_data, m_grid->datasetModel()->columns(), m_expiry->rule(), statusText());
}

void MedicineListWindow::printList()
{
    m_data->requireOpen();
    m_data->settlePendingRow();
    listoutput::print(this, *m_data, m_grid->datasetModel()->columns(), m_expiry->rule(), statusText());
}

void MedicineListWindow::showExpiringOnly()
{
    // The menu's tick follows the list, whatever the command met.
    const auto tick = qScopeGuard([this] { markExpiringCommand(); });
    m_data->requireOpen();
    plat::Dataset* medicines = m_data->medicines();
    if (medicines->filtersBelow())
        medicines->clearFilter();
    else
        medicines->setFilterBelow(medstore::medicine::Expiry, m_expiry->rule().filterBound());
}

void MedicineListWindow::markExpiringCommand()
{
    plat::Dataset* medicines = m_data ? m_data->medicines() : nullptr;
    m_actions.value(Command::ExpiringOnly)
        ->setChecked(medicines && medicines->isOpen() && medicines->filtersBelow());
}

void MedicineListWindow::openExpirySettings()
{
    Q_EMIT expirySettingsRequested();
}

void MedicineListWindow::followExpirySettings()
{
    m_grid->viewport()->update();
    plat::Dataset* medicines = m_data ? m_data->medicines() : nullptr;
    // A list showing the expiring medicines shows them by the new days.
    if (medicines && medicines->isOpen() && medicines->filtersBelow())
        medicines->setFilterBelow(medstore::medicine::Expiry, m_expiry->rule().filterBound());
    showCount();
}
