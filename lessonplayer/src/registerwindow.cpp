/*
 * Takes a student from a typed code word to the lesson window, finding or creating their row in
 * the register on the way. FormCreate has to run before the first key press, since it opens the
 * table the handlers use; if it fails, the window still offers a way to the lesson. Enter keys
 * arrive through eventFilter: the code word finds a row or begins a new one, which stays pending
 * until Button1Click posts it or Button2Click cancels it. Both lead to showLesson, and
 * lesson.SignedIn records which of the two happened.
 */
#include "registerwindow.h"

#include "lessonstate.h"
#include "lessonwindow.h"
#include "registerstore.h"

#include "app/guard.h"
#include "app/placement.h"
#include "app/messages.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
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

// The constructor does not set this pointer; it stays null until the code that builds the window
// assigns it.
Tregi* regi = nullptr;

// The blanks let the text slide in and out of the title: the first slice of 20 characters shows 10
// blanks and 10 characters of text, and the last slices run out in the 7 trailing blanks.
const QString Tregi::CreditLine = QString(10, QLatin1Char(' ')) +
                                  QStringLiteral("Научный руководитель проекта: доцент кафедры информатики Елена В. Морозова.") +
                                  QString(7, QLatin1Char(' '));

namespace {

// The parent owns the label. A buddy ties it to its input box for mnemonics and screen readers;
// without one it is plain text.
QLabel* makeLabel(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

} // namespace

Tregi::Tregi(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("regi"));
    setWindowTitle(QStringLiteral("             Регистрация"));
    setWindowFlag(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("Tregi { border: 2px solid #4a5f86; }"));
    resize(505, 265);
    // Taken once: the register and the sound are both looked for from this folder, so a later
    // change of the process's current directory does not affect them.
    DirectoryListBox1Directory = QDir::currentPath();

    QFont big;
    big.setPixelSize(15);
    setFont(big);

    // Code-word group.
    GroupBox3 = new QGroupBox(this);
    // GroupBox3 and GroupBox2 share the corner (8, 6) because one replaces the other in place;
    // Edit2KeyPress swaps them.
    GroupBox3->setGeometry(8, 6, 489, 78);
    Edit2 = new QLineEdit(GroupBox3);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setAccessibleName(QStringLiteral("Кодовое слово"));
    Label2 = makeLabel(QStringLiteral("Введите Ваше кодовое слово"), GroupBox3, Edit2);
    Label1 = makeLabel(QStringLiteral("( Соблюдайте язык и регистр!!! )"), GroupBox3);
    Label1->setStyleSheet(QStringLiteral("color: #b00000;"));
    Button3 = new QPushButton(QStringLiteral("Отказ от регистрации"), GroupBox3);
    Button3->setObjectName(QStringLiteral("Button3"));
    Label2->setGeometry(10, 8, 250, 22);
    Label1->setGeometry(10, 32, 250, 22);
    Edit2->setGeometry(265, 8, 210, 26);
    Button3->setGeometry(265, 40, 210, 28);

