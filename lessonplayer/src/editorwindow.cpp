#include "editorwindow.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setGeometry(264, 152, 554, 282);
}
