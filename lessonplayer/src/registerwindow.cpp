#include "registerwindow.h"

#include "lessonstate.h"

#include "data/dataset.h"

#include <QDir>

Tregi* regi = nullptr;

Tregi::Tregi(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("regi"));
    setWindowTitle(QStringLiteral("Регистрация"));
    Table1 = new plat::Dataset(this);
    DataSource1 = Table1;
}

void Tregi::FormCreate()
{
    Table1->setDatabaseFile(QDir::current().filePath(QStringLiteral("reg.db")));
    Table1->setTableName(QStringLiteral("reg"));
    // The register's order is that of its name index.
    Table1->setSort(QStringLiteral("Fio"));
    Table1->open();
    lesson.SignedIn = true;
    lesson.TeacherMode = false;
}
