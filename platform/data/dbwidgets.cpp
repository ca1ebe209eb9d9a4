#include "data/dbwidgets.h"

#include "app/error.h"
#include "data/dataset.h"
#include "text/numberformat.h"
#include "text/rtf.h"

#include <functional>

namespace plat {

namespace {

// What a text box shows for a stored value: blank as nothing, numbers in general format.
QString shownText(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::LongLong) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Double) return formatGeneral(v.toDouble());
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

// The bound field of the current row; empty when there is nothing to show. Runs inside
// signal handlers, so it must not throw: a closed or empty table simply shows nothing.
QString boundText(const Dataset* dataset, const QString& field)
{
    if (!dataset || !dataset->isOpen() || dataset->recordCount() == 0 || !dataset->hasField(field)) return {};
    try {
        return shownText(dataset->value(field));
    } catch (const Error&) {
        return {};
    }
}

// Follows the dataset: reload on every change of the current row, its values or state;
// forget the dataset when it is destroyed before the box.
void connectDataset(QObject* box, Dataset* dataset, QList<QMetaObject::Connection>* connections,
                    const std::function<void()>& reload, const std::function<void()>& unbind)
{
    for (const auto& c : std::as_const(*connections))
        QObject::disconnect(c);
    connections->clear();
    if (!dataset) return;
    *connections << QObject::connect(dataset, &Dataset::currentChanged, box, reload)
                 << QObject::connect(dataset, &Dataset::valuesChanged, box, reload)
                 << QObject::connect(dataset, &Dataset::stateChanged, box, reload)
                 << QObject::connect(dataset, &QObject::destroyed, box, unbind);
}

} // namespace

// ---- DBMemo ----

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::store);
}

void DBMemo::bind(Dataset* dataset, const QString& field)
{
    m_dataset = dataset;
    m_field = field;
    connectDataset(
        this, dataset, &m_connections, [this] { load(); }, [this] { bind(nullptr, {}); });
    load();
}

void DBMemo::load()
{
    // Our own setValue echoes back through valuesChanged; reloading then would move the
    // cursor under the person's fingers.
    if (m_storing) return;
    const QString text = boundText(m_dataset, m_field);
    if (text == toPlainText()) return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void DBMemo::store()
{
    if (m_loading || isReadOnly() || !m_dataset || !m_dataset->isOpen()) return;
    m_storing = true;
    try {
        m_dataset->setValue(m_field, toPlainText());
    } catch (const Error&) {
        // Typing into a box over a table that cannot take the value (no such field) keeps
        // the text on screen only; an error box for every key would stop the lesson.
    }
    m_storing = false;
}

// ---- DBRichEdit ----

DBRichEdit::DBRichEdit(QWidget* parent) : QTextEdit(parent)
{
    connect(this, &QTextEdit::textChanged, this, &DBRichEdit::store);
}

void DBRichEdit::bind(Dataset* dataset, const QString& field)
{
    m_dataset = dataset;
    m_field = field;
    connectDataset(
        this, dataset, &m_connections, [this] { load(); }, [this] { bind(nullptr, {}); });
    m_shownValue.clear();
    m_loading = true;
    document()->clear();
    m_loading = false;
    load();
}

void DBRichEdit::load()
{
    if (m_storing) return;
    // Compared as stored, not as shown: the RTF we wrote reads back identical after a
    // post, and then the document (and the cursor in it) is left alone.
    const QString stored = boundText(m_dataset, m_field);
    if (stored == m_shownValue) return;
    m_loading = true;
    rtf::setStoredText(document(), stored);
    document()->clearUndoRedoStacks();
    m_loading = false;
    m_shownValue = stored;
}

void DBRichEdit::store()
{
    if (m_loading || isReadOnly() || !m_dataset || !m_dataset->isOpen()) return;
    // An emptied box is a blank field, not the RTF of an empty document.
    const QString stored = document()->isEmpty() ? QString() : rtf::write(document());
    m_storing = true;
    try {
        m_dataset->setValue(m_field, stored);
        m_shownValue = stored;
    } catch (const Error&) {
    }
    m_storing = false;
}

// ---- DBEdit ----

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited, not textChanged: only what the person types goes into the row.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::store);
}

void DBEdit::bind(Dataset* dataset, const QString& field)
{
    m_dataset = dataset;
    m_field = field;
    connectDataset(
        this, dataset, &m_connections, [this] { load(); }, [this] { bind(nullptr, {}); });
    load();
}

void DBEdit::load()
{
    if (m_storing) return;
    const QString shown = boundText(m_dataset, m_field);
    if (shown != text()) setText(shown);
}

void DBEdit::store(const QString& typed)
{
    if (isReadOnly() || !m_dataset || !m_dataset->isOpen()) return;
    m_storing = true;
    try {
        m_dataset->setValue(m_field, typed);
    } catch (const Error&) {
        // The text stays on screen; posting the row reports what the table refuses.
    }
    m_storing = false;
}

} // namespace plat
