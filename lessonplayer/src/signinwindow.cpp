#include "signinwindow.h"

#include "lessonstate.h"
#include "registerstore.h"

#include "app/application.h"
#include "app/coursefolder.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/placement.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "data/serversettings.h"
#include "files/paths.h"
#include "media/mediaplayer.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtDebug>

const QString SignInWindow::CreditLine =
    QString(10, QLatin1Char(' ')) +
    QStringLiteral("Научный руководитель проекта: доцент кафедры информатики Елена В. Морозова.") +
    QString(7, QLatin1Char(' '));

namespace {

namespace student = registerstore::field;

QLabel* makeLabel(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy) label->setBuddy(buddy);
    return label;
}

} // namespace

SignInWindow::SignInWindow(LessonState& state, plat::Dataset& studentRegister, QWidget* parent)
    : plat::Form(parent), m_state(state), m_register(studentRegister)
{
    setObjectName(QStringLiteral("signInWindow"));
    setWindowTitle(QStringLiteral("             Регистрация"));
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("SignInWindow { border: 2px solid #4a5f86; }"));
    resize(505, 265);
    m_courseFolder = QDir::currentPath();

    QFont big;
    big.setPixelSize(15);
    setFont(big);

    // Code-word group.
    m_codeWordGroup = new QGroupBox(this);
    m_codeWordGroup->setGeometry(8, 6, 489, 78);
    m_codeWordBox = new QLineEdit(m_codeWordGroup);
    m_codeWordBox->setObjectName(QStringLiteral("codeWordBox"));
    m_codeWordBox->setEchoMode(QLineEdit::Password);
    m_codeWordBox->setAccessibleName(QStringLiteral("Кодовое слово"));
    m_codeWordPrompt =
        makeLabel(QStringLiteral("Введите Ваше кодовое слово"), m_codeWordGroup, m_codeWordBox);
    m_codeWordHint = makeLabel(QStringLiteral("( Соблюдайте язык и регистр!!! )"), m_codeWordGroup);
    m_codeWordHint->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_declineButton = new QPushButton(QStringLiteral("Отказ от регистрации"), m_codeWordGroup);
    m_declineButton->setObjectName(QStringLiteral("declineButton"));
    m_codeWordPrompt->setGeometry(10, 8, 250, 22);
    m_codeWordHint->setGeometry(10, 32, 250, 22);
    m_codeWordBox->setGeometry(265, 8, 210, 26);
    m_declineButton->setGeometry(265, 40, 210, 28);

    // Registration group.
    m_studentGroup = new QGroupBox(QStringLiteral("Регистрация  Учащегося  "), this);
    m_studentGroup->setGeometry(8, 6, 489, 150);
    m_nameBox = new plat::DBEdit(m_studentGroup);
    m_nameBox->setObjectName(QStringLiteral("nameBox"));
    m_classBox = new plat::DBEdit(m_studentGroup);
    m_classBox->setObjectName(QStringLiteral("classBox"));
    m_ratingBox = new plat::DBEdit(m_studentGroup);
    m_ratingBox->setObjectName(QStringLiteral("ratingBox"));
    m_ratingBox->setReadOnly(true);
    m_nameLabel = makeLabel(QStringLiteral("Ваша  фамилия, имя и отчество"), m_studentGroup, m_nameBox);
    m_classLabel = makeLabel(QStringLiteral("Название учебной группы"), m_studentGroup, m_classBox);
    m_ratingLabel = makeLabel(QStringLiteral("Ваш Текущий  рейтинг "), m_studentGroup, m_ratingBox);
    m_changeCodeWordCheck = new QCheckBox(QStringLiteral("Изменить  кодовое слово"), m_studentGroup);
    m_changeCodeWordCheck->setObjectName(QStringLiteral("changeCodeWordCheck"));
    m_storeButton = new QPushButton(QStringLiteral("Внести изменеия"), m_studentGroup);
    m_storeButton->setObjectName(QStringLiteral("storeButton"));
    m_storeButton->setDefault(true);
    m_nameLabel->setGeometry(10, 26, 240, 22);
    m_nameBox->setGeometry(250, 24, 228, 26);
    m_classLabel->setGeometry(10, 56, 240, 22);
    m_classBox->setGeometry(250, 54, 228, 26);
    m_ratingLabel->setGeometry(10, 86, 240, 22);
    m_ratingBox->setGeometry(250, 84, 100, 26);
    m_changeCodeWordCheck->setGeometry(10, 116, 230, 26);
    m_storeButton->setGeometry(250, 114, 228, 30);
    m_studentGroup->hide();

    // Code-word change group, placed under the registration group when ticked.
    m_newCodeWordGroup = new QGroupBox(QStringLiteral("Редактирование  кодового  слова  "), this);
    m_newCodeWordGroup->setGeometry(8, 160, 489, 90);
    m_newCodeWordBox = new QLineEdit(m_newCodeWordGroup);
    m_newCodeWordBox->setObjectName(QStringLiteral("newCodeWordBox"));
    m_newCodeWordBox->setEchoMode(QLineEdit::Password);
    m_confirmBox = new QLineEdit(m_newCodeWordGroup);
    m_confirmBox->setObjectName(QStringLiteral("confirmBox"));
    m_confirmBox->setEchoMode(QLineEdit::Password);
    m_newCodeWordLabel =
        makeLabel(QStringLiteral("Введите  новое кодовое слово"), m_newCodeWordGroup, m_newCodeWordBox);
    m_confirmLabel =
        makeLabel(QStringLiteral("Подтвердите  кодовое слово"), m_newCodeWordGroup, m_confirmBox);
    m_newCodeWordLabel->setGeometry(10, 24, 240, 22);
    m_newCodeWordBox->setGeometry(250, 22, 228, 26);
    m_confirmLabel->setGeometry(10, 56, 240, 22);
    m_confirmBox->setGeometry(250, 54, 228, 26);
    m_newCodeWordGroup->hide();

    m_nameBox->bind(&m_register, QString::fromLatin1(student::Name));
    m_classBox->bind(&m_register, QString::fromLatin1(student::Class));
    m_ratingBox->bind(&m_register, QString::fromLatin1(student::Rating));

    // The farewell sound opens with the window. A missing or broken file is reported once
    // and the sign-in goes on silently.
    m_farewellSound = new plat::MediaPlayer(this);
    m_farewellSound->setFileName(plat::storedPath(m_courseFolder, QStringLiteral("wav\\Logoff.wav")));
    m_soundReady = plat::guarded([this] { m_farewellSound->open(); });
    connect(m_farewellSound, &plat::MediaPlayer::failed, this, [this] { m_soundReady = false; });

    QWidget* const boxes[] = {m_codeWordBox, m_nameBox, m_classBox, m_newCodeWordBox, m_confirmBox};
    for (QWidget* box : boxes)
        box->installEventFilter(this);
    connect(m_declineButton, &QPushButton::clicked, this, plat::guard([this] { declineSignIn(); }));
    connect(m_changeCodeWordCheck, &QCheckBox::clicked, this,
            plat::guard([this] { toggleCodeWordChange(); }));
    connect(m_storeButton, &QPushButton::clicked, this, plat::guard([this] { storeStudent(); }));

    m_titleTimer = new QTimer(this);
    m_titleTimer->setInterval(300);
    connect(m_titleTimer, &QTimer::timeout, this, plat::guard([this] { onTitleTick(); }));
    m_titleTimer->start();

    // Another course folder, from the start screen: until a student has signed in there is
    // nothing of the lesson to store.
    m_openCourseFolderAction = plat::addOpenCourseFolderAction(this, [] { plat::endProgram(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);

    plat::placeCentredOnScreen(this);
}

void SignInWindow::openRegister()
{
    move(200, 200);
    QString pathLogProblem;
    try {
        if (const std::optional<QString> server = plat::readServerSettings(m_courseFolder)) {
            // A class's register on a server: the set-up script made it, every PC of the
            // class stores into it.
            pathLogProblem = registerstore::ensureOnServer(*plat::connectToServer(*server));
            m_register.setServer(*server);
        } else {
            const QString path = QDir(m_courseFolder).filePath(QString::fromLatin1(registerstore::FileName));
            // A class's first run starts with no register: it is made, empty, with its
            // schema. A register from before hashing is converted once, and the teacher
            // has to know of the copy.
            const registerstore::EnsureReport report = registerstore::ensure(path);
            if (report.converted()) {
                plat::MessageRequest box;
                box.caption = QStringLiteral("Журнал учащихся");
                box.text = registerstore::conversionNotice(path, report);
                plat::showMessage(this, box);
            }
            pathLogProblem = report.pathLogProblem;
            m_register.setDatabaseFile(path);
        }
        m_register.setTableName(QString::fromLatin1(registerstore::TableName));
        m_register.setSort(QString::fromLatin1(student::Name)); // the order of index fio1
        m_register.open();
    } catch (const plat::Error& e) {
        // The lesson itself does not need the register: it runs, and nothing is stored.
        showRegisterUnavailable();
        throw plat::Error(e.message() + QStringLiteral("\nУрок пройдёт без сохранения результатов."));
    }
    m_state.signedIn = true;
    m_state.teacherMode = false;
    // The answers go unlogged, nothing else: said once, as a warning, and the run goes on.
    if (!pathLogProblem.isEmpty()) {
        plat::MessageRequest box;
        box.caption = QStringLiteral("Журнал учащихся");
        box.text = pathLogProblem;
        box.icon = QMessageBox::Warning;
        plat::showMessage(this, box);
    }
}

// The button changes only its text: it still runs declineSignIn(), which leaves an unopened
// register alone. Hiding the code-word box is also what tells onActivated() to put the focus on
// the button.
void SignInWindow::showRegisterUnavailable()
{
    m_codeWordPrompt->setText(QStringLiteral("Журнал учащихся недоступен:"));
    m_codeWordHint->setText(QStringLiteral("результаты не сохранятся"));
    m_codeWordBox->hide();
    m_declineButton->setText(QStringLiteral("Начать урок"));
    // The one way on: Enter takes it as well as a click.
    m_declineButton->setAutoDefault(true);
}

void SignInWindow::onActivated()
{
    resize(width(), 90);
    if (m_codeWordBox->isHidden())
        m_declineButton->setFocus();
    else
        m_codeWordBox->setFocus();
    if (m_soundReady) m_farewellSound->play();
}

void SignInWindow::fitToVisibleGroups()
{
    QRect used;
    for (QGroupBox* g : {m_codeWordGroup, m_studentGroup, m_newCodeWordGroup}) {
        if (!g->isHidden()) used |= g->geometry();
    }
    resize(width(), used.bottom() + 8);
}

void SignInWindow::lookUpCodeWord()
{
    const QString word = m_codeWordBox->text();
    if (word.isEmpty() || !m_register.isOpen()) {
        declineSignIn();
        return;
    }
    // The word is looked up before the code-word group goes: if the register fails here,
    // «Отказ от регистрации» is still there to go on without it.
    const QString stored = registerstore::hashCodeWord(*m_register.connection(), word);
    const bool found = m_register.locate(QString::fromLatin1(student::CodeWord), stored);
    m_studentGroup->show();
    m_codeWordGroup->hide();
    m_openCourseFolderAction->setEnabled(false);
    fitToVisibleGroups();
    if (found) {
        m_register.edit();
    } else {
        // A new student: the next number (never 1, so registering cannot make a teacher),
        // and a rating, page and grade that read as zero.
        qint64 next = 2;
        for (int i = 0; i < m_register.recordCount(); ++i) {
            const QVariant nom = m_register.valueAt(i, QString::fromLatin1(student::Number));
            if (!nom.isNull()) next = std::max(next, nom.toLongLong() + 1);
        }
        m_register.insert();
        m_register.setValue(QString::fromLatin1(student::CodeWord), stored);
        m_register.setValue(QString::fromLatin1(student::Number), next);
        m_register.setValue(QString::fromLatin1(student::Rating), 0);
        m_register.setValue(QString::fromLatin1(student::Page), 0);
        m_register.setValue(QString::fromLatin1(student::Grade), 0);
    }
    m_storeButton->setFocus();
}

void SignInWindow::toggleCodeWordChange()
{
    // Directly under the registration group.
    m_newCodeWordGroup->move(m_newCodeWordGroup->x(), m_studentGroup->y() + m_studentGroup->height() + 4);
    m_newCodeWordGroup->setVisible(m_changeCodeWordCheck->isChecked());
    fitToVisibleGroups();
    if (m_changeCodeWordCheck->isChecked()) m_newCodeWordBox->setFocus();
}

// Only compares the two boxes and folds the group away; nothing is written yet. Hiding keeps the
// text, which storeStudent() later reads from the confirmation box. Two empty boxes match as well
// and leave the code word as it was.
void SignInWindow::confirmNewCodeWord()
{
    if (m_newCodeWordBox->text() != m_confirmBox->text()) {
        plat::MessageRequest box;
        box.caption = QStringLiteral("Подтверждение");
        box.text = QStringLiteral("Кодовые слова не совпадают\nПопробуйте ввести еще раз");
        box.icon = QMessageBox::Question;
        box.buttons = QMessageBox::Yes;
        plat::showMessage(this, box);
        return;
    }
    m_newCodeWordGroup->hide();
    fitToVisibleGroups();
}

void SignInWindow::storeStudent()
{
    // What the confirmation box holds at storing is the new code word; left empty, the
    // code word stays as it was.
    try {
        if (!m_confirmBox->text().isEmpty())
            m_register.setValue(QString::fromLatin1(student::CodeWord),
                                registerstore::hashCodeWord(*m_register.connection(), m_confirmBox->text()));
        const bool newStudent = m_register.state() == plat::Dataset::State::Insert;
        m_register.post();
        // Another PC of the class may have given its new student the same number meanwhile.
        // The student is stored either way: a number left shared is told, not a failure.
        if (newStudent) {
            const qint64 row = m_register.rowId();
            try {
                registerstore::settleNewStudentNumber(*m_register.connection(), row);
                m_register.refresh();
                m_register.moveToRowId(row);
            } catch (const plat::Error& e) {
                qWarning().noquote() << e.message();
            }
        }
    } catch (const plat::Error& e) {
        // A register that stays locked or read-only must not keep the student from the
        // lesson: they may try again, or learn without their results being kept.
        plat::MessageRequest box;
        box.caption = QStringLiteral("Журнал учащихся");
        box.text =
            e.message() + QStringLiteral("\n\nЗапись в журнал не сохранена. Начать урок без сохранения "
                                         "результатов?\n«Нет» — остаться и попробовать ещё раз.");
        box.icon = QMessageBox::Warning;
        box.buttons = QMessageBox::Yes | QMessageBox::No;
        box.defaultButton = QMessageBox::No;
        if (plat::showMessage(this, box) == QMessageBox::Yes) declineSignIn();
        return;
    }
    m_state.signedInRow = m_register.rowId();
    m_state.signedIn = true;
    if (!m_register.isNull(student::Number) && m_register.asFloat(student::Number) == 1)
        m_state.teacherMode = true;
    showLesson();
}

void SignInWindow::declineSignIn()
{
    m_state.signedIn = false;
    if (m_register.isOpen()) m_register.cancel();
    showLesson();
}

bool SignInWindow::onCloseRequested()
{
    // Closed from the window's frame before the student is through: with no other window
    // shown the program would go on invisibly, so the run ends, as from the splash. A
    // registration not confirmed with «Внести изменеия» is not stored.
    if (m_register.isOpen()) plat::guarded([this] { m_register.cancel(); });
    plat::endProgram();
    return true;
}

void SignInWindow::showLesson()
{
    hide();
    Q_EMIT finished();
}

void SignInWindow::onTitleTick()
{
    if (m_today() > QDate(2007, 1, 1)) {
        const int from = std::max(m_titlePosition, 1);
        plat::setApplicationTitle(CreditLine.mid(from - 1, 20));
        ++m_titlePosition;
        if (m_titlePosition > CreditLine.size()) m_titlePosition = 1;
    } else {
        plat::setApplicationTitle(QStringLiteral("Teskavor"));
    }
}

std::function<void()> SignInWindow::enterAction(QObject* box)
{
    if (box == m_codeWordBox) return [this] { lookUpCodeWord(); };
    if (box == m_nameBox) return [this] { m_classBox->setFocus(); };
    if (box == m_classBox) return [this] { m_changeCodeWordCheck->setFocus(); };
    if (box == m_newCodeWordBox) return [this] { m_confirmBox->setFocus(); };
    if (box == m_confirmBox) return [this] { confirmNewCodeWord(); };
    return {};
}

bool SignInWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A carriage return typed any other way acts as Enter too, but is not swallowed.
        if (enter || key->text().startsWith(QChar(13))) {
            if (const std::function<void()> action = enterAction(watched)) {
                plat::guarded(action);
                if (enter) return true;
            }
        }
    }
    return plat::Form::eventFilter(watched, event);
}
