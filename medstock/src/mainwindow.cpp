#include "mainwindow.h"

#include "datamodule.h"
#include "filterwindow.h"
#include "helpwindow.h"
#include "medicinedialog.h"
#include "pictures.h"
#include "program.h"
#include "searchwindow.h"

#include "app/application.h"
#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"
#include "data/dataset.h"
#include "data/dbgrid.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QGlyphRun>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QRawFont>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

TForm1* Form1 = nullptr;

// The fields behind the grid's columns that a click on the title sorts by; empty for the
// looked-up names.
const QStringList TForm1::SortableColumns{QStringLiteral("nazvanie"), QStringLiteral("latinskoenazvanie"), {},
                                          QStringLiteral("dataizg"), QStringLiteral("srokgodnosti"), {}};

namespace {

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

// Grid cells hold short one-line texts in alphabetic scripts. Their glyphs are looked up
// straight in the font and placed by their advances, which costs a fraction of the full
// text layout the style (or QPainter::drawText) makes per cell; a screenful of cells
// after every command made that layout the slowest part of most commands. Text the font
// cannot show this way (a missing glyph, a script that needs shaping) is drawn the
// ordinary way.
class CellTextPainter
{
public:
    void draw(QPainter* painter, const QRect& area, Qt::Alignment horizontal, const QFont& font,
              const QString& text)
    {
        if (text.isEmpty()) return;
        if (!m_prepared || !(font == m_font)) prepare(font);
        if (!m_direct || !placeGlyphs(text)) {
            drawOrdinary(painter, area, horizontal, font, text);
            return;
        }
        qreal width = m_right.isEmpty() ? 0 : m_right.constLast();
        if (width > area.width()) {
            // Cut before the first glyph that would leave no room for the ellipsis.
            const qreal room = area.width() - m_ellipsisAdvance;
            qsizetype keep = 0;
            while (keep < m_glyphs.size() && m_right.at(keep) <= room)
                ++keep;
            m_glyphs.resize(keep);
            m_positions.resize(keep);
            const qreal cut = keep == 0 ? 0 : m_right.at(keep - 1);
            m_glyphs.append(m_ellipsisGlyph);
            m_positions.append(QPointF(cut, 0));
            width = cut + m_ellipsisAdvance;
        }
        const qreal x = (horizontal & Qt::AlignRight) ? area.right() + 1 - width : area.left();
        const qreal baseline = area.top() + (area.height() - (m_ascent + m_descent)) / 2 + m_ascent;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        painter->drawGlyphRun(QPointF(x, baseline), run);
    }

private:
    void prepare(const QFont& font)
    {
        m_prepared = true;
        m_font = font;
        m_raw = QRawFont::fromFont(font);
        m_direct = false;
        if (!m_raw.isValid()) return;
        m_ascent = m_raw.ascent();
        m_descent = m_raw.descent();
        const QChar ellipsis(0x2026);
        int count = 1;
        if (!m_raw.glyphIndexesForChars(&ellipsis, 1, &m_ellipsisGlyph, &count) || m_ellipsisGlyph == 0)
            return;
        QPointF advance;
        m_raw.advancesForGlyphIndexes(&m_ellipsisGlyph, &advance, 1);
        m_ellipsisAdvance = advance.x();
        m_direct = true;
    }

    static bool needsShaping(const QString& text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Latin, Greek and Cyrillic letters, digits and punctuation; combining marks,
            // controls and everything from Hebrew on go through the text layout.
            if (u >= 0x0590 && !(u >= 0x2000 && u <= 0x206F)) return true;
            if (u < 0x20 || (u >= 0x0300 && u <= 0x036F) || (u >= 0x0483 && u <= 0x0489)) return true;
        }
        return false;
    }

    bool placeGlyphs(const QString& text)
    {
        if (needsShaping(text)) return false;
        const int length = int(text.size());
        m_glyphs.resize(length);
        int count = length;
        if (!m_raw.glyphIndexesForChars(text.constData(), length, m_glyphs.data(), &count) || count != length)
            return false;
        if (std::find(m_glyphs.cbegin(), m_glyphs.cend(), 0u) != m_glyphs.cend()) return false;
        m_advances.resize(length);
        if (!m_raw.advancesForGlyphIndexes(m_glyphs.constData(), m_advances.data(), length,
                                           QRawFont::KernedAdvances))
            return false;
        m_positions.resize(length);
        m_right.resize(length);
        qreal x = 0;
        for (int i = 0; i < length; ++i) {
            m_positions[i] = QPointF(x, 0);
            x += m_advances.at(i).x();
            m_right[i] = x;
        }
        return true;
    }

