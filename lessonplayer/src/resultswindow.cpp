#include "resultswindow.h"

#include "lessonstate.h"
#include "registerstore.h"

#include "app/application.h"
#include "app/error.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "text/numberformat.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace grades {

// The share of right answers on a scale from 0 to 5: 8 right and 2 wrong give 4. The 5.0 keeps the
// division from being an integer one. The sum is the divisor, so there must be at least one
// answer; the window asks for more than five first.
double today(int right, int wrong)
{
    return 5.0 * right / (right + wrong);
}

double stored(double previous, int right, int wrong)
{
    // nearbyint rounds an exact half to the even neighbour: 62.5 hundredths give 0.62.
    if (previous == 0) return std::nearbyint(500.0 * right / (right + wrong)) / 100;
    return std::nearbyint((previous + today(right, wrong)) * 50) / 100;
}

} // namespace grades

namespace {
namespace student = registerstore::field;

// Blank rating or grade reads as 0: a new row has not earned anything yet.
double numberOrZero(const plat::Dataset* table, const char* field)
{
    return table->isNull(field) ? 0.0 : table->asFloat(field);
}
} // namespace

int storeResults(plat::Dataset& studentRegister, const LessonState& state, bool storeGrade)
{
    plat::Dataset* table = &studentRegister;
    // The row may have changed since it was read: the same student signed in on a second
    // computer, the teacher's journal. The check under the write lock finds that, and the
    // sums are made again from the row as stored now.
    bool changedMeanwhile = false;
    table->setConflictHandler([&changedMeanwhile](const QVector<plat::Dataset::Conflict>&) {
        changedMeanwhile = true;
        return false; // drops this try and reads the stored row again
    });
    // Both copies adding 1 to the same rating write the same sum: that is a change lost.
    table->setStrictConflicts(true);
    const auto noHandler = qScopeGuard([table] {
        table->setConflictHandler({});
        table->setStrictConflicts(false);
    });
    // Each new try follows a store that got in first, so the writers as a whole go on;
    // only a row rewritten without pause keeps one from ever getting its turn.
    constexpr int Tries = 100;
    for (int attempt = 1;; ++attempt) {
        changedMeanwhile = false;
        table->edit();
        table->setValue(QString::fromLatin1(student::Page), state.teacherMode ? 1 : state.currentPage);
        const double rating = numberOrZero(table, student::Rating) + state.rightCount - state.wrongCount;
        table->setValue(QString::fromLatin1(student::Rating), rating);
        const int answers = state.rightCount + state.wrongCount;
        if (storeGrade && answers > 5)
            table->setValue(
                QString::fromLatin1(student::Grade),
                grades::stored(numberOrZero(table, student::Grade), state.rightCount, state.wrongCount));
        table->post();
        if (!changedMeanwhile) return attempt;
        if (attempt == Tries)
            throw plat::Error(
                QStringLiteral("Запись учащегося в журнале (%1) всё время изменяет другая программа: "
                               "результаты не сохранены.")
                    .arg(table->location()));
    }
}

void ResultPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (rect().contains(e->position().toPoint()) && !childAt(e->position().toPoint())) Q_EMIT clicked();
    QGroupBox::mouseReleaseEvent(e);
}

// The state and both datasets are kept as references, so they must outlive this window.
ResultsWindow::ResultsWindow(LessonState& state, plat::Dataset& studentRegister, plat::Dataset& frames,
                             QWidget* parent)
    : plat::Form(parent), m_state(state), m_register(studentRegister), m_frames(frames)
{
    setObjectName(QStringLiteral("resultsWindow"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral(" "));
    QFont f;
    f.setPixelSize(15);
    setFont(f);

    auto* outer = new QVBoxLayout(this);
    m_panel = new ResultPanel(QStringLiteral(" Ваш   Результат  "), this);
    m_panel->setObjectName(QStringLiteral("panel"));
    m_panel->setToolTip(QStringLiteral("Щелчок по панели — завершить занятие и сохранить результат"));
    outer->addWidget(m_panel);
    auto* grid = new QGridLayout(m_panel);

    m_nameBox = new plat::DBEdit(m_panel);
    m_nameBox->setObjectName(QStringLiteral("nameBox"));
    m_nameBox->setReadOnly(true);
    m_nameBox->setMinimumWidth(260);
    m_classBox = new plat::DBEdit(m_panel);
    m_classBox->setObjectName(QStringLiteral("classBox"));
    m_classBox->setReadOnly(true);
    QFont bold = f;
    bold.setBold(true);
    m_ratingBox = new QLineEdit(QStringLiteral("0"), m_panel);
    m_ratingBox->setObjectName(QStringLiteral("ratingBox"));
    m_ratingBox->setReadOnly(true);
    m_ratingBox->setFont(bold);
    m_ratingBox->setStyleSheet(QStringLiteral("color: red;"));
    m_gradeBox = new QLineEdit(QStringLiteral("0"), m_panel);
    m_gradeBox->setObjectName(QStringLiteral("gradeBox"));
    m_gradeBox->setReadOnly(true);
    m_gradeBox->setFont(bold);
    m_gradeBox->setStyleSheet(QStringLiteral("color: red;"));

    m_nameLabel = new QLabel(QStringLiteral("Ваша  фамилия, имя и отчество"), m_panel);
    m_nameLabel->setBuddy(m_nameBox);
    m_classLabel = new QLabel(QStringLiteral("Название учебной группы"), m_panel);
    m_classLabel->setBuddy(m_classBox);
    m_ratingLabel = new QLabel(QStringLiteral("Ваш рейтинг "), m_panel);
    m_ratingLabel->setBuddy(m_ratingBox);
    m_gradeLabel = new QLabel(QStringLiteral("Оценка за сегодняшнее занятие"), m_panel);
    m_gradeLabel->setBuddy(m_gradeBox);

    m_journalButton = new QPushButton(QStringLiteral("Редактировать"), m_panel);
    m_journalButton->setObjectName(QStringLiteral("journalButton"));
    m_journalButton->hide();
    m_leaveWithoutGradeButton = new QPushButton(QStringLiteral("Button2"), this);
    m_leaveWithoutGradeButton->setObjectName(QStringLiteral("leaveWithoutGradeButton"));
    // Without a size and outside the layout, the button cannot be hit with the mouse; its clicked
    // signal still leads to leaveWithoutGrade.
    m_leaveWithoutGradeButton->setGeometry(0, 0, 0, 0);

    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_nameBox, 0, 1, 1, 2);
    grid->addWidget(m_classLabel, 1, 0);
    grid->addWidget(m_classBox, 1, 1, 1, 2);
    grid->addWidget(m_ratingLabel, 2, 0);
    grid->addWidget(m_ratingBox, 2, 1);
    grid->addWidget(m_gradeLabel, 3, 0);
    grid->addWidget(m_gradeBox, 3, 1);
    grid->addWidget(m_journalButton, 4, 1);

    // Name and group follow the register's current row through binding. Rating and grade are plain
    // boxes filled by onActivated, since they include this lesson's counts.
    m_nameBox->bind(&m_register, QString::fromLatin1(student::Name));
    m_classBox->bind(&m_register, QString::fromLatin1(student::Class));

    connect(m_journalButton, &QPushButton::clicked, this, plat::guard([this] { openJournal(); }));
    connect(m_leaveWithoutGradeButton, &QPushButton::clicked, this,
            plat::guard([this] { leaveWithoutGrade(); }));
    connect(m_panel, &ResultPanel::clicked, this, plat::guard([this] { leaveWithGrade(); }));

    adjustSize();
    plat::placeCentredOnScreen(this);
}