    // Registration group.
    GroupBox2 = new QGroupBox(QStringLiteral("Регистрация  Учащегося  "), this);
    GroupBox2->setGeometry(8, 6, 489, 150);
    DBEdit1 = new plat::DBEdit(GroupBox2);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit2 = new plat::DBEdit(GroupBox2);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit3 = new plat::DBEdit(GroupBox2);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setReadOnly(true);
    Label6 = makeLabel(QStringLiteral("Ваша  фамилия, имя и отчество"), GroupBox2, DBEdit1);
    Label7 = makeLabel(QStringLiteral("Название учебной группы"), GroupBox2, DBEdit2);
    Label8 = makeLabel(QStringLiteral("Ваш Текущий  рейтинг "), GroupBox2, DBEdit3);
    CheckBox2 = new QCheckBox(QStringLiteral("Изменить  кодовое слово"), GroupBox2);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = new QPushButton(QStringLiteral("Внести изменеия"), GroupBox2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Label6->setGeometry(10, 26, 240, 22);
    DBEdit1->setGeometry(250, 24, 228, 26);
    Label7->setGeometry(10, 56, 240, 22);
    DBEdit2->setGeometry(250, 54, 228, 26);
    Label8->setGeometry(10, 86, 240, 22);
    DBEdit3->setGeometry(250, 84, 100, 26);
    CheckBox2->setGeometry(10, 116, 230, 26);
    Button1->setGeometry(250, 114, 228, 30);
    GroupBox2->hide();

    // Code-word change group, placed under the registration group when ticked.
    GroupBox1 = new QGroupBox(QStringLiteral("Редактирование  кодового  слова  "), this);
    // Starts just below the registration group: 6 + 150 + 4 = 160. CheckBox2Click works the
    // position out again from that group's geometry.
    GroupBox1->setGeometry(8, 160, 489, 90);
    Edit4 = new QLineEdit(GroupBox1);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setEchoMode(QLineEdit::Password);
    DBEdit4 = new QLineEdit(GroupBox1);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->setEchoMode(QLineEdit::Password);
    Label4 = makeLabel(QStringLiteral("Введите  новое кодовое слово"), GroupBox1, Edit4);
    Label5 = makeLabel(QStringLiteral("Подтвердите  кодовое слово"), GroupBox1, DBEdit4);
    Label4->setGeometry(10, 24, 240, 22);
    Edit4->setGeometry(250, 22, 228, 26);
    Label5->setGeometry(10, 56, 240, 22);
    DBEdit4->setGeometry(250, 54, 228, 26);
    GroupBox1->hide();

    Table1 = new plat::Dataset(this);
    // A second name for the same dataset, not a copy: the bound boxes follow whichever row Table1
    // stands on.
    DataSource1 = Table1;
    DBEdit1->bind(DataSource1, QStringLiteral("Fio"));
    DBEdit2->bind(DataSource1, QStringLiteral("Gruppa"));
    DBEdit3->bind(DataSource1, QStringLiteral("Rejting"));

    // The farewell sound opens with the window. A missing or broken file is reported once
    // and the sign-in goes on silently.
    MediaPlayer1 = new plat::MediaPlayer(this);
    MediaPlayer1->setFileName(plat::storedPath(DirectoryListBox1Directory, QStringLiteral("wav\\Logoff.wav")));
    // An open that throws leaves the flag off, and a failure signalled later clears it.
    // onActivated plays only while it is set.
    m_soundReady = plat::guarded([this] { MediaPlayer1->open(); });
    connect(MediaPlayer1, &plat::MediaPlayer::failed, this, [this] { m_soundReady = false; });

    // Enter in these boxes is turned into the KeyPress handlers by eventFilter. DBEdit3 is left
    // out: it is read-only and not a stop on the Enter path.
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit2),
                       static_cast<QWidget*>(Edit4), static_cast<QWidget*>(DBEdit4)})
        w->installEventFilter(this);
    // Refusing here takes the same way as an empty code word.
    connect(Button3, &QPushButton::clicked, this, plat::guard([this] { Button2Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, plat::guard([this] { CheckBox2Click(); }));
    connect(Button1, &QPushButton::clicked, this, plat::guard([this] { Button1Click(); }));

    Timer1 = new QTimer(this);
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, plat::guard([this] { Timer1Timer(); }));
    Timer1->start();

    plat::placeCentredOnScreen(this);
}

// Prepares the register in a fixed order: ensure creates or converts the file, and only then is
// the table opened on it, so the schema and the hashes are in place. A plat::Error on the way
// switches the window to its fallback state and is rethrown with a further sentence; the lesson
// flags at the end are then not touched.
void Tregi::FormCreate()
{
    // Replaces the centred position the constructor gave.
    move(200, 200);
    const QString path = QDir(DirectoryListBox1Directory).filePath(QString::fromLatin1(registerstore::FileName));
    try {
        // A class's first run starts with no register: it is made, empty, with its schema.
        // A register from before hashing is converted once, and the teacher has to know of
        // the copy.
        const registerstore::EnsureReport report = registerstore::ensure(path);
        if (report.converted()) {
            plat::MessageRequest box;
            box.caption = QStringLiteral("Журнал учащихся");
            box.text = registerstore::conversionNotice(path, report);
            plat::showMessage(this, box);
        }
        Table1->setDatabaseFile(path);
        Table1->setTableName(QString::fromLatin1(registerstore::TableName));
        Table1->setSort(QStringLiteral("Fio")); // the order of index fio1
        Table1->open();
    } catch (const plat::Error& e) {
        // The lesson itself does not need the register: it runs, and nothing is stored.
        showRegisterUnavailable();
        throw plat::Error(e.message() + QStringLiteral("\nУрок пройдёт без сохранения результатов."));
    }
    lesson.SignedIn = true;
    lesson.TeacherMode = false;
}