    static void drawOrdinary(QPainter* painter, const QRect& area, Qt::Alignment horizontal, const QFont& font,
                             const QString& text)
    {
        const QFontMetrics metrics(font);
        painter->drawText(area, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, area.width()));
    }

    bool m_prepared = false;
    QFont m_font;
    QRawFont m_raw;
    bool m_direct = false;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    quint32 m_ellipsisGlyph = 0;
    qreal m_ellipsisAdvance = 0;
    // Scratch space of the cell being drawn, kept to spare an allocation per cell.
    QList<quint32> m_glyphs;
    QList<QPointF> m_advances;
    QList<QPointF> m_positions;
    QList<qreal> m_right; // where each glyph ends
};

// The grid's cells: the style draws the cell (background, selection, focus), the text is
// one line, cut with an ellipsis.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        const QWidget* view = cell.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
        const QRect area =
            style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view).adjusted(3, 0, -3, 0);
        const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (cell.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        painter->save();
        painter->setPen(cell.palette.color(
            group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(cell.font);
        m_text.draw(painter, area, cell.displayAlignment & Qt::AlignHorizontal_Mask, cell.font, text);
        painter->restore();
    }

private:
    mutable CellTextPainter m_text;
};

// Dates are stored as ISO text; people read them as 20.04.2008. A value that is no date
// (written by another tool) is shown as it stands.
class DateColumnDelegate : public CellDelegate
{
public:
    using CellDelegate::CellDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString text = value.toString();
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid()) return date.toString(QStringLiteral("dd.MM.yyyy"));
        return QStyledItemDelegate::displayText(value, locale);
    }
};

QAction* command(QObject* parent, const QString& text, const QKeySequence& shortcut = {}, int icon = 0)
{
    auto* action = new QAction(text, parent);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (icon) action->setIcon(pictures::imageList(icon));
    return action;
}

} // namespace

TForm1::TForm1()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Аптека"));
    resize(843, 550);
    setMinimumSize(480, 300);

    auto* iconStyle = new MenuIconStyle;
    iconStyle->setParent(this);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setAccessibleName(QStringLiteral("Главное меню"));
    auto addMenu = [&](QMenu* into, const QString& title, int icon = 0) {
        QMenu* menu = into ? into->addMenu(title) : MainMenu1->addMenu(title);
        menu->setStyle(iconStyle);
        if (icon) menu->menuAction()->setIcon(pictures::imageList(icon));
        return menu;
    };

    N1 = addMenu(nullptr, QStringLiteral("&Файл"));
    N2 = command(this, QStringLiteral("&Выход"), {}, 4);
    N1->addAction(N2);

    N3 = addMenu(nullptr, QStringLiteral("&Правка"));
    N4 = command(this, QStringLiteral("&Добавить"), QKeySequence(Qt::Key_Insert), 3);
    N5 = command(this, QStringLiteral("&Удалить"), QKeySequence(Qt::CTRL | Qt::Key_Delete), 2);
    N6 = command(this, QStringLiteral("&Изменить"), QKeySequence(Qt::Key_F2), 1);
    N3->addActions({N4, N5, N6});

    N7 = addMenu(nullptr, QStringLiteral("&Сортировка"));
    N8 = addMenu(N7, QStringLiteral("&название"), 6);
    N9 = command(this, QStringLiteral("&русский"));
    N10 = command(this, QStringLiteral("&латынь"));
    N8->addActions({N9, N10});
    N11 = addMenu(N7, QStringLiteral("&дата"), 5);
    N12 = command(this, QStringLiteral("&дата изготовления"));
    N13 = command(this, QStringLiteral("&годен до"));
    N11->addActions({N12, N13});

    N14 = addMenu(nullptr, QStringLiteral("Д&анные"));
    N15 = command(this, QStringLiteral("&Выборка"), {}, 5);
    N16 = command(this, QStringLiteral("&Показать все"), {}, 11);
    N14->addActions({N15, N16});

    // Two commands sit in the menu bar itself.
    N18 = command(this, QStringLiteral("П&оиск"), QKeySequence(Qt::CTRL | Qt::Key_F));
    N17 = command(this, QStringLiteral("Спра&вка"), QKeySequence(Qt::Key_F1));
    MainMenu1->addAction(N18);
    MainMenu1->addAction(N17);
    // Shortcuts work wherever the focus is in this window, menus closed.
    addActions({N2, N4, N5, N6, N9, N10, N12, N13, N15, N16, N18, N17});

    const std::pair<QAction*, void (TForm1::*)()> handlers[] = {
        {N2, &TForm1::N2Click},   {N4, &TForm1::N4Click},   {N5, &TForm1::N5Click},
        {N6, &TForm1::N6Click},   {N9, &TForm1::N9Click},   {N10, &TForm1::N10Click},
        {N12, &TForm1::N12Click}, {N13, &TForm1::N13Click}, {N15, &TForm1::N15Click},
        {N16, &TForm1::N16Click}, {N17, &TForm1::N17Click}, {N18, &TForm1::N18Click},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, plat::guard([this, h = handler] { (this->*h)(); }));

    DBGrid1 = new plat::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("Список лекарств"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setShowGrid(true);
    DBGrid1->setWordWrap(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    // The names are what the pharmacist reads: a wider window gives them the room, not the
    // makers' column.
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    // A click on a column's title sorts by it, as the menu does; the arrow marks the order.
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { plat::guarded([&] { headerClicked(column); }); });
    // Rows of one height: the grid never measures a million rows.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->setItemDelegate(new CellDelegate(DBGrid1));
    auto* dates = new DateColumnDelegate(DBGrid1);
    DBGrid1->setItemDelegateForColumn(3, dates);
    DBGrid1->setItemDelegateForColumn(4, dates);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAccessibleName(QStringLiteral("Строка состояния"));
    StatusBar->setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusBar);
}