bool ResultsWindow::moveToSignedInRow()
{
    if (!m_state.signedIn || m_state.signedInRow < 0) return true;
    return m_register.moveToRowId(m_state.signedInRow);
}

void ResultsWindow::onActivated()
{
    // The hidden test makes this happen once, so later activations do not resize the window again.
    if (m_state.teacherMode && m_journalButton->isHidden()) {
        m_journalButton->show();
        adjustSize();
    }
    moveToSignedInRow();
    // Without a register the rating is this lesson's alone.
    const double earlier = m_register.isOpen() ? numberOrZero(&m_register, student::Rating) : 0.0;
    // For display only: an earlier 12 with 7 right and 2 wrong shows 17. leave computes the sum
    // afresh from the stored rating, so activating the window repeatedly adds nothing.
    m_ratingBox->setText(plat::formatGeneral(earlier + m_state.rightCount - m_state.wrongCount));
    // A grade needs six answers; a «0» here would read as the worst grade.
    if (m_state.rightCount + m_state.wrongCount > 5)
        m_gradeBox->setText(plat::formatGeneral(grades::today(m_state.rightCount, m_state.wrongCount)));
    else
        m_gradeBox->setText(NoGradeText);
}

void ResultsWindow::openJournal()
{
    Q_EMIT journalRequested();
}

void ResultsWindow::leaveWithoutGrade()
{
    if (leave(false)) hide();
}

void ResultsWindow::leaveWithGrade()
{
    if (leave(true)) hide();
}

// Closing the window counts as leaving with a grade; false reports that the student chose to stay.
bool ResultsWindow::onCloseRequested()
{
    return leave(true);
}

bool ResultsWindow::leave(bool storeGrade)
{
    // Ending the run closes the lesson window, which asks to end again: once is enough.
    if (m_leaving) return true;
    plat::Dataset* table = &m_register;
    if (m_state.signedIn) {
        QString failure;
        bool rowGone = false;
        try {
            rowGone = !moveToSignedInRow();
            if (!rowGone) storeResults(*table, m_state, storeGrade);
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const plat::Error*>(&e);
            failure = error ? error->message() : QString::fromUtf8(e.what());
        }
        plat::MessageRequest box;
        box.caption = QStringLiteral("Итог");
        box.icon = QMessageBox::Warning;
        if (rowGone) {
            // The journal deleted the student's row: writing into whichever row is current
            // would give another student these results.
            box.text =
                QStringLiteral("Запись учащегося удалена из журнала: результаты этого занятия не сохранены.");
            plat::showMessage(this, box);
        } else if (!failure.isEmpty()) {
            // The pending change is dropped, so a second try stores the results once.
            plat::guarded([&] { table->cancel(); });
            // A register that stays locked or read-only must not keep the student in this
            // window for ever: the results stay on screen until they choose.
            box.text = failure + QStringLiteral("\n\nРезультаты занятия не сохранены. Выйти без сохранения?\n"
                                                "«Нет» — остаться и попробовать ещё раз.");
            box.buttons = QMessageBox::Yes | QMessageBox::No;
            box.defaultButton = QMessageBox::No;
            if (plat::showMessage(this, box) != QMessageBox::Yes) return false;
        }
    }
    QScopedValueRollback<bool> leaving(m_leaving, true);
    plat::guarded([&] { table->close(); });
    plat::guarded([this] { m_frames.close(); });
    Q_EMIT runEnding();
    plat::endProgram();
    return true;
}
