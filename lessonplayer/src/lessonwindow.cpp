#include "lessonwindow.h"

#include "answers.h"
#include "frametable.h"
#include "lessonmap.h"
#include "lessonstate.h"
#include "registerstore.h"

#include "app/application.h"
#include "app/guard.h"
#include "app/messages.h"
#include "app/widgets.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dbwidgets.h"
#include "files/paths.h"
#include "media/mediaplayer.h"
#include "media/picturecache.h"
#include "text/encoding.h"
#include "web/webview.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QtDebug>

namespace {

namespace frame = frametable::field;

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

// Posted after a presentation, at the priority of the window's own repaint and so
// behind it: choosing and reading the next frames never delays the frame on screen.
const QEvent::Type PrefetchEvent = QEvent::Type(QEvent::registerEventType());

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
    p.drawText(image.rect().adjusted(30, image.height() / 2 + 16, -30, -16),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, note);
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

QString comparableAnswer(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

LessonWindow::LessonWindow(LessonState& state, plat::Dataset& frames, plat::Dataset& studentRegister,
                           QWidget* parent)
    : plat::Form(parent), m_state(state), m_frames(frames), m_register(studentRegister),
      m_pictures(std::make_unique<plat::PictureCache>())
{
    setObjectName(QStringLiteral("lessonWindow"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(653, 428);
    setWindowState(Qt::WindowMaximized);
    setMouseTracking(true);

    // The program folder is where we start.
    m_courseFolder = QDir::currentPath();

    // Pictures and labels first: later children are drawn over earlier ones, and every
    // other control lies above them.
    m_pictureBox = new plat::PictureBox(this);
    m_pictureBox->setObjectName(QStringLiteral("pictureBox"));
    m_pictureBox->setAccessibleName(QStringLiteral("Рисунок кадра"));
    m_pictureBox->setAutoSize(true);
    m_pictureBox->setPicture(builtinMainPicture());
    m_pictureBox->move(0, 0);

    m_glidingPicture = new plat::PictureBox(this);
    m_glidingPicture->setObjectName(QStringLiteral("glidingPicture"));
    m_glidingPicture->setAccessibleName(QStringLiteral("Второй рисунок"));
    m_glidingPicture->setAutoSize(true);
    m_glidingPicture->setPicture(builtinPointerIcon());
    m_glidingPicture->move(504, 184);

    m_answerListHeading = new plat::ClickLabel(QStringLiteral("  Выберите правильный ответ   "), this);
    m_answerListHeading->setObjectName(QStringLiteral("answerListHeading"));
    m_answerListHeading->setFont(boldFont(13));
    m_answerListHeading->setAutoFillBackground(true);
    m_answerListHeading->setStyleSheet(QStringLiteral("background-color: navy; color: red;"));

    m_answerMessage = new plat::ClickLabel(QStringLiteral("   Справка    "), this);
    m_answerMessage->setObjectName(QStringLiteral("answerMessage"));
    m_answerMessage->setAccessibleName(QStringLiteral("Сообщение об ответе"));
    m_answerMessage->setFont(boldFont(13));
    m_answerMessage->setAlignment(Qt::AlignCenter);
    m_answerMessage->setStyleSheet(QStringLiteral("background-color: yellow; color: red; padding: 2px 6px;"));
    m_answerMessage->setCursor(Qt::PointingHandCursor);
    m_answerMessage->setToolTip(QStringLiteral("Щелчок по сообщению — справка"));
    m_answerMessage->adjustSize();
    m_answerMessage->move(264, 28);

    m_statusLine = new plat::ClickLabel(QString(25, QLatin1Char(' ')), this);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    m_statusLine->setAccessibleName(QStringLiteral("Строка состояния"));
    m_statusLine->setFont(boldFont(13));
    m_statusLine->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    m_statusLine->setToolTip(QStringLiteral("Щелчок показывает или прячет заметку"));
    m_statusLine->move(264, 5);
    m_statusLine->adjustSize();

    m_frameText = new plat::DBRichEdit(this);
    m_frameText->setObjectName(QStringLiteral("frameText"));
    m_frameText->setAccessibleName(QStringLiteral("Текст кадра"));
    m_frameText->setStyleSheet(QStringLiteral("background-color: yellow;"));
    {
        QFont f;
        f.setPixelSize(16);
        m_frameText->setFont(f);
        m_frameText->document()->setDefaultFont(f);
    }
    m_frameText->setGeometry(0, 0, 0, 0);

    m_pageView = new plat::WebView(this);
    m_pageView->setObjectName(QStringLiteral("pageView"));
    m_pageView->setAccessibleName(QStringLiteral("Страница"));
    m_pageView->setGeometry(0, 0, 0, 0);
    // A frame's page in html/ may show the lesson's own pictures from jpg/.
    m_pageView->setCourseFolder(m_courseFolder);

    m_answerBox = new QLineEdit(this);
    m_answerBox->setObjectName(QStringLiteral("answerBox"));
    m_answerBox->setAccessibleName(QStringLiteral("Поле ответа"));
    {
        QFont f;
        f.setPixelSize(16);
        m_answerBox->setFont(f);
    }
    m_answerBox->setGeometry(0, 0, 0, 0);
    m_answerBox->installEventFilter(this);

    m_musicPlayer = new plat::MediaPlayer(this);
    m_soundPlayer = new plat::MediaPlayer(this);

    m_answerList = new QListWidget(this);
    m_answerList->setObjectName(QStringLiteral("answerList"));
    m_answerList->setAccessibleName(QStringLiteral("Список ответов"));
    m_answerList->setFont(boldFont(13));
    m_answerList->setStyleSheet(QStringLiteral("QListWidget { background-color: #ffffe0; color: navy; }"
                                               "QListWidget::item { height: 16px; }"));
    m_answerList->setGeometry(0, 0, 0, 0);

    m_frameNote = new plat::DBMemo(this);
    m_frameNote->setObjectName(QStringLiteral("frameNote"));
    m_frameNote->setAccessibleName(QStringLiteral("Заметка кадра"));
    m_frameNote->setFont(boldFont(11));
    m_frameNote->setStyleSheet(QStringLiteral("background-color: #ffffe0;"));
    m_frameNote->setGeometry(0, 0, 0, 0);

    // Holds the keyboard focus so no answer control reacts to a stray key. Tab leaves it
    // for the answer controls first.
    m_focusKeeper = new QPushButton(QStringLiteral("Button3"), this);
    m_focusKeeper->setObjectName(QStringLiteral("focusKeeper"));
    m_focusKeeper->setGeometry(0, 0, 0, 0);
    m_focusKeeper->setFocusPolicy(Qt::NoFocus);

    m_soundButton = new QToolButton(this);
    m_soundButton->setObjectName(QStringLiteral("soundButton"));
    m_soundButton->setAccessibleName(QStringLiteral("Звук"));
    m_soundButton->setAutoRaise(true);
    m_soundButton->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    m_soundButton->setGeometry(555, 10, 20, 20);
    m_soundButton->hide();

    m_finishButton = new QPushButton(QStringLiteral("x"), this);
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    m_finishButton->setAccessibleName(QStringLiteral("Закончить урок"));
    m_finishButton->setToolTip(QStringLiteral("Закончить урок"));
    m_finishButton->setGeometry(575, 10, 20, 20);

    m_editorButton = new QPushButton(QStringLiteral("?"), this);
    m_editorButton->setObjectName(QStringLiteral("editorButton"));
    m_editorButton->setAccessibleName(QStringLiteral("Редактор кадров"));
    m_editorButton->setToolTip(QStringLiteral("Редактор кадров"));
    m_editorButton->setGeometry(535, 10, 20, 20);

    QWidget* tabOrder[] = {m_focusKeeper, m_answerBox, m_answerList,   m_frameText,
                           m_frameNote,   m_pageView,  m_finishButton, m_editorButton};
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    m_frameText->bind(&m_frames, QString::fromLatin1(frame::Text));
    m_frameNote->bind(&m_frames, QString::fromLatin1(frame::Note));
    // A student reads the lesson; only the teacher may change its texts.
    m_frameText->setReadOnly(true);
    m_frameNote->setReadOnly(true);

    m_glideTimer = new QTimer(this);
    m_glideTimer->setInterval(100);
    m_messageTimer = new QTimer(this);
    m_messageTimer->setInterval(5000);

    connect(m_pictureBox, &plat::PictureBox::mouseReleased, this, [this](QPoint pos, Qt::MouseButton button) {
        plat::guarded([&] { answerWithClick(button, pos.x(), pos.y()); });
    });
    connect(m_pictureBox, &plat::PictureBox::mouseMoved, this,
            [this](QPoint pos) { plat::guarded([&] { showPointerPosition(pos.x(), pos.y()); }); });
    // A click on an item is an answer, and so are Enter and Space on the highlighted one
    // (see eventFilter). Moving the focus into the list or the highlight through it is not:
    // otherwise Tab would answer with the first item and a student at the keyboard could
    // never reach the others. The answer runs after the list has finished with the click,
    // since answering empties and refills the list.
    connect(m_answerList, &QListWidget::itemClicked, this, [this] { checkChosenAnswerLater(); });
    m_answerList->installEventFilter(this);
    connect(m_answerMessage, &plat::ClickLabel::clicked, this, plat::guard([this] { openHelp(); }));
    connect(m_statusLine, &plat::ClickLabel::clicked, this, plat::guard([this] { toggleNote(); }));
    connect(m_soundButton, &QToolButton::clicked, this, plat::guard([this] { toggleSound(); }));
    connect(m_finishButton, &QPushButton::clicked, this, plat::guard([this] { finishLesson(); }));
    connect(m_editorButton, &QPushButton::clicked, this, plat::guard([this] { openEditor(); }));
    connect(m_glideTimer, &QTimer::timeout, this, [this] { onGlideTick(); });
    connect(m_messageTimer, &QTimer::timeout, this, plat::guard([this] { hideAnswerMessage(); }));

    m_glideTimer->start();
    m_messageTimer->start();
}

LessonWindow::~LessonWindow() = default;

void LessonWindow::openFrames()
{
    m_frames.setDatabaseFile(QDir(m_courseFolder).filePath(QString::fromLatin1(frametable::FileName)));
    m_frames.setTableName(QString::fromLatin1(frametable::TableName));
    m_frames.open();
    m_state.wrongStreak = 0;
    m_state.resumePending = m_state.signedIn;
    // The engine takes a second to start: a lesson with pages has it ready, in the
    // background, before the student reaches the first page.
    if (frametable::anyFrameShowsPage(m_frames.databaseFile())) m_pageView->prepareEngine();
}

QString LessonWindow::framePath(const char* folder, const QString& storedName) const
{
    return plat::storedPath(m_courseFolder, QString::fromLatin1(folder) + QLatin1Char('\\') + storedName);
}

QString LessonWindow::frameLabel() const
{
    try {
        if (m_frames.isOpen() && !m_frames.isEmpty() && !m_frames.isNull(frame::Number))
            return QStringLiteral("Кадр %1: ").arg(m_frames.asInteger(frame::Number));
    } catch (const plat::Error&) {
    }
    return {};
}

void LessonWindow::onActivated()
{
    presentCurrentFrame();
}

void LessonWindow::presentCurrentFrame()
{
    // Changing the window's border re-activates it; that is not a new presentation.
    if (m_presenting) return;
    // What went wrong on the way is said once the frame is on screen, so a box never
    // stands over a half-arranged window.
    auto tell = qScopeGuard([this] {
        schedulePrefetch();
        showNotices();
    });
    QScopedValueRollback<bool> busy(m_presenting, true);
    try {
        arrangeFrame();
    } catch (const plat::Error& e) {
        throw plat::Error(frameLabel() + e.message());
    }
}

void LessonWindow::showNotices()
{
    if (!m_pathLogRefusal.isEmpty()) {
        const QString refusal = std::exchange(m_pathLogRefusal, {});
        showAnswerMessage(m_answerMessage->isVisible()
                              ? m_answerMessage->text().trimmed() + QLatin1Char('\n') + refusal
                              : refusal);
    }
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

void LessonWindow::schedulePrefetch()
{
    if (m_prefetchScheduled) return;
    m_prefetchScheduled = true;
    QCoreApplication::postEvent(this, new QEvent(PrefetchEvent), Qt::LowEventPriority);
}

bool LessonWindow::isPrefetching() const
{
    return m_prefetchScheduled || !m_pictures->isIdle();
}

void LessonWindow::prefetchNextPictures()
{
    // The frames as they stand now: the teacher may have changed them in the editor since
    // the last answer. A picture is only ever taken from the cache for the file the frame
    // names when it is shown, and only while the file holds what was decoded, so a frame
    // edited after this never shows a wrong picture; it may only miss the head start.
    QStringList pictures;
    try {
        if (!m_frames.isOpen() || m_frames.isEmpty() || m_frames.recNo() < 0) {
            m_pictures->prefetch({});
            return;
        }
        const int count = m_frames.recordCount();
        QVector<lessonmap::Frame> map;
        map.reserve(count);
        auto read = [&](int row, const char* field) {
            return m_frames.valueAt(row, QString::fromLatin1(field));
        };
        for (int i = 0; i < count; ++i) {
            lessonmap::Frame f{read(i, frame::Number), read(i, lessonmap::RightJump),
                               read(i, lessonmap::WrongJump), read(i, lessonmap::StreakJump),
                               read(i, frame::Scored)};
            f.endsLesson = isMarker(read(i, frame::SecondPicture), "EXIT");
            map << f;
        }
        for (int row : lessonmap::framesAfterAnswer(map, m_frames.recNo(), m_state.wrongStreak)) {
            // As arrangeFrame reads them: "w" keeps what is shown, an end-of-lesson frame
            // shows no second picture, and a blank name is that frame's own error.
            const QVariant picture = read(row, frame::Picture);
            if (!picture.isNull() && !isMarker(picture, "w"))
                pictures << framePath("jpg", picture.toString());
            const QVariant second = read(row, frame::SecondPicture);
            if (!second.isNull() && !isMarker(second, "w") && !map.at(row).endsLesson)
                pictures << framePath("jpg", second.toString());
        }
    } catch (const plat::Error&) {
        // A frame table that cannot be read is reported when a frame is shown from it.
    }
    m_pictures->prefetch(pictures);
}

void LessonWindow::jumpTo(const char* field)
{
    const QVariant target = m_frames.value(QString::fromLatin1(field));
    if (m_frames.locate(QString::fromLatin1(frame::Number), target)) return;
    // The student stays on the frame, as the lesson always did, but a lesson whose every
    // answer leads back to the same frame must not look like a student's failure: the
    // fault is the lesson's, and it is said once for each frame and field.
    const QString key = frameLabel() + QLatin1String(field);
    if (m_reportedJumps.contains(key)) return;
    m_reportedJumps.insert(key);
    lessonmap::BrokenJump jump{QString::fromLatin1(field), target};
    m_notices.append(
        {frameLabel() + QStringLiteral("переход %1, поэтому урок остаётся на этом кадре. "
                                       "Сообщите учителю: в редакторе кадров такие переходы отмечены.")
                            .arg(lessonmap::describe(jump)),
         false});
}

void LessonWindow::arrangeFrame()
{
    // The editor button is the teacher's, and so are the lesson's texts.
    m_editorButton->setVisible(m_state.teacherMode);
    m_frameText->setReadOnly(!m_state.teacherMode);
    m_frameNote->setReadOnly(!m_state.teacherMode);

    // The first presentation of a run resumes at the student's saved page.
    if (m_state.resumePending) {
        const QVariant page = m_register.value(QString::fromLatin1(registerstore::field::Page));
        m_frames.locate(QString::fromLatin1(frame::Number), page);
        m_state.resumePending = false;
    }

    // An end-of-lesson frame opens the results before anything else of it is shown.
    const bool lessonEnds = isMarker(m_frames.value(QString::fromLatin1(frame::SecondPicture)), "EXIT");
    if (lessonEnds) finishLesson();

    // A frame with Kk 0 forgives; four counted wrong answers send the student to
    // the remedial frame instead.
    if (fieldEquals(&m_frames, frame::Scored, 0)) m_state.wrongStreak = 0;
    if (m_state.wrongStreak > 3) {
        jumpTo(lessonmap::StreakJump);
        m_state.wrongStreak = 0;
    }

    // Window mode: full screen, borderless or with a caption.
    const QVariant type = m_frames.value(QString::fromLatin1(frame::WindowMode));
    if (!type.isNull()) {
        const double mode = m_frames.asFloat(frame::WindowMode);
        if (mode == 0 || mode == 1 || mode == 2) applyWindowMode(int(mode));
    }

    // Main picture: the window takes its size and the buttons stand along its right edge.
    if (!isMarker(m_frames.value(QString::fromLatin1(frame::Picture)), "w")) {
        const QString file = framePath("jpg", m_frames.asString(frame::Picture));
        QImage picture;
        try {
            picture = m_pictures->load(file);
        } catch (const plat::Error& e) {
            // The previous frame's picture under this frame's answers would be answered
            // as if it were this frame's; the built-in one says what is missing instead,
            // and the rest of the frame is still shown so the student can go on.
            picture = builtinMainPicture(e.message());
            m_notices.append({frameLabel() + e.message(), true});
        }
        m_pictureBox->setPicture(picture);
        const int w = picture.width();
        m_finishButton->move(w - 35, m_finishButton->y());
        m_editorButton->move(w - 75, m_editorButton->y());
        m_soundButton->move(w - 55, m_soundButton->y());
        // A maximized window keeps filling the screen; the picture's size is what it
        // returns to when it is restored.
        if (!(windowState() & Qt::WindowMaximized)) resize(w, picture.height());
        m_state.currentPage = std::int32_t(m_frames.asInteger(frame::Number));
    }
    if (lessonEnds) return;

    // Second picture; the glide timer moves it from wherever it stands.
    QImage secondPicture;
    if (!isMarker(m_frames.value(QString::fromLatin1(frame::SecondPicture)), "w")) {
        const QString file = framePath("jpg", m_frames.asString(frame::SecondPicture));
        try {
            secondPicture = m_pictures->load(file);
        } catch (const plat::Error& e) {
            m_notices.append({frameLabel() + e.message(), true});
        }
    }
    if (!secondPicture.isNull()) {
        m_glidingPicture->setAutoSize(true);
        m_glidingPicture->setPicture(secondPicture);
    } else {
        m_glidingPicture->setAutoSize(false);
        m_glidingPicture->resize(0, 0);
    }

    // Text boxes, web page and input box.
    placeControl(m_frameText, frametable::TextBox);
    placeControl(m_frameNote, frametable::NoteBox);
    placeControl(m_pageView, frametable::PageBox);
    if (!isMarker(m_frames.value(QString::fromLatin1(frame::Page)), "w"))
        m_pageView->navigate(framePath("html", m_frames.asString(frame::Page)));
    placeControl(m_answerBox, frametable::AnswerBox);
    m_answerBox->clear();

    // Answer list, filled from the note's lines, with its heading just above it.
    placeControl(m_answerList, frametable::AnswerListBox);
    m_answerListHeading->setGeometry(m_answerList->x(), m_answerList->y() - 20, m_answerList->width(), 19);
    m_answerList->clear();
    m_answerList->addItems(plat::splitLines(m_frameNote->toPlainText()));
    m_answerList->setCurrentRow(-1);
    const bool hasList = m_answerList->width() != 0;
    m_answerListHeading->setVisible(hasList);
    m_frameNote->setVisible(!hasList);

    // Music and sound.
    startSound(m_musicPlayer, frame::Music, "mid");
    startSound(m_soundPlayer, frame::Sound, "wav");

    // Status line: page and counts, except in a borderless window.
    if (!fieldEquals(&m_frames, frame::WindowMode, 1)) {
        m_statusLine->setText(QStringLiteral("Страница N %1   Верно-%2  неверно-%3")
                                  .arg(m_frames.asInteger(frame::Number))
                                  .arg(m_state.rightCount)
                                  .arg(m_state.wrongCount));
        m_statusLine->adjustSize();
        m_statusLine->show();
    } else {
        m_statusLine->hide();
    }

    // A program the frame starts beside the lesson.
    startOutsideProgram();

    // Pending edits of the texts are stored; the keys go into the input box when the
    // frame asks for a typed answer, and nowhere otherwise, so a stray key answers nothing.
    m_frames.refresh();
    if (!m_answerBox->size().isEmpty())
        m_answerBox->setFocus();
    else
        m_focusKeeper->setFocus();
}

void LessonWindow::applyWindowMode(int mode)
{
    const bool frameless = mode != 2;
    if (bool(windowFlags() & Qt::FramelessWindowHint) != frameless) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, frameless); // hides the window
        if (wasVisible) show();
    }
    if (mode == 0) {
        // Without a window manager nobody maximizes the window: it is given the screen
        // first (a new geometry would end the maximized state).
        if (const QScreen* s = screen()) setGeometry(QRect(QPoint(0, 0), s->availableGeometry().size()));
        setWindowState(Qt::WindowMaximized);
        move(0, 0);
    } else {
        setWindowState(Qt::WindowNoState);
        move(100, 100);
        // A window restored from full screen goes back to whatever size it had before;
        // it takes the size of the picture it shows, as every windowed frame does, also
        // when this frame keeps the picture ("w").
        resize(m_pictureBox->size());
    }
}

void LessonWindow::placeControl(QWidget* control, const frametable::Geometry& box)
{
    // Each value takes effect as it is read, so a blank height still leaves the box moved.
    control->move(int(m_frames.asInteger(box.x)), control->y());
    control->move(control->x(), int(m_frames.asInteger(box.y)));
    control->resize(int(m_frames.asInteger(box.width)), control->height());
    control->resize(control->width(), int(m_frames.asInteger(box.height)));
    // A box the frame does not use has no size; Tab passes it by.
    control->setFocusPolicy(control->size().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

void LessonWindow::startSound(plat::MediaPlayer* player, const char* field, const char* folder)
{
    const QVariant value = m_frames.value(QString::fromLatin1(field));
    if (isMarker(value, "o")) {
        player->close();
        return;
    }
    if (isMarker(value, "w") || !m_state.soundOn) return;
    const QString path = framePath(folder, m_frames.asString(field));
    player->close();
    player->setFileName(path);
    player->open();
    player->play();
}

void LessonWindow::startOutsideProgram()
{
    if (isMarker(m_frames.value(QString::fromLatin1(frame::Program)), "w")) return;
    if (m_frames.isNull(frame::ProgramKind)) return;
    const qint64 kind = m_frames.asInteger(frame::ProgramKind) % 10;
    if (kind != 1 && kind != 2) return;
    // The command line is split by the usual quoting rules and started without a shell,
    // so nothing in a stored command can reach a shell interpreter.
    QStringList parts = plat::splitCommandLine(m_frames.asString(frame::Program));
    if (parts.isEmpty()) return;
    QString program = parts.takeFirst();
    if (kind == 1) program = framePath("exe", program);
    plat::startProcess(program, parts, m_courseFolder); // a failure is not reported
}

void LessonWindow::onGlideTick()
{
    // Without an open table there is no target to glide to.
    if (!m_frames.isOpen() || m_frames.isEmpty() || m_frames.recNo() < 0) return;
    try {
        QPoint pos = m_glidingPicture->pos();
        if (numberBelowField(pos.x(), &m_frames, frametable::SecondPictureBox.x))
            pos.rx() += 5;
        else if (numberAboveField(pos.x(), &m_frames, frametable::SecondPictureBox.x))
            pos.rx() -= 5;
        if (numberBelowField(pos.y(), &m_frames, frametable::SecondPictureBox.y))
            pos.ry() += 5;
        else if (numberAboveField(pos.y(), &m_frames, frametable::SecondPictureBox.y))
            pos.ry() -= 5;
        m_glidingPicture->move(pos);
        m_tickErrorShown = false;
    } catch (const plat::Error& e) {
        // Ten ticks a second go on while the box is up: one box per fault, not a flood.
        if (m_tickErrorShown) return;
        m_tickErrorShown = true;
        plat::reportError(frameLabel() + e.message());
    }
}

void LessonWindow::showAnswerMessage(const QString& text)
{
    m_answerMessage->setText(text);
    m_answerMessage->adjustSize();
    m_answerMessage->show();
    // Starting a running timer changes nothing: the five seconds run from the first start.
    if (!m_messageTimer->isActive()) m_messageTimer->start();
}

void LessonWindow::answerWithClick(Qt::MouseButton, int x, int y)
{
    const bool right = numberAboveField(x, &m_frames, frametable::AnswerArea.left) &&
                       numberBelowField(x, &m_frames, frametable::AnswerArea.right) &&
                       numberAboveField(y, &m_frames, frametable::AnswerArea.top) &&
                       numberBelowField(y, &m_frames, frametable::AnswerArea.bottom);
    logAnswer(QStringLiteral("щелчок %1, %2").arg(x).arg(y), right);
    if (right) {
        jumpTo(lessonmap::RightJump);
        if (fieldEquals(&m_frames, frame::Scored, 1)) m_state.rightCount++;
        showAnswerMessage(QStringLiteral("Верно"));
    } else {
        jumpTo(lessonmap::WrongJump);
        if (fieldEquals(&m_frames, frame::Scored, 1)) {
            m_state.wrongCount++;
            m_state.wrongStreak++;
            showAnswerMessage(QStringLiteral("Не верно"));
        }
    }
    presentCurrentFrame();
}

void LessonWindow::checkChosenAnswer()
{
    const QListWidgetItem* item = m_answerList->currentItem();
    if (!item) return;
    const QString answer = comparableAnswer(item->text());
    const QString expected = comparableAnswer(m_frames.asString(frame::RightAnswer));
    logAnswer(item->text(), answer == expected);
    if (answer == expected) {
        showAnswerMessage(QStringLiteral(" Верно "));
        jumpTo(lessonmap::RightJump);
        m_state.rightCount++;
    } else {
        m_state.wrongCount++;
        m_state.wrongStreak++;
        showAnswerMessage(QStringLiteral(" Не верно "));
    }
    presentCurrentFrame();
}

void LessonWindow::onAnswerBoxKey(char16_t key)
{
    if (key == 13) checkTypedAnswer();
}

void LessonWindow::checkTypedAnswer()
{
    const QString typed = comparableAnswer(m_answerBox->text());
    const QString expected = comparableAnswer(m_frames.asString(frame::RightAnswer));
    QString message;
    const bool right = !typed.isEmpty() && typed.contains(expected);
    logAnswer(m_answerBox->text(), right);
    if (right) {
        jumpTo(lessonmap::RightJump);
        m_state.rightCount++;
        message = QStringLiteral("Верно");
    } else {
        m_state.wrongCount++;
        m_state.wrongStreak++;
        message = QStringLiteral("Не верно");
    }
    showAnswerMessage(message);
    presentCurrentFrame();
}

void LessonWindow::openHelp()
{
    logAnswer(QStringLiteral("помощь"), false);
    if (fieldEquals(&m_frames, frame::Scored, 1)) m_state.wrongCount++;
    jumpTo(lessonmap::WrongJump);
    m_state.wrongStreak = 0;
    presentCurrentFrame();
}

void LessonWindow::logAnswer(const QString& answer, bool right)
{
    // Only a student who signed in has a row for the path to belong to.
    if (!m_state.signedIn || m_state.signedInRow < 0 || !m_register.isOpen() || !m_register.connection())
        return;
    plat::Connection& store = *m_register.connection();
    QVariant frameNumber;
    try {
        frameNumber = m_frames.value(QString::fromLatin1(frame::Number));
    } catch (const plat::Error&) {
    }
    // Local time with its offset: what the teacher's clock said, and still one moment when
    // the register's PCs or the clocks' seasons differ.
    const QDateTime now = QDateTime::currentDateTime();
    const QString at = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    if (registerstore::logAnswer(store, m_state.signedInRow, frameNumber, answer, right, at)) return;
    if (m_pathLogRefusalSaid) return;
    m_pathLogRefusalSaid = true;
    // Said where the answer's «Верно» appears, not in a box: a box would take the keys the
    // student types next, and there is nothing to decide. The teacher finds the whole of
    // it in the program's output as well.
    m_pathLogRefusal =
        frameLabel() +
        QStringLiteral("ответ не записан в путь учащегося\n(журнал %1, таблица reg_path):\n%2\n"
                       "Урок продолжается, результаты сохранятся как обычно.")
            .arg(store.location(), store.reason());
    qWarning().noquote() << m_pathLogRefusal;
}

void LessonWindow::hideAnswerMessage()
{
    m_answerMessage->hide();
    m_messageTimer->stop();
}

void LessonWindow::toggleNote()
{
    m_frameNote->setVisible(m_frameNote->isHidden());
}

void LessonWindow::toggleSound()
{
    m_state.soundOn = !m_state.soundOn;
    if (!m_state.soundOn) {
        m_musicPlayer->close();
        m_soundPlayer->close();
    }
}

void LessonWindow::showPointerPosition(int x, int y)
{
    // The teacher reads picture coordinates off the message label to write answer rectangles.
    if (m_state.teacherMode) {
        m_answerMessage->setText(QStringLiteral(" %1x%2 ").arg(x).arg(y));
        m_answerMessage->adjustSize();
    }
}

void LessonWindow::finishLesson()
{
    Q_EMIT lessonFinished();
    hide();
}

void LessonWindow::openEditor()
{
    Q_EMIT editorRequested();
}

bool LessonWindow::onCloseRequested()
{
    // Closing ends the run without results; a table that fails to close must not keep
    // the program alive.
    plat::guarded([this] { m_frames.close(); });
    plat::guarded([this] { m_register.close(); });
    plat::endProgram();
    return true;
}

void LessonWindow::checkChosenAnswerLater()
{
    QMetaObject::invokeMethod(
        this, [this] { plat::guarded([this] { checkChosenAnswer(); }); }, Qt::QueuedConnection);
}

bool LessonWindow::event(QEvent* event)
{
    if (event->type() == PrefetchEvent) {
        m_prefetchScheduled = false;
        prefetchNextPictures();
        return true;
    }
    return plat::Form::event(event);
}

bool LessonWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_answerList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (m_answerList->currentItem()) checkChosenAnswerLater();
            return true;
        }
    }
    if (watched == m_answerBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            plat::guarded([this] { checkTypedAnswer(); });
            return true;
        }
        if (!key->text().isEmpty()) plat::guarded([&] { onAnswerBoxKey(key->text().at(0).unicode()); });
    }
    return plat::Form::eventFilter(watched, event);
}

void LessonWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    plat::guarded([&] { showPointerPosition(pos.x(), pos.y()); });
    plat::Form::mouseMoveEvent(event);
}
