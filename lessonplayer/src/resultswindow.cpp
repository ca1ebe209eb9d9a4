#include "resultswindow.h"

#include "editorwindow.h"
#include "journalwindow.h"
#include "lessonstate.h"
#include "lessonwindow.h"
#include "program.h"
#include "registerwindow.h"

#include "app/application.h"
#include "app/guard.h"
#include "app/placement.h"
#include "app/messages.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "text/numberformat.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

TItog* Itog = nullptr;

namespace grades {

double today(int right, int wrong)
{
    return 5.0 * right / (right + wrong);
}

double stored(double previous, int right, int wrong)
{
    // nearbyint rounds an exact half to the even neighbour: 62.5 hundredths give 0.62.
    if (previous == 0)
        return std::nearbyint(500.0 * right / (right + wrong)) / 100;
    return std::nearbyint((previous + today(right, wrong)) * 50) / 100;
}

} // namespace grades

namespace {
// Blank rating or grade reads as 0: a new row has not earned anything yet.
double numberOrZero(const plat::Dataset* table, const char* field)
{
    return table->isNull(field) ? 0.0 : table->asFloat(field);
}
} // namespace

void ResultPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (rect().contains(e->position().toPoint()) && !childAt(e->position().toPoint()))
        Q_EMIT clicked();
    QGroupBox::mouseReleaseEvent(e);
}

TItog::TItog(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Itog"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral(" "));
    QFont f;
    f.setPixelSize(15);
    setFont(f);

    auto* outer = new QVBoxLayout(this);
    GroupBox2 = new ResultPanel(QStringLiteral(" Ваш   Результат  "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setToolTip(QStringLiteral("Щелчок по панели — завершить занятие и сохранить результат"));
    outer->addWidget(GroupBox2);
    auto* grid = new QGridLayout(GroupBox2);

    DBEdit1 = new plat::DBEdit(GroupBox2);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setMinimumWidth(260);
    DBEdit2 = new plat::DBEdit(GroupBox2);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setReadOnly(true);
    QFont bold = f;
    bold.setBold(true);
    Edit1 = new QLineEdit(QStringLiteral("0"), GroupBox2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setFont(bold);
    Edit1->setStyleSheet(QStringLiteral("color: red;"));
    Edit2 = new QLineEdit(QStringLiteral("0"), GroupBox2);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setFont(bold);
    Edit2->setStyleSheet(QStringLiteral("color: red;"));

    Label6 = new QLabel(QStringLiteral("Ваша  фамилия, имя и отчество"), GroupBox2);
    Label6->setBuddy(DBEdit1);
    Label7 = new QLabel(QStringLiteral("Название учебной группы"), GroupBox2);
    Label7->setBuddy(DBEdit2);
    Label8 = new QLabel(QStringLiteral("Ваш рейтинг "), GroupBox2);
    Label8->setBuddy(Edit1);
    Label1 = new QLabel(QStringLiteral("Оценка за сегодняшнее занятие"), GroupBox2);
    Label1->setBuddy(Edit2);

    Button1 = new QPushButton(QStringLiteral("Редактировать"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();
    // Zero-sized: reached only by moving the keyboard focus onto it.
    Button2 = new QPushButton(QStringLiteral("Button2"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(0, 0, 0, 0);

    grid->addWidget(Label6, 0, 0);
    grid->addWidget(DBEdit1, 0, 1, 1, 2);
    grid->addWidget(Label7, 1, 0);
    grid->addWidget(DBEdit2, 1, 1, 1, 2);
    grid->addWidget(Label8, 2, 0);
    grid->addWidget(Edit1, 2, 1);
    grid->addWidget(Label1, 3, 0);
    grid->addWidget(Edit2, 3, 1);
    grid->addWidget(Button1, 4, 1);

    DBEdit1->bind(regi->DataSource1, QStringLiteral("Fio"));
    DBEdit2->bind(regi->DataSource1, QStringLiteral("Gruppa"));

    connect(Button1, &QPushButton::clicked, this, plat::guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, plat::guard([this] { Button2Click(); }));
    connect(GroupBox2, &ResultPanel::clicked, this, plat::guard([this] { GroupBox2Click(); }));

    adjustSize();
    plat::placeCentredOnScreen(this);
}

bool TItog::moveToSignedInRow()
{
    if (!lesson.SignedIn || regi->SignedInRow < 0)
        return true;
    return regi->Table1->moveToRowId(regi->SignedInRow);
}

void TItog::onActivated()
{
    if (lesson.TeacherMode && Button1->isHidden()) {
        Button1->show();
        adjustSize();
    }
    moveToSignedInRow();
    // Without a register the rating is this lesson's alone.
    const double earlier = regi->Table1->isOpen() ? numberOrZero(regi->Table1, "Rejting") : 0.0;
    Edit1->setText(plat::formatGeneral(earlier + lesson.RightCount - lesson.WrongCount));
    // A grade needs six answers; a «0» here would read as the worst grade.
    if (lesson.RightCount + lesson.WrongCount > 5)
        Edit2->setText(plat::formatGeneral(grades::today(lesson.RightCount, lesson.WrongCount)));
    else
        Edit2->setText(NoGradeText);
}

void TItog::Button1Click()
{
    Form3->show();
    Form3->raise();
}

void TItog::Button2Click()
{
    if (leave(false))
        hide();
}

void TItog::GroupBox2Click()
{
    if (leave(true))
        hide();
}

bool TItog::onCloseRequested()
{
    return leave(true);
}

bool TItog::leave(bool storeGrade)
{
    // Ending the run closes the lesson window, which asks to end again: once is enough.
    if (m_leaving)
        return true;
    plat::Dataset* table = regi->Table1;
    if (lesson.SignedIn) {
        QString failure;
        bool rowGone = false;
        try {
            rowGone = !moveToSignedInRow();
            if (!rowGone) {
                table->edit();
                table->setValue(QStringLiteral("Page"), lesson.TeacherMode ? 1 : lesson.CurrentPage);
                table->setValue(QStringLiteral("Rejting"),
                                numberOrZero(table, "Rejting") + lesson.RightCount - lesson.WrongCount);
                const int answers = lesson.RightCount + lesson.WrongCount;
                if (storeGrade && answers > 5)
                    table->setValue(QStringLiteral("ocenka"), grades::stored(numberOrZero(table, "ocenka"),
                                                                             lesson.RightCount, lesson.WrongCount));
                table->post();
            }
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
            box.text = QStringLiteral("Запись учащегося удалена из журнала: результаты этого занятия не сохранены.");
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
            if (plat::showMessage(this, box) != QMessageBox::Yes)
                return false;
        }
    }
    QScopedValueRollback<bool> leaving(m_leaving, true);
    plat::guarded([&] { table->close(); });
    plat::guarded([] { Form1->Table1->close(); });
    Form1->close();
    plat::endProgram();
    return true;
}
