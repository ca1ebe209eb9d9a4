#include "resultswindow.h"

#include "lessonstate.h"
#include "lessonwindow.h"

#include <QLabel>
#include <QVBoxLayout>

TItog* Itog = nullptr;

TItog::TItog(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Itog"));
    setWindowTitle(QStringLiteral("Итог"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f;
    f.setPixelSize(18);
    f.setBold(true);
    Label1->setFont(f);
    layout->addWidget(Label1);
    resize(360, 160);
}

void TItog::showEvent(QShowEvent* e)
{
    Label1->setText(QStringLiteral("Верно: %1\nНеверно: %2").arg(lesson.RightCount).arg(lesson.WrongCount));
    plat::Form::showEvent(e);
}

bool TItog::FormClose()
{
    Form1->close();
    return true;
}
