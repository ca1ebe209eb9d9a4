#pragma once

#include <QComboBox>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>

namespace plat {

class Dataset;

// Data-aware lookup combo box: its list is the rows of a list dataset (one entry per row,
// showing the list field and keeping the key field), in the list dataset's order.
//
// Bound to a field of a data dataset, it shows the entry whose key equals that field of
// the current row, and choosing an entry writes the entry's key into the field. The field
// may be a lookup field of the data dataset: the list dataset, key and shown field are
// then the lookup field's own, and the key goes into the lookup's key field.
//
// Unbound, it keeps the key last chosen (or set) as its own value.
//
// Either way, choosing an entry makes the entry's row the list dataset's current row and
// then signals entryChosen(), even when the entry chosen was already shown.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(Dataset* list, const QString& keyField, const QString& listField);
    Dataset* listSource() const { return m_list; }
    QString keyField() const { return m_keyField; }
    QString listField() const { return m_listField; }

    // A lookup field of dataset takes its list source from the lookup's definition; any
    // other field is a key field matched against the list source set before.
    void bind(Dataset* dataset, const QString& field);
    Dataset* dataset() const { return m_data; }
    QString field() const { return m_field; }

    // The key of the entry shown; null when none is.
    QVariant keyValue() const { return m_key; }
    // Shows the entry with this key (none for null or an unknown key), without writing
    // into a bound field and without signalling a choice.
    void setKeyValue(const QVariant& key);

    // Chooses the entry at index as the person would (tests, keyboard helpers).
    void chooseEntry(int index);

Q_SIGNALS:
    void entryChosen();

protected:
    // Only a box with the focus answers the wheel.
    void wheelEvent(QWheelEvent* e) override;

private:
    void rebuildList();
    void followData();
    void showKey(const QVariant& key);
    QString dataKeyField() const; // the field of the data dataset that holds the key
    void connectList();
    void connectData();

    Dataset* m_list = nullptr;
    QString m_keyField;
    QString m_listField;
    Dataset* m_data = nullptr;
    QString m_field;
    QVariant m_key;
    bool m_rebuilding = false;
    bool m_listEditing = false; // the list table is adding or editing a row
    QList<QMetaObject::Connection> m_listConnections;
    QList<QMetaObject::Connection> m_dataConnections;
};

} // namespace plat
