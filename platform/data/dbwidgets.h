#pragma once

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

private:
    void load();
    Dataset* m_dataset = nullptr;
    QString m_field;
    bool m_loading = false;
};

// Data-aware rich-text box: the field holds RTF (or plain text, shown as it stands).
// Edits are stored back as RTF that reads again unchanged.
class DBRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);

private:
    void load();
    Dataset* m_dataset = nullptr;
    QString m_field;
    bool m_loading = false;
};

} // namespace plat
