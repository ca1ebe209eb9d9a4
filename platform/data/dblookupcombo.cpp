#include "data/dblookupcombo.h"

#include "app/error.h"
#include "app/guard.h"
#include "data/dataset.h"

#include <QWheelEvent>

namespace plat {

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    // activated, not currentIndexChanged: only the person's choice counts, and choosing
    // the entry already shown is a choice too.
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::chooseEntry);
    // The wheel neither gives the focus nor chooses: a person scrolling the window past the
    // box would otherwise apply a filter or change a stored key without meaning to.
    setFocusPolicy(Qt::StrongFocus);
}

void DBLookupComboBox::wheelEvent(QWheelEvent* e)
{
    if (!hasFocus()) {
        e->ignore();
        return;
    }
    QComboBox::wheelEvent(e);
}

void DBLookupComboBox::setListSource(Dataset* list, const QString& keyField, const QString& listField)
{
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    connectList();
    rebuildList();
}

void DBLookupComboBox::bind(Dataset* dataset, const QString& field)
{
    m_data = dataset;
    m_field = field;
    if (m_data) {
        if (const Dataset::LookupField* lookup = m_data->lookupField(field))
            setListSource(lookup->lookupDataset, lookup->lookupKeyField, lookup->lookupResultField);
    }
    connectData();
    followData();
}

QString DBLookupComboBox::dataKeyField() const
{
    if (!m_data) return {};
    if (const Dataset::LookupField* lookup = m_data->lookupField(m_field)) return lookup->keyField;
    return m_field;
}

void DBLookupComboBox::connectList()
{
    for (const auto& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    if (!m_list) return;
    // The list is read again when the list table's rows or values change (another window
    // may edit it); moving its current row changes nothing here.
    m_listEditing = m_list->state() == Dataset::State::Edit || m_list->state() == Dataset::State::Insert;
    m_listConnections << connect(m_list, &Dataset::rowsChanged, this, &DBLookupComboBox::rebuildList)
                      << connect(m_list, &Dataset::stateChanged, this,
                                 [this](Dataset::State state) {
                                     // A row stored or dropped may have changed a name; opening and
                                     // closing signal rowsChanged as well, so they are left to it.
                                     const bool leftEditing = m_listEditing;
                                     m_listEditing =
                                         state == Dataset::State::Edit || state == Dataset::State::Insert;
                                     if (leftEditing) rebuildList();
                                 })
                      << connect(m_list, &QObject::destroyed, this, [this] {
                             m_list = nullptr;
                             rebuildList();
                         });
}

void DBLookupComboBox::connectData()
{
    for (const auto& c : std::as_const(m_dataConnections))
        disconnect(c);
    m_dataConnections.clear();
    if (!m_data) return;
    m_dataConnections << connect(m_data, &Dataset::currentChanged, this, &DBLookupComboBox::followData)
                      << connect(m_data, &Dataset::valuesChanged, this, &DBLookupComboBox::followData)
                      << connect(m_data, &Dataset::stateChanged, this, &DBLookupComboBox::followData)
                      << connect(m_data, &QObject::destroyed, this, [this] {
                             m_data = nullptr;
                             m_field.clear();
                             followData();
                         });
}

void DBLookupComboBox::rebuildList()
{
    // Runs from signal handlers: a list that cannot be read shows no entries rather than
    // throwing into the dataset's caller.
    m_rebuilding = true;
    clear();
    if (m_list && m_list->isOpen() && m_list->hasField(m_keyField) && m_list->hasField(m_listField)) {
        try {
            const int rows = m_list->recordCount();
            for (int i = 0; i < rows; ++i) {
                const QVariant key = m_list->valueAt(i, m_keyField);
                if (key.isNull()) continue; // a row being added has no key yet
                const QVariant shown = m_list->valueAt(i, m_listField);
                addItem(shown.isNull() ? QString() : shown.toString(), key);
            }
        } catch (const Error&) {
            clear();
        }
    }
    m_rebuilding = false;
    if (m_data)
        followData();
    else
        showKey(m_key);
}

void DBLookupComboBox::followData()
{
    if (!m_data) return;
    QVariant key;
    const QString field = dataKeyField();
    if (m_data->isOpen() && m_data->hasField(field)) {
        try {
            key = m_data->value(field);
        } catch (const Error&) {
            key = QVariant();
        }
    }
    showKey(key);
}

void DBLookupComboBox::showKey(const QVariant& key)
{
    int found = -1;
    const QString wanted = Dataset::keyText(key);
    if (!wanted.isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            if (Dataset::keyText(itemData(i)) == wanted) {
                found = i;
                break;
            }
        }
    }
    // An unbound box keeps its key while the list is away (a closed table), so the entry
    // comes back with the list; a bound box always shows what the row holds.
    if (found >= 0)
        m_key = itemData(found);
    else if (m_data || count() > 0)
        m_key = QVariant();
    setCurrentIndex(found);
}

void DBLookupComboBox::setKeyValue(const QVariant& key)
{
    m_key = key;
    showKey(key);
}

void DBLookupComboBox::chooseEntry(int index)
{
    if (m_rebuilding || index < 0 || index >= count()) return;
    const QVariant key = itemData(index);
    const bool ok = guarded([&] {
        if (m_list && m_list->isOpen()) m_list->locate(m_keyField, key);
        if (m_data) m_data->setValue(dataKeyField(), key);
    });
    if (!ok) {
        // The row did not take the key: show what it really holds.
        if (m_data)
            followData();
        else
            showKey(m_key);
        return;
    }
    m_key = key;
    setCurrentIndex(index);
    Q_EMIT entryChosen();
}

} // namespace plat