void TForm1::connectDataModule()
{
    // Columns first, so the grid takes the million-row model once, not twice.
    // Read-only: the grid chooses rows; names are changed through the dialog.
    QVector<plat::GridColumn> columns{
        {QStringLiteral("nazvanie"), QStringLiteral("Русское название"), 150, true, {}, {}, {}},
        {QStringLiteral("latinskoenazvanie"), QStringLiteral("Латинское название"), 145, true, {}, {}, {}},
        {QStringLiteral("gGpuppa"), QStringLiteral("Группа"), 176, true, {}, {}, {}},
        {QStringLiteral("dataizg"), QStringLiteral("Дата изготовления"), 108, true, {}, {}, {}},
        {QStringLiteral("srokgodnosti"), QStringLiteral("Годен до"), 98, true, {}, {}, {}},
        {QStringLiteral("pProizvoditel"), QStringLiteral("Производитель"), 118, true, {}, {}, {}},
    };
    // The widths suit the small fonts of old screens: a column is widened until its title
    // fits in today's font, and the window with it.
    const QFontMetrics titles(DBGrid1->horizontalHeader()->font());
    int total = 0;
    for (plat::GridColumn& c : columns) {
        c.width = std::max(c.width, titles.horizontalAdvance(c.title) + 2 * titles.averageCharWidth() + 8);
        total += c.width;
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setDataset(DataModule2->srcLekarstva);
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The sort indicator shows its arrow after the last set; keep it off until a sort.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(DataModule2->tblLekarstva, &plat::Dataset::rowsChanged, this, &TForm1::showCount);
    connect(DataModule2->tblLekarstva, &plat::Dataset::stateChanged, this, &TForm1::showCount);
    showCount();
    const int frame = DBGrid1->verticalHeader()->minimumWidth() +
                      DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * DBGrid1->frameWidth() +
                      24;
    if (!isVisible()) resize(std::max(width(), total + frame), height());
}

bool TForm1::onCloseRequested()
{
    // Closing the main window ends the program; a row left pending by the dialog's close
    // box is stored first (or dropped when nothing was typed), and a refusal is shown.
    plat::guarded([] {
        if (DataModule2) DataModule2->settlePendingRow();
    });
    plat::endProgram();
    return true;
}

void TForm1::N2Click()
{
    plat::guarded([] {
        if (DataModule2) DataModule2->settlePendingRow();
    });
    plat::endProgram();
}

void TForm1::N4Click()
{
    DataModule2->requireOpen();
    // Appending first settles a row the dialog's close box left pending: stored when a
    // field was changed, dropped otherwise.
    DataModule2->tblLekarstva->append();
    Form3->prepareForCurrentRow();
    plat::showModal(Form3, this);
}

void TForm1::N6Click()
{
    DataModule2->requireOpen();
    DBGrid1->setFocus();
    // On a table without rows this starts a new row, as "Добавить" does.
    DataModule2->tblLekarstva->edit();
    Form3->prepareForCurrentRow();
    plat::showModal(Form3, this);
}

void TForm1::N5Click()
{
    plat::MessageRequest ask;
    ask.caption = QStringLiteral("Внимание!");
    ask.text = QStringLiteral("Вы действительно хотите удалить лекарство? ");
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    if (plat::showMessage(this, ask) != QMessageBox::Yes) return;
    DataModule2->requireOpen();
    plat::Dataset* medicines = DataModule2->tblLekarstva;
    // The table's own word would call the register empty when only the choice is.
    if (medicines->isFiltered() && medicines->isEmpty())
        throw plat::Error(QStringLiteral("Выборка не показывает ни одного лекарства: удалять нечего. "
                                         "«Показать все» вернёт весь список."));
    medicines->remove();
}

void TForm1::sortBy(const QString& field)
{
    DataModule2->requireOpen();
    DataModule2->tblLekarstva->setSort(field);
    DBGrid1->horizontalHeader()->setSortIndicator(int(SortableColumns.indexOf(field)), Qt::AscendingOrder);
}

void TForm1::headerClicked(int column)
{
    const QString field = SortableColumns.value(column);
    if (field.isEmpty()) {
        // Group and maker are names looked up by key; they have no order of their own.
        const QString sorted = DataModule2->tblLekarstva->isOpen() ? DataModule2->tblLekarstva->sort() : QString();
        DBGrid1->horizontalHeader()->setSortIndicator(int(SortableColumns.indexOf(sorted)), Qt::AscendingOrder);
        return;
    }
    sortBy(field);
}

void TForm1::showCount()
{
    plat::Dataset* medicines = DataModule2 ? DataModule2->tblLekarstva : nullptr;
    if (!medicines || !medicines->isOpen()) {
        StatusBar->showMessage(QStringLiteral("Реестр не открыт"));
        return;
    }
    int shown = medicines->recordCount();
    if (medicines->state() == plat::Dataset::State::Insert) --shown; // the row being added
    QString text = QStringLiteral("Показано лекарств: %1").arg(shown);
    if (medicines->isFiltered()) {
        const bool byGroup = medicines->filterField() == QStringLiteral("gruppa");
        text += byGroup ? QStringLiteral(" — выборка по группе") : QStringLiteral(" — выборка по производителю");
    } else {
        text += QStringLiteral(" — все");
    }
    StatusBar->showMessage(text);
}

void TForm1::N9Click()
{
    sortBy(QStringLiteral("nazvanie"));
}
void TForm1::N10Click()
{
    sortBy(QStringLiteral("latinskoenazvanie"));
}
void TForm1::N12Click()
{
    sortBy(QStringLiteral("dataizg"));
}
void TForm1::N13Click()
{
    sortBy(QStringLiteral("srokgodnosti"));
}

void TForm1::N15Click()
{
    DataModule2->requireOpen();
    if (DataModule2->tblLekarstva->isFiltered()) DataModule2->tblLekarstva->clearFilter();
    plat::showModal(Form5, this);
}

void TForm1::N16Click()
{
    DataModule2->requireOpen();
    // Read again as well, so medicines, groups and makers other copies stored appear.
    for (plat::Dataset* table :
         {DataModule2->tblLekarstva, DataModule2->tblGruppa, DataModule2->tblProizvoditel}) {
        if (!table->isOpen()) continue;
        if (table->isFiltered())
            table->clearFilter();
        else
            table->refresh();
    }
}

void TForm1::N18Click()
{
    // Without a register the search window could only fail; say why at once instead.
    DataModule2->requireOpen();
    if (!Form4->isVisible()) plat::placeCentredOver(Form4, this);
    Form4->showActive();
}

void TForm1::N17Click()
{
    plat::showModal(Form6, this);
}
