#pragma once

#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace plat {

class Dataset;

// Data-aware memo: shows one field of the dataset's current row as plain text and
// follows the current row at once. While not read-only, what the person types goes into
// the row (edit state) and is stored when the row is left or refreshed.
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);

    Dataset* dataset() const { return m_dataset; }
    QString field() const { return m_field; }

private:
    void load();
    void store();
    Dataset* m_dataset = nullptr;
    QString m_field;
    bool m_loading = false;
    bool m_storing = false; // the dataset's signals come from our own setValue
    QList<QMetaObject::Connection> m_connections;
};

// Data-aware rich-text box: the field holds RTF (or plain text, shown as it stands).
// Edits are stored back as RTF that reads again unchanged.
class DBRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);

    Dataset* dataset() const { return m_dataset; }
    QString field() const { return m_field; }

private:
    void load();
    void store();
    Dataset* m_dataset = nullptr;
    QString m_field;
    bool m_loading = false;
    bool m_storing = false;
    QString m_shownValue; // the stored text now on screen, so an unchanged row is not reloaded
    QList<QMetaObject::Connection> m_connections;
};

// Data-aware one-line edit: shows one field of the current row (numbers in general
// format) and follows the row at once. While not read-only, what the person types goes
// into the row (edit state), to be stored when the row is posted or left.
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);

    Dataset* dataset() const { return m_dataset; }
    QString field() const { return m_field; }

private:
    void load();
    void store(const QString& text);
    Dataset* m_dataset = nullptr;
    QString m_field;
    bool m_storing = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace plat
