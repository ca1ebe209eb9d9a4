#include "entryscreen.h"

#include "catalogwindow.h"
#include "designpictures.h"
#include "app/placement.h"
#include "program.h"

#include "app/application.h"
#include "app/guard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TForm3* Form3 = nullptr;

namespace {
QFont labelFont()
{
    QFont font;
    // The designed face; where it is not installed a rounded sans face stands in.
    font.setFamilies(
        {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(21);
    font.setBold(true);
    return font;
}
} // namespace

TForm3::TForm3(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Загрузочная форма"));
    setWindowIcon(design::windowIcon(design::WindowIcon::EntryScreen));
    setFixedSize(355, 281);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(24, 32, 49, 49);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(QIcon(QPixmap::fromImage(design::entryEmblem())));
    SpeedButton1->setIconSize(QSize(45, 45));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setAccessibleName(QStringLiteral("Эмблема учебника"));

    Label1 = new QLabel(QStringLiteral("Вход в программу"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(labelFont());
    Label1->move(72, 40);
    Label1->adjustSize();

    Label2 = new QLabel(QStringLiteral("Введите пароль:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(labelFont());
    Label2->move(88, 120);
    Label2->adjustSize();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(80, 152, 185, 24);
    Edit1->setEchoMode(QLineEdit::Password);
    // The scroll-bar grey of the designed window, and a star for every character typed.
    Edit1->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgb(200, 200, 200); lineedit-password-character: 42; }"));
    Edit1->setAccessibleName(QStringLiteral("Пароль"));
    Label2->setBuddy(Edit1);

    BitBtn1 = new QPushButton(design::enterPicture(), QStringLiteral("Вход"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(labelFont());
    BitBtn1->setGeometry(104, 216, 137, 33);
    BitBtn1->setIconSize(QSize(22, 22));
    // Not the default button: Enter in the password field does not log in.
    BitBtn1->setAutoDefault(false);
    BitBtn1->setDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, plat::guard([this] { BitBtn1Click(); }));

    plat::placeCentredOnScreen(this);
}

void TForm3::BitBtn1Click()
{
    // The password is not checked: the field is there, what is typed leads on all the same.
    hide();
    Form1->showActive();
}

bool TForm3::onCloseRequested()
{
    // The application's main window: closing it ends the program, catalogue and all.
    plat::endProgram();
    return true;
}
