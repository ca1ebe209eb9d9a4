#include "lessonwindow.h"

#include "answers.h"
#include "editorwindow.h"
#include "frametable.h"
#include "lessonmap.h"
#include "lessonstate.h"
#include "program.h"
#include "registerwindow.h"
#include "resultswindow.h"

#include "app/application.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/widgets.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "files/paths.h"
#include "media/mediaplayer.h"
#include "media/pictures.h"
#include "text/encoding.h"
#include "web/webview.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

TForm1* Form1 = nullptr;

namespace {

// Markers in the frame table are compared exactly: whole value, case-sensitive. A blank
// field is never a marker.
bool isMarker(const QVariant& value, const char* marker)
{
    return !value.isNull() && value.toString() == QLatin1String(marker);
}

// A blank field counts as smaller than any number and equal to none.
bool numberBelowField(double x, const plat::Dataset* table, const char* field)
{
    return table->isNull(field) ? false : x < table->asFloat(field);
}
bool numberAboveField(double x, const plat::Dataset* table, const char* field)
{
    return table->isNull(field) ? true : x > table->asFloat(field);
}
bool fieldEquals(const plat::Dataset* table, const char* field, double x)
{
    return !table->isNull(field) && table->asFloat(field) == x;
}

QFont boldFont(int pixels)
{
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

// Shown until the first frame loads its own picture, and in place of a frame's picture
// that cannot be shown, with the reason written under the word.
QImage builtinMainPicture(const QString& note = {})
{
    QImage image(610, 383, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, QColor(0x1f, 0x3b, 0x73));
    g.setColorAt(1, QColor(0x4a, 0x7f, 0xc1));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    if (note.isEmpty()) {
        p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Урок"));
        return image;
    }
    p.drawText(image.rect().adjusted(0, 0, 0, -image.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Урок"));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.drawText(image.rect().adjusted(30, image.height() / 2 + 16, -30, -16), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               note);
    return image;
}

// The second picture's icon until a frame names one: a small pointing arrow.
QImage builtinPointerIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(4, 4);
    arrow.lineTo(28, 16);
    arrow.lineTo(17, 18);
    arrow.lineTo(12, 28);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0xd0, 0x20, 0x20));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPath(arrow);
    return image;
}

} // namespace