// Hiding Edit2 also steers onActivated, which then gives the focus to Button3. That button still
// leads to Button2Click, which leaves a closed table alone.
void Tregi::showRegisterUnavailable()
{
    Label2->setText(QStringLiteral("Журнал учащихся недоступен:"));
    Label1->setText(QStringLiteral("результаты не сохранятся"));
    Edit2->hide();
    Button3->setText(QStringLiteral("Начать урок"));
    // The one way on: Enter takes it as well as a click.
    Button3->setAutoDefault(true);
}

void Tregi::onActivated()
{
    // Room for the code-word group alone, whose last pixel row is 6 + 78 - 1 = 83.
    // fitToVisibleGroups sets the height once other groups appear.
    resize(width(), 90);
    if (Edit2->isHidden())
        Button3->setFocus();
    else
        Edit2->setFocus();
    if (m_soundReady)
        MediaPlayer1->play();
}

// Uses isHidden, the group's own flag, because isVisible is false for every group while the window
// itself is not shown. QRect::bottom is y + height - 1, so the registration group alone gives 155
// + 8 = 163, and with the change group at y 160 the height is 249 + 8 = 257.
void Tregi::fitToVisibleGroups()
{
    QRect used;
    for (QGroupBox* g : {GroupBox3, GroupBox2, GroupBox1}) {
        if (!g->isHidden())
            used |= g->geometry();
    }
    resize(width(), used.bottom() + 8);
}

// Acts on Enter only, which eventFilter passes as 13. An empty word, or a register that is not
// open, counts as refusing to register, so Enter alone is enough to reach the lesson.
void Tregi::Edit2KeyPress(char16_t key)
{
    if (key != 13)
        return;
    const QString word = Edit2->text();
    if (word.isEmpty() || !Table1->isOpen()) {
        Button2Click();
        return;
    }
    // The word is looked up before the code-word group goes: if the register fails here,
    // «Отказ от регистрации» is still there to go on without it.
    const QString stored = registerstore::hashCodeWord(Table1->connection(), word);
    const bool found = Table1->locate(QStringLiteral("Word"), stored);
    GroupBox2->show();
    GroupBox3->hide();
    fitToVisibleGroups();
    if (found) {
        Table1->edit();
    } else {
        // A new student: the next number (never 1, so registering cannot make a teacher),
        // and a rating, page and grade that read as zero.
        qint64 next = 2;
        // Looks for the highest number in use: Nom 1, 5 and 3 give 6, and a register that is empty
        // or holds only the teacher gives 2. Blank numbers are skipped, and gaps such as 2 or 4
        // are not filled.
        for (int i = 0; i < Table1->recordCount(); ++i) {
            const QVariant nom = Table1->valueAt(i, QStringLiteral("Nom"));
            if (!nom.isNull())
                next = std::max(next, nom.toLongLong() + 1);
        }
        Table1->insert();
        // The row carries the hash from the start, so the next sign-in with this word finds it. It
        // stays pending until Button1Click posts it.
        Table1->setValue(QStringLiteral("Word"), stored);
        Table1->setValue(QStringLiteral("Nom"), next);
        Table1->setValue(QStringLiteral("Rejting"), 0);
        Table1->setValue(QStringLiteral("Page"), 0);
        Table1->setValue(QStringLiteral("ocenka"), 0);
    }
    // The button gets the focus rather than the name box, so a returning student can confirm at
    // once.
    Button1->setFocus();
}

// Enter walks from name to group to the tick box; eventFilter keeps it from doing anything else on
// the way.
void Tregi::DBEdit1KeyPress(char16_t key)
{
    if (key == 13)
        DBEdit2->setFocus();
}

void Tregi::DBEdit2KeyPress(char16_t key)
{
    if (key == 13)
        CheckBox2->setFocus();
}

// The group is moved before it is shown, and the window is fitted last, because fitToVisibleGroups
// goes by the hidden flags as they are at that moment.
void Tregi::CheckBox2Click()
{
    // Directly under the registration group.
    GroupBox1->move(GroupBox1->x(), GroupBox2->y() + GroupBox2->height() + 4);
    GroupBox1->setVisible(CheckBox2->isChecked());
    fitToVisibleGroups();
    if (CheckBox2->isChecked())
        Edit4->setFocus();
}

void Tregi::Edit4KeyPress(char16_t key)
{
    if (key == 13)
        DBEdit4->setFocus();
}

