#pragma once

#include "app/form.h"

#include <QList>
#include <QStringList>

class QAction;
class QLabel;
class QTableWidget;
class QTimer;

namespace plat {
class Dataset;
class DBGrid;
class DBNavigator;
} // namespace plat

// The journal: the register of students as a grid with a record bar, on the register the
// sign-in opened, so it shows and moves the row the results window writes to. Under it,
// the chosen student's path: every answer logged, in the order given. Both can be saved
// as tables for an office suite.
class JournalWindow : public plat::Form
{
    Q_OBJECT
public:
    explicit JournalWindow(plat::Dataset& studentRegister, QWidget* parent = nullptr);

    plat::DBGrid* grid() const { return m_grid; }
    QTableWidget* pathGrid() const { return m_pathGrid; }
    QLabel* pathHeading() const { return m_pathHeading; }
    QAction* saveJournalAction() const { return m_saveJournal; }
    QAction* savePathsAction() const { return m_savePaths; }

    // How often an open journal looks for results other PCs stored.
    static constexpr int FollowIntervalMs = 3000;

    // Reads the current student's path again.
    void showCurrentPath();
    // «Файл → Сохранить журнал…» and «… пути учащихся…»: asks where, then writes the file.
    void saveJournal();
    void savePaths();

    // The tables the files hold, title row first: the students in the journal's order
    // (no code words); every logged answer with its student, student by student.
    QList<QStringList> journalTable() const;
    QList<QStringList> pathsTable() const;

    // The name the save dialog suggests: kind and today's date, in the documents folder.
    static QString suggestedPath(const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void saveTable(const QString& caption, const QString& kind, bool paths);

    plat::Dataset& m_register;
    plat::DBGrid* m_grid;
    plat::DBNavigator* m_navigator;
    QLabel* m_pathHeading;
    QTableWidget* m_pathGrid;
    QAction* m_saveJournal;
    QAction* m_savePaths;
    QTimer* m_follow;
    qint64 m_shownStudent = -1;
    int m_shownAnswers = -1;
};
