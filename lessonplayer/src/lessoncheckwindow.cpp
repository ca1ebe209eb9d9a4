/*
 * Builds a window that lists the problems of a lesson and turns a chosen one into a signal. The
 * constructor lays out and connects the controls, but the report appears only with showProblems,
 * which may be called again with fresh results. List rows and m_problems share one order, so a row
 * number is all that chooseCurrent needs to find the frame and field to send. Checking again is
 * also just a signal; no lesson is read here.
 */
#include "lessoncheckwindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

LessonCheckWindow::LessonCheckWindow(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("lessonCheckWindow"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title and the close
    // button asked for here remain.
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Проверка урока"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("checkSummary"));
    // A screen reader reads the summary itself as the label's name; the description says what it is.
    m_summary->setAccessibleDescription(QStringLiteral("Итог проверки"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("problemList"));
    m_list->setAccessibleName(QStringLiteral("Ошибки урока"));
    m_list->setWordWrap(true);
    m_list->setAlternatingRowColors(true);
    m_summary->setBuddy(m_list);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    m_goButton = new QPushButton(QStringLiteral("&Перейти к кадру"), this);
    m_goButton->setObjectName(QStringLiteral("goToFrameButton"));
    m_goButton->setAccessibleName(QStringLiteral("Перейти к кадру"));
    m_goButton->setToolTip(
        QStringLiteral("Показать в редакторе кадр выбранной ошибки (Enter или двойной щелчок)"));
    auto* again = new QPushButton(QStringLiteral("Проверить &снова"), this);
    again->setObjectName(QStringLiteral("checkAgainButton"));
    again->setAccessibleName(QStringLiteral("Проверить снова"));
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    close->setObjectName(QStringLiteral("closeCheckButton"));
    close->setAccessibleName(QStringLiteral("Закрыть"));
    buttons->addWidget(m_goButton);
    buttons->addWidget(again);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemActivated, this, [this] { chooseCurrent(); });
    connect(m_goButton, &QPushButton::clicked, this, [this] { chooseCurrent(); });
    connect(again, &QPushButton::clicked, this, &LessonCheckWindow::checkAgainRequested);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A shortcut works only once its action belongs to a widget, hence addAction below.
    auto* closeByKey = new QAction(this);
    closeByKey->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeByKey, &QAction::triggered, this, &QWidget::close);
    addAction(closeByKey);
    resize(720, 360);
}

// Replaces the whole previous report. The list and m_problems must be refilled together and in the
// same order, or a row would lead to another problem's frame.
void LessonCheckWindow::showProblems(const QList<lessoncheck::Problem>& problems, int frameCount)
{
    m_problems = problems;
    m_list->clear();
    for (const lessoncheck::Problem& p : problems) {
        // Passing m_list as parent appends the item and gives the list ownership, so the next
        // clear() deletes it.
        auto* item = new QListWidgetItem(p.line(), m_list);
        item->setToolTip(p.line());
    }
    if (problems.isEmpty())
        m_summary->setText(QStringLiteral("Урок в порядке: кадров %1, ошибок не найдено.").arg(frameCount));
    else
        m_summary->setText(QStringLiteral("Кадров %1, найдено ошибок: %2. Выберите ошибку и нажмите Enter, "
                                          "чтобы перейти к её кадру.")
                               .arg(frameCount)
                               .arg(problems.size()));
    m_goButton->setEnabled(!problems.isEmpty());
    // With the first row current and the focus on the list, Enter works at once, as the summary
    // promises.
    if (!problems.isEmpty()) m_list->setCurrentRow(0);
    m_list->setFocus();
}

void LessonCheckWindow::chooseCurrent()
{
    const int at = m_list->currentRow();
    // currentRow() is -1 when nothing is selected, as after a report without problems.
    if (at < 0 || at >= m_problems.size()) return;
    const lessoncheck::Problem& problem = m_problems.at(at);
    // A problem of the whole lesson has row -1 and goes to the first frame: -1 is sent as 0, while
    // row 4 stays 4.
    Q_EMIT frameChosen(problem.row < 0 ? 0 : problem.row, problem.field);
}