// Enter compares the two entries. On a mismatch the group stays open with both texts in place. On
// a match it is folded away, but DBEdit4 keeps its text, which Button1Click later hashes and
// stores.
void Tregi::DBEdit4KeyPress(char16_t key)
{
    if (key != 13)
        return;
    if (Edit4->text() != DBEdit4->text()) {
        plat::MessageRequest box;
        box.caption = QStringLiteral("Подтверждение");
        box.text = QStringLiteral("Кодовые слова не совпадают\nПопробуйте ввести еще раз");
        box.icon = QMessageBox::Question;
        box.buttons = QMessageBox::Yes;
        plat::showMessage(this, box);
        return;
    }
    GroupBox1->hide();
    fitToVisibleGroups();
}

// Posts the row that Edit2KeyPress put into edit or insert, then records who signed in and opens
// the lesson. A failed hash or post returns before SignedInRow is set.
void Tregi::Button1Click()
{
    // What the confirmation box holds at storing is the new code word; left empty, the
    // code word stays as it was.
    try {
        if (!DBEdit4->text().isEmpty())
            Table1->setValue(QStringLiteral("Word"),
                             registerstore::hashCodeWord(Table1->connection(), DBEdit4->text()));
        Table1->post();
    } catch (const plat::Error& e) {
        // A register that stays locked or read-only must not keep the student from the
        // lesson: they may try again, or learn without their results being kept.
        plat::MessageRequest box;
        box.caption = QStringLiteral("Журнал учащихся");
        box.text = e.message() + QStringLiteral("\n\nЗапись в журнал не сохранена. Начать урок без сохранения "
                                                "результатов?\n«Нет» — остаться и попробовать ещё раз.");
        box.icon = QMessageBox::Warning;
        box.buttons = QMessageBox::Yes | QMessageBox::No;
        box.defaultButton = QMessageBox::No;
        // Yes drops the pending row and goes on with SignedIn false. No, the default, leaves the
        // window up for another click on the button.
        if (plat::showMessage(this, box) == QMessageBox::Yes)
            Button2Click();
        return;
    }
    // Read after post, because an inserted row has no rowid of its own until it is written.
    SignedInRow = Table1->rowId();
    lesson.SignedIn = true;
    // The null test comes first, so a blank number is not taken for a value.
    if (!Table1->isNull("Nom") && Table1->asFloat("Nom") == 1)
        lesson.TeacherMode = true;
    showLesson();
}

// Goes on to the lesson with no results kept. cancel drops an edit or insert begun by
// Edit2KeyPress, so a half-filled new student does not enter the register.
void Tregi::Button2Click()
{
    lesson.SignedIn = false;
    if (Table1->isOpen())
        Table1->cancel();
    showLesson();
}

// Form1 has to exist by now. This window is only hidden, so its table stays open for the windows
// that share it.
void Tregi::showLesson()
{
    hide();
    Form1->showActive();
}

// TitlePosition counts from 1, hence from - 1 for mid; its starting value 0 is read as 1. At
// position 30 the title shows characters 30 to 49. Near the end mid returns fewer than 20, and
// once the position passes the length it goes back to 1.
void Tregi::Timer1Timer()
{
    if (Today() > QDate(2007, 1, 1)) {
        const int from = std::max(TitlePosition, 1);
        plat::setApplicationTitle(CreditLine.mid(from - 1, 20));
        ++TitlePosition;
        if (TitlePosition > CreditLine.size())
            TitlePosition = 1;
    } else {
        plat::setApplicationTitle(QStringLiteral("Teskavor"));
    }
}

bool Tregi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Both Enter keys become 13, other keys give the first character of their text, and keys
        // without text, such as the arrows, skip the handlers.
        const char16_t code = enter ? 13 : (key->text().isEmpty() ? 0 : key->text().at(0).unicode());
        if (code != 0) {
            // Preset for Enter, so the key is swallowed in the five boxes even when a handler
            // throws inside guarded. Other characters reach the handlers too, which ignore them,
            // and then go on to the box as ordinary typing.
            bool handled = enter;
            plat::guarded([&] {
                if (watched == Edit2)
                    Edit2KeyPress(code);
                else if (watched == DBEdit1)
                    DBEdit1KeyPress(code);
                else if (watched == DBEdit2)
                    DBEdit2KeyPress(code);
                else if (watched == Edit4)
                    Edit4KeyPress(code);
                else if (watched == DBEdit4)
                    DBEdit4KeyPress(code);
                else
                    handled = false;
            });
            if (handled)
                return true;
        }
    }
    return plat::Form::eventFilter(watched, event);
}
