#include "entryscreen.h"

#include "designpictures.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/guard.h"
#include "app/placement.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
QFont labelFont()
{
    // The designed face; where it is not installed a rounded sans face stands in. Only the
    // faces installed are named: asking for a missing one makes the font system look for a
    // substitute, which took longer than the rest of the window's fonts together.
    static const QStringList families = [] {
        const QStringList installed = QFontDatabase::families();
        QStringList chosen;
        for (const QString& face : {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")})
            if (installed.contains(face)) chosen << face;
        chosen << QStringLiteral("DejaVu Sans");
        return chosen;
    }();
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(21);
    font.setBold(true);
    return font;
}

// The window has a fixed size, and a label reaches to its right edge: placed so, it shows
// the same as one sized to its text, and the window appears without measuring text first.
void placeLabel(QLabel* label, QPoint at)
{
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(at.x(), at.y(), label->parentWidget()->width() - at.x(), 32);
}

} // namespace

EntryScreen::EntryScreen(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("entryScreen"));
    setWindowTitle(QStringLiteral("Загрузочная форма"));
    setWindowIcon(design::windowIcon(design::WindowIcon::EntryScreen));
    setFixedSize(355, 281);

    auto* emblem = new QToolButton(this);
    emblem->setObjectName(QStringLiteral("emblemButton"));
    emblem->setGeometry(24, 32, 49, 49);
    emblem->setAutoRaise(true);
    emblem->setIcon(QIcon(QPixmap::fromImage(design::entryEmblem())));
    emblem->setIconSize(QSize(45, 45));
    emblem->setFocusPolicy(Qt::NoFocus);
    emblem->setAccessibleName(QStringLiteral("Эмблема учебника"));

    auto* heading = new QLabel(QStringLiteral("Вход в программу"), this);
    heading->setObjectName(QStringLiteral("headingLabel"));
    heading->setFont(labelFont());
    placeLabel(heading, QPoint(72, 40));

    auto* passwordLabel = new QLabel(QStringLiteral("Введите пароль:"), this);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    passwordLabel->setFont(labelFont());
    placeLabel(passwordLabel, QPoint(88, 120));

    m_passwordField = new QLineEdit(this);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setGeometry(80, 152, 185, 24);
    m_passwordField->setEchoMode(QLineEdit::Password);
    // The scroll-bar grey of the designed window, and a star for every character typed.
    m_passwordField->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgb(200, 200, 200); lineedit-password-character: 42; }"));
    m_passwordField->setAccessibleName(QStringLiteral("Пароль"));
    passwordLabel->setBuddy(m_passwordField);

    m_enterButton = new QPushButton(design::enterPicture(), QStringLiteral("Вход"), this);
    m_enterButton->setObjectName(QStringLiteral("enterButton"));
    m_enterButton->setFont(labelFont());
    m_enterButton->setGeometry(104, 216, 137, 33);
    m_enterButton->setIconSize(QSize(22, 22));
    // Not the default button: Enter in the password field does not log in.
    m_enterButton->setAutoDefault(false);
    m_enterButton->setDefault(false);
    connect(m_enterButton, &QPushButton::clicked, this, plat::guard([this] { enter(); }));

    // Another book, from the start screen; the book keeps nothing of its own to store.
    plat::addOpenCourseFolderAction(this, [] { plat::endProgram(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);

    plat::placeCentredOnScreen(this);
}

void EntryScreen::enter()
{
    // The password is not checked: the field is there, what is typed leads on all the same.
    hide();
    Q_EMIT entered();
}

bool EntryScreen::onCloseRequested()
{
    // The application's main window: closing it ends the program, catalogue and all.
    plat::endProgram();
    return true;
}
