#pragma once

#include "medicinefinder.h"

#include <QWidget>

class MedicineData;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

// The find-as-you-type box over the medicine list: as the pharmacist types a part of a
// Russian or Latin name, the medicines holding it anywhere are listed under the box (letter
// case ignored, «ё» as «е»), among those the list shows. Enter or a click on one makes it
// the list's current medicine; Esc clears the box. Ctrl+K (or «На&йти», Alt+Й) puts the
// keyboard in the box, and Tab reaches it from the list. The search runs on a thread of its
// own (MedicineFinder), a moment after the last key, so typing never waits for it.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);
    ~FindBar() override;

    // Searches the register from now on; before, the box stays empty.
    void connectData(MedicineData* data);

    // The wait after a key before searching: keys typed closer together are one search.
    static constexpr int TypingPause = 40;

    QLineEdit* edit() const { return m_edit; }
    QListWidget* results() const { return m_results; }
    QString summary() const; // «Найдено: 3», «Показаны первые 100», ...

    // Puts the keyboard in the box, its text selected.
    void focusBox();
    // The text as if typed; the search follows after the pause.
    void setText(const QString& text);
    // Empties the box and the list; the keyboard goes back to the grid.
    void clear();
    // Makes the found medicine at row of the list the grid's current one.
    void chooseResult(int row);

Q_SIGNALS:
    // A search's result, or its failure, is shown (tests and the benchmark wait for it).
    void resultsShown();
    // The keyboard is to go back to the list of medicines.
    void leaveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void showResult(const FindResult& result);
    void showFailure(const QString& message);

    MedicineData* m_data = nullptr;
    MedicineFinder* m_finder = nullptr;
    QLineEdit* m_edit;
    QLabel* m_summary;
    QListWidget* m_results;
    QTimer* m_pause;
    QString m_shownText; // the text whose medicines the list shows
    // Enter came before the list of the text typed: the first medicine is taken once it is.
    bool m_chooseWhenShown = false;
    // A failing store is said once, not at every key, until a search succeeds again.
    bool m_failureSaid = false;
};