QString assa(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

TForm1::TForm1(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(653, 428);
    setWindowState(Qt::WindowMaximized);
    setMouseTracking(true);

    // The hidden directory list of the original: the program folder is where we start.
    DirectoryListBox1Directory = QDir::currentPath();

    // Pictures and labels first: later children are drawn over earlier ones, and every
    // other control lies above them.
    Image1 = new plat::PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Рисунок кадра"));
    Image1->setAutoSize(true);
    Image1->setPicture(builtinMainPicture());
    Image1->move(0, 0);

    Image2 = new plat::PictureBox(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAccessibleName(QStringLiteral("Второй рисунок"));
    Image2->setAutoSize(true);
    Image2->setPicture(builtinPointerIcon());
    Image2->move(504, 184);

    Label1 = new plat::ClickLabel(QStringLiteral("  Выберите правильный ответ   "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont(13));
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("background-color: navy; color: red;"));

    Label2 = new plat::ClickLabel(QStringLiteral("   Справка    "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAccessibleName(QStringLiteral("Сообщение об ответе"));
    Label2->setFont(boldFont(13));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("background-color: yellow; color: red; padding: 2px 6px;"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(QStringLiteral("Щелчок по сообщению — справка"));
    Label2->adjustSize();
    Label2->move(264, 28);

    Label3 = new plat::ClickLabel(QString(25, QLatin1Char(' ')), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAccessibleName(QStringLiteral("Строка состояния"));
    Label3->setFont(boldFont(13));
    Label3->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    Label3->setToolTip(QStringLiteral("Щелчок показывает или прячет заметку"));
    Label3->move(264, 5);
    Label3->adjustSize();

    DBRichEdit1 = new plat::DBRichEdit(this);
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    DBRichEdit1->setAccessibleName(QStringLiteral("Текст кадра"));
    DBRichEdit1->setStyleSheet(QStringLiteral("background-color: yellow;"));
    {
        QFont f;
        f.setPixelSize(16);
        DBRichEdit1->setFont(f);
        DBRichEdit1->document()->setDefaultFont(f);
    }
    DBRichEdit1->setGeometry(0, 0, 0, 0);

    WebBrowser1 = new plat::WebView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setAccessibleName(QStringLiteral("Страница"));
    WebBrowser1->setGeometry(0, 0, 0, 0);
    // A frame's page in html/ may show the lesson's own pictures from jpg/.
    WebBrowser1->setCourseFolder(DirectoryListBox1Directory);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Поле ответа"));
    {
        QFont f;
        f.setPixelSize(16);
        Edit1->setFont(f);
    }
    Edit1->setGeometry(0, 0, 0, 0);
    Edit1->installEventFilter(this);

    MediaPlayer1 = new plat::MediaPlayer(this);
    MediaPlayer2 = new plat::MediaPlayer(this);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Список ответов"));
    ListBox1->setFont(boldFont(13));
    ListBox1->setStyleSheet(QStringLiteral("QListWidget { background-color: #ffffe0; color: navy; }"
                                           "QListWidget::item { height: 16px; }"));
    ListBox1->setGeometry(0, 0, 0, 0);

    DBMemo1 = new plat::DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("Заметка кадра"));
    DBMemo1->setFont(boldFont(11));
    DBMemo1->setStyleSheet(QStringLiteral("background-color: #ffffe0;"));
    DBMemo1->setGeometry(0, 0, 0, 0);

    // Holds the keyboard focus so no answer control reacts to a stray key. Tab leaves it
    // for the answer controls first.
    Button3 = new QPushButton(QStringLiteral("Button3"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(0, 0, 0, 0);
    Button3->setFocusPolicy(Qt::NoFocus);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAccessibleName(QStringLiteral("Звук"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    SpeedButton1->setGeometry(555, 10, 20, 20);
    SpeedButton1->hide();

    Button1 = new QPushButton(QStringLiteral("x"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(QStringLiteral("Закончить урок"));
    Button1->setToolTip(QStringLiteral("Закончить урок"));
    Button1->setGeometry(575, 10, 20, 20);

    Button2 = new QPushButton(QStringLiteral("?"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAccessibleName(QStringLiteral("Редактор кадров"));
    Button2->setToolTip(QStringLiteral("Редактор кадров"));
    Button2->setGeometry(535, 10, 20, 20);

    QWidget* tabOrder[] = {Button3, Edit1, ListBox1, DBRichEdit1, DBMemo1, WebBrowser1, Button1, Button2};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    Table1 = new plat::Dataset(this);
    DataSource1 = Table1;
    DBRichEdit1->bind(DataSource1, QStringLiteral("Memo1"));
    DBMemo1->bind(DataSource1, QStringLiteral("Memo2"));
    // A student reads the lesson; only the teacher may change its texts.
    DBRichEdit1->setReadOnly(true);
    DBMemo1->setReadOnly(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setInterval(5000);

    connect(Image1, &plat::PictureBox::mouseReleased, this, [this](QPoint pos, Qt::MouseButton button) {
        plat::guarded([&] { Image1MouseUp(button, pos.x(), pos.y()); });
    });
    connect(Image1, &plat::PictureBox::mouseMoved, this,
            [this](QPoint pos) { plat::guarded([&] { FormMouseMove(pos.x(), pos.y()); }); });
    // A click on an item is an answer, and so are Enter and Space on the highlighted one
    // (see eventFilter). Moving the focus into the list or the highlight through it is not:
    // otherwise Tab would answer with the first item and a student at the keyboard could
    // never reach the others. The answer runs after the list has finished with the click,
    // since answering empties and refills the list.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { answerFromList(); });
    ListBox1->installEventFilter(this);
    connect(Label2, &plat::ClickLabel::clicked, this, plat::guard([this] { Label2Click(); }));
    connect(Label3, &plat::ClickLabel::clicked, this, plat::guard([this] { Label3Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, plat::guard([this] { SpeedButton1Click(); }));
    connect(Button1, &QPushButton::clicked, this, plat::guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, plat::guard([this] { Button2Click(); }));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Timer2, &QTimer::timeout, this, plat::guard([this] { Timer2Timer(); }));

    Timer1->start();
    Timer2->start();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    Table1->setDatabaseFile(QDir(DirectoryListBox1Directory).filePath(QString::fromLatin1(frametable::FileName)));
    Table1->setTableName(QString::fromLatin1(frametable::TableName));
    Table1->open();
    lesson.WrongStreak = 0;
    lesson.ResumePending = lesson.SignedIn;
}

QString TForm1::framePath(const char* folder, const QString& storedName) const
{
    return plat::storedPath(DirectoryListBox1Directory, QString::fromLatin1(folder) + QLatin1Char('\\') + storedName);
}

QString TForm1::frameLabel() const
{
    try {
        if (Table1->isOpen() && !Table1->isEmpty() && !Table1->isNull("N"))
            return QStringLiteral("Кадр %1: ").arg(Table1->asInteger("N"));
    } catch (const plat::Error&) {
    }
    return {};
}

void TForm1::onActivated()
{
    // Changing the window's border re-activates it; that is not a new presentation.
    if (m_presenting)
        return;
    // What went wrong on the way is said once the frame is on screen, so a box never
    // stands over a half-arranged window.
    auto tell = qScopeGuard([this] { showNotices(); });
    QScopedValueRollback<bool> busy(m_presenting, true);
    try {
        present();
    } catch (const plat::Error& e) {
        throw plat::Error(frameLabel() + e.message());
    }
}

void TForm1::showNotices()
{
    const QList<Notice> notices = std::exchange(m_notices, {});
    for (const Notice& notice : notices) {
        if (notice.error) {
            plat::reportError(notice.text);
            continue;
        }
        plat::MessageRequest box;
        box.caption = QStringLiteral("Урок");
        box.text = notice.text;
        box.icon = QMessageBox::Warning;
        plat::showMessage(this, box);
    }
}

void TForm1::jumpTo(const char* field)
{
    const QVariant target = Table1->value(QString::fromLatin1(field));
    if (Table1->locate(QStringLiteral("N"), target))
        return;
    // The student stays on the frame, as the lesson always did, but a lesson whose every
    // answer leads back to the same frame must not look like a student's failure: the
    // fault is the lesson's, and it is said once for each frame and field.
    const QString key = frameLabel() + QLatin1String(field);
    if (m_reportedJumps.contains(key))
        return;
    m_reportedJumps.insert(key);
    lessonmap::BrokenJump jump{QString::fromLatin1(field), target};
    m_notices.append({frameLabel() + QStringLiteral("переход %1, поэтому урок остаётся на этом кадре. "
                                                    "Сообщите учителю: в редакторе кадров такие переходы отмечены.")
                                         .arg(lessonmap::describe(jump)),
                      false});
}

void TForm1::present()
{
    // 1. The editor button is the teacher's, and so are the lesson's texts.
    Button2->setVisible(lesson.TeacherMode);
    DBRichEdit1->setReadOnly(!lesson.TeacherMode);
    DBMemo1->setReadOnly(!lesson.TeacherMode);

    // 2. The first presentation of a run resumes at the student's saved page.
    if (lesson.ResumePending) {
        const QVariant page = regi->Table1->value(QStringLiteral("Page"));
        Table1->locate(QStringLiteral("N"), page);
        lesson.ResumePending = false;
    }

    // 3. An end-of-lesson frame opens the results before anything else of it is shown.
    const bool lessonEnds = isMarker(Table1->value(QStringLiteral("image2")), "EXIT");
    if (lessonEnds)
        Button1Click();

    // 4-5. A frame with Kk 0 forgives; four counted wrong answers send the student to
    // the remedial frame instead.
    if (fieldEquals(Table1, "KK", 0))
        lesson.WrongStreak = 0;
    if (lesson.WrongStreak > 3) {
        jumpTo(lessonmap::StreakJump);
        lesson.WrongStreak = 0;
    }

    // 6. Window mode.
    const QVariant type = Table1->value(QStringLiteral("form1_type"));
    if (!type.isNull()) {
        const double mode = Table1->asFloat("form1_type");
        if (mode == 0 || mode == 1 || mode == 2)
            applyWindowMode(int(mode));
    }

    // 7. Main picture: the window takes its size and the buttons stand along its right edge.
    if (!isMarker(Table1->value(QStringLiteral("image1")), "w")) {
        const QString file = framePath("jpg", Table1->asString("image1"));
        QImage picture;
        try {
            picture = plat::loadPicture(file);
        } catch (const plat::Error& e) {
            // The previous frame's picture under this frame's answers would be answered
            // as if it were this frame's; the built-in one says what is missing instead,
            // and the rest of the frame is still shown so the student can go on.
            picture = builtinMainPicture(e.message());
            m_notices.append({frameLabel() + e.message(), true});
        }
        Image1->setPicture(picture);
        const int w = picture.width();
        Button1->move(w - 35, Button1->y());
        Button2->move(w - 75, Button2->y());
        SpeedButton1->move(w - 55, SpeedButton1->y());
        // A maximized window keeps filling the screen; the picture's size is what it
        // returns to when it is restored.
        if (!(windowState() & Qt::WindowMaximized))
            resize(w, picture.height());
        lesson.CurrentPage = std::int32_t(Table1->asInteger("n"));
    }
    if (lessonEnds)
        return;

    // 8. Second picture; Timer1 moves it from wherever it stands.
    QImage secondPicture;
    if (!isMarker(Table1->value(QStringLiteral("image2")), "w")) {
        const QString file = framePath("jpg", Table1->asString("image2"));
        try {
            secondPicture = plat::loadPicture(file);
        } catch (const plat::Error& e) {
            m_notices.append({frameLabel() + e.message(), true});
        }
    }
    if (!secondPicture.isNull()) {
        Image2->setAutoSize(true);
        Image2->setPicture(secondPicture);
    } else {
        Image2->setAutoSize(false);
        Image2->resize(0, 0);
    }

    // 9-12. Text boxes, web page and input box.
    placeControl(DBRichEdit1, "memo1_x", "memo1_y", "memo1_w", "memo1_h");
    placeControl(DBMemo1, "memo2_x", "memo2_y", "memo2_w", "memo2_h");
    placeControl(WebBrowser1, "html_x", "html_y", "html_w", "html_h");
    if (!isMarker(Table1->value(QStringLiteral("html")), "w"))
        WebBrowser1->navigate(framePath("html", Table1->asString("html")));
    placeControl(Edit1, "edit_x", "edit_y", "edit_w", "edit_h");
    Edit1->clear();

    // 13. Answer list, filled from the note's lines, with its heading just above it.
    placeControl(ListBox1, "list1_x", "list1_y", "list1_w", "list1_h");
    Label1->setGeometry(ListBox1->x(), ListBox1->y() - 20, ListBox1->width(), 19);
    ListBox1->clear();
    ListBox1->addItems(plat::splitLines(DBMemo1->toPlainText()));
    ListBox1->setCurrentRow(-1);
    const bool hasList = ListBox1->width() != 0;
    Label1->setVisible(hasList);
    DBMemo1->setVisible(!hasList);

    // 14-15. Sounds.
    startSound(MediaPlayer1, "mid", "mid");
    startSound(MediaPlayer2, "wav", "wav");

    // 16. Status line.
    if (!fieldEquals(Table1, "form1_type", 1)) {
        Label3->setText(QStringLiteral("Страница N %1   Верно-%2  неверно-%3")
                            .arg(Table1->asInteger("n"))
                            .arg(lesson.RightCount)
                            .arg(lesson.WrongCount));
        Label3->adjustSize();
        Label3->show();
    } else {
        Label3->hide();
    }

    // 17. Outside program.
    startOutsideProgram();

    // Pending edits of the texts are stored; the keys go into the input box when the
    // frame asks for a typed answer, and nowhere otherwise, so a stray key answers nothing.
    Table1->refresh();
    if (!Edit1->size().isEmpty())
        Edit1->setFocus();
    else
        Button3->setFocus();
}

void TForm1::applyWindowMode(int mode)
{
    const bool frameless = mode != 2;
    if (bool(windowFlags() & Qt::FramelessWindowHint) != frameless) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, frameless); // hides the window
        if (wasVisible)
            show();
    }
    if (mode == 0) {
        // Without a window manager nobody maximizes the window: it is given the screen
        // first (a new geometry would end the maximized state).
        if (const QScreen* s = screen())
            setGeometry(QRect(QPoint(0, 0), s->availableGeometry().size()));
        setWindowState(Qt::WindowMaximized);
        move(0, 0);
    } else {
        setWindowState(Qt::WindowNoState);
        move(100, 100);
        // A window restored from full screen goes back to whatever size it had before;
        // it takes the size of the picture it shows, as every windowed frame does, also
        // when this frame keeps the picture (Image1 "w").
        resize(Image1->size());
    }
}

void TForm1::placeControl(QWidget* control, const char* x, const char* y, const char* w, const char* h)
{
    // Each value takes effect as it is read, so a blank height still leaves the box moved.
    control->move(int(Table1->asInteger(x)), control->y());
    control->move(control->x(), int(Table1->asInteger(y)));
    control->resize(int(Table1->asInteger(w)), control->height());
    control->resize(control->width(), int(Table1->asInteger(h)));
    // A box the frame does not use has no size; Tab passes it by.
    control->setFocusPolicy(control->size().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void TForm1::startSound(plat::MediaPlayer* player, const char* field, const char* folder)
{
    const QVariant value = Table1->value(QString::fromLatin1(field));
    if (isMarker(value, "o")) {
        player->close();
        return;
    }
    if (isMarker(value, "w") || !lesson.SoundOn)
        return;
    const QString path = framePath(folder, Table1->asString(field));
    player->close();
    player->setFileName(path);
    player->open();
    player->play();
}

void TForm1::startOutsideProgram()
{
    if (isMarker(Table1->value(QStringLiteral("exe")), "w"))
        return;
    if (Table1->isNull("typ_exe"))
        return;
    const qint64 kind = Table1->asInteger("typ_exe") % 10;
    if (kind != 1 && kind != 2)
        return;
    // The command line is split by the usual quoting rules and started without a shell,
    // so nothing in a stored command can reach a shell interpreter.
    QStringList parts = plat::splitCommandLine(Table1->asString("exe"));
    if (parts.isEmpty())
        return;
    QString program = parts.takeFirst();
    if (kind == 1)
        program = framePath("exe", program);
    plat::startProcess(program, parts, DirectoryListBox1Directory); // a failure is not reported
}

void TForm1::Timer1Timer()
{
    // Without an open table there is no target to glide to.
    if (!Table1->isOpen() || Table1->isEmpty() || Table1->recNo() < 0)
        return;
    try {
        QPoint pos = Image2->pos();
        if (numberBelowField(pos.x(), Table1, "image2_x"))
            pos.rx() += 5;
        else if (numberAboveField(pos.x(), Table1, "image2_x"))
            pos.rx() -= 5;
        if (numberBelowField(pos.y(), Table1, "image2_y"))
            pos.ry() += 5;
        else if (numberAboveField(pos.y(), Table1, "image2_y"))
            pos.ry() -= 5;
        Image2->move(pos);
        m_tickErrorShown = false;
    } catch (const plat::Error& e) {
        // Ten ticks a second go on while the box is up: one box per fault, not a flood.
        if (m_tickErrorShown)
            return;
        m_tickErrorShown = true;
        plat::reportError(frameLabel() + e.message());
    }
}

void TForm1::showAnswerMessage(const QString& text)
{
    Label2->setText(text);
    Label2->adjustSize();
    Label2->show();
    // Starting a running timer changes nothing: the five seconds run from the first start.
    if (!Timer2->isActive())
        Timer2->start();
}

void TForm1::Image1MouseUp(Qt::MouseButton, int X, int Y)
{
    const bool right = numberAboveField(X, Table1, "yes_x0") && numberBelowField(X, Table1, "yes_x1") &&
                       numberAboveField(Y, Table1, "yes_y0") && numberBelowField(Y, Table1, "yes_y1");
    if (right) {
        jumpTo(lessonmap::RightJump);
        if (fieldEquals(Table1, "kk", 1))
            lesson.RightCount++;
        showAnswerMessage(QStringLiteral("Верно"));
    } else {
        jumpTo(lessonmap::WrongJump);
        if (fieldEquals(Table1, "kk", 1)) {
            lesson.WrongCount++;
            lesson.WrongStreak++;
            showAnswerMessage(QStringLiteral("Не верно"));
        }
    }
    onActivated();
}

void TForm1::ListBox1Click()
{
    const QListWidgetItem* item = ListBox1->currentItem();
    if (!item)
        return;
    const QString answer = assa(item->text());
    const QString expected = assa(Table1->asString("zedit"));
    if (answer == expected) {
        showAnswerMessage(QStringLiteral(" Верно "));
        jumpTo(lessonmap::RightJump);
        lesson.RightCount++;
    } else {
        lesson.WrongCount++;
        lesson.WrongStreak++;
        showAnswerMessage(QStringLiteral(" Не верно "));
    }
    onActivated();
}

void TForm1::Edit1KeyPress(char16_t key)
{
    if (key != 13)
        return;
    const QString typed = assa(Edit1->text());
    const QString expected = assa(Table1->asString("zedit"));
    QString message;
    if (!typed.isEmpty() && typed.contains(expected)) {
        jumpTo(lessonmap::RightJump);
        lesson.RightCount++;
        message = QStringLiteral("Верно");
    } else {
        lesson.WrongCount++;
        lesson.WrongStreak++;
        message = QStringLiteral("Не верно");
    }
    showAnswerMessage(message);
    onActivated();
}

void TForm1::Label2Click()
{
    if (fieldEquals(Table1, "kk", 1))
        lesson.WrongCount++;
    jumpTo(lessonmap::WrongJump);
    lesson.WrongStreak = 0;
    onActivated();
}

void TForm1::Timer2Timer()
{
    Label2->hide();
    Timer2->stop();
}

void TForm1::Label3Click()
{
    DBMemo1->setVisible(DBMemo1->isHidden());
}

void TForm1::SpeedButton1Click()
{
    lesson.SoundOn = !lesson.SoundOn;
    if (!lesson.SoundOn) {
        MediaPlayer1->close();
        MediaPlayer2->close();
    }
}

void TForm1::FormMouseMove(int X, int Y)
{
    // The teacher reads picture coordinates off the message label to write answer rectangles.
    if (lesson.TeacherMode) {
        Label2->setText(QStringLiteral(" %1x%2 ").arg(X).arg(Y));
        Label2->adjustSize();
    }
}

void TForm1::Button1Click()
{
    Itog->showActive();
    hide();
}

void TForm1::Button2Click()
{
    Form2->move(50, Form2->y());
    Form2->showActive();
}

bool TForm1::onCloseRequested()
{
    // Closing ends the run without results; a table that fails to close must not keep
    // the program alive.
    plat::guarded([this] { Table1->close(); });
    plat::guarded([] { regi->Table1->close(); });
    plat::endProgram();
    return true;
}

void TForm1::answerFromList()
{
    QMetaObject::invokeMethod(
        this, [this] { plat::guarded([this] { ListBox1Click(); }); }, Qt::QueuedConnection);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (ListBox1->currentItem())
                answerFromList();
            return true;
        }
    }
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            plat::guarded([this] { Edit1KeyPress(13); });
            return true;
        }
        if (!key->text().isEmpty())
            plat::guarded([&] { Edit1KeyPress(key->text().at(0).unicode()); });
    }
    return plat::Form::eventFilter(watched, event);
}

void TForm1::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    plat::guarded([&] { FormMouseMove(pos.x(), pos.y()); });
    plat::Form::mouseMoveEvent(event);
}
