#include "helpwindow.h"

#include "coursefiles.h"
#include "focushistory.h"
#include "questionfile.h"

#include "app/error.h"
#include "app/guard.h"
#include "text/encoding.h"
#include "text/rtf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <limits>

namespace {

// What the student must be able to reach in the program's other windows, in screen
// coordinates.
QList<QRect> controlsOfOtherWindows(const QWidget* self)
{
    QList<QRect> rects;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == self || !top->isVisible() || top->isMinimized()) continue;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)))
                continue;
            rects << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        }
    }
    return rects;
}

qint64 coveredArea(const QRect& window, const QList<QRect>& controls)
{
    qint64 area = 0;
    for (const QRect& c : controls) {
        const QRect common = window.intersected(c);
        if (!common.isEmpty()) area += qint64(common.width()) * common.height();
    }
    return area;
}

// Room left between the window and the edge of the work area.
constexpr int EdgeGap = 8;
// The step of the search for a free spot when every corner covers something.
constexpr int SearchStep = 16;

} // namespace

HelpWindow::HelpWindow(FocusHistory& focusHistory, QWidget* parent)
    : plat::Form(parent), m_focusHistory(focusHistory)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Справка"));
    // A fixed frame with only a close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Placed each time it is shown (clearPosition).
    setFixedSize(384, 414);

    // The strip above the text holds a heading.
    m_heading = new QLabel(QStringLiteral("Как работать с учебником"), this);
    m_heading->setObjectName(QStringLiteral("heading"));
    QFont headingFont = font();
    headingFont.setPixelSize(18);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setGeometry(40, 20, width() - 56, 40);

    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setAutoDefault(true); // Enter on the focused button closes too
    m_closeButton->setGeometry(width() - 12 - 120, height() - 12 - 36, 120, 36);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // The text starts 40 pixels from the left and 72 from the top. It stays inside the
    // window above the close button and scrolls, so a help text of any length can be
    // read to its end.
    m_textView = new QTextEdit(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setAccessibleName(QStringLiteral("Текст справки"));
    m_textView->setReadOnly(true);
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont textFont = font();
    textFont.setPixelSize(13);
    m_textView->setFont(textFont);
    m_textView->setGeometry(40, 72, width() - 40 - 12, m_closeButton->y() - 8 - 72);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabOrder(m_textView, m_closeButton);

    m_focusTimer = new QTimer(this);
    m_focusTimer->setObjectName(QStringLiteral("focusTimer"));
    m_focusTimer->setInterval(100);
    connect(m_focusTimer, &QTimer::timeout, this, plat::guard([this] { onFocusTick(); }));
}

void HelpWindow::loadHelpText()
{
    const QString name = coursefiles::Help;
    try {
        // One read into lines and back: the text is shown with the line breaks it was
        // written with, whichever of CR LF, LF or CR they were. An RTF help text shows
        // formatted.
        const QStringList lines = questions::readTextLines(name, questions::FileKind::Help);
        const QString text = lines.join(u'\n');
        if (text.trimmed().isEmpty())
            throw plat::Error(QStringLiteral("Файл справки пуст: %1")
                                  .arg(QDir::toNativeSeparators(questions::fullPath(name))));
        if (plat::rtf::isRtf(text))
            plat::rtf::read(text, m_textView->document());
        else
            m_textView->setPlainText(text);
    } catch (const plat::Error& e) {
        // The student who presses F1 learns why there is no help, instead of an empty page.
        m_textView->setPlainText(
            QStringLiteral("Справка недоступна.\n\n%1\n\nСообщите об этом учителю.").arg(e.message()));
        throw;
    }
}

void HelpWindow::showEvent(QShowEvent* event)
{
    plat::Form::showEvent(event);
    if (!event->spontaneous()) plat::guarded([this] { placeAndKeepFocus(); });
}

QPoint HelpWindow::clearPosition() const
{
    const QScreen* s = screen();
    if (!s) return pos();
    const QRect area = s->availableGeometry().adjusted(EdgeGap, EdgeGap, -EdgeGap, -EdgeGap);
    const QSize size = frameGeometry().size();
    const QList<QRect> controls = controlsOfOtherWindows(this);
    const int left = area.left();
    const int top = area.top();
    const int right = qMax(left, area.right() + 1 - size.width());
    const int bottom = qMax(top, area.bottom() + 1 - size.height());

    QList<QPoint> candidates{{right, top}, {left, top}, {right, bottom}, {left, bottom}};
    for (int y = top; y <= bottom; y += SearchStep) {
        for (int x = right; x >= left; x -= SearchStep)
            candidates << QPoint(x, y);
    }
    QPoint best = candidates.first();
    qint64 least = std::numeric_limits<qint64>::max();
    for (const QPoint& candidate : candidates) {
        const qint64 covered = coveredArea(QRect(candidate, size), controls);
        if (covered == 0) return candidate;
        if (covered < least) {
            least = covered;
            best = candidate;
        }
    }
    return best;
}

void HelpWindow::placeAndKeepFocus()
{
    move(clearPosition());
    if (!m_focusTimer->isActive()) m_focusTimer->start();
}

void HelpWindow::onFocusTick()
{
    if (!isVisible()) return;
    // Buttons come and go under the window ("Начать" gives way to the answer row, a test
    // window opens): it steps aside whenever it covers one.
    if (coveredArea(frameGeometry(), controlsOfOtherWindows(this)) > 0) {
        const QPoint clear = clearPosition();
        if (clear != pos()) move(clear);
    }
    // Under a modal message (the exit question, a grade) the help window must not take the
    // focus from the box the student has to answer.
    if (QApplication::activeModalWidget()) return;
    if (!isActiveWindow()) {
        raise();
        activateWindow();
        if (!focusWidget()) m_textView->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool HelpWindow::onCloseRequested()
{
    m_focusTimer->stop();
    m_focusHistory.handBackFocus(this);
    return true;
}

void HelpWindow::onActivated()
{
    m_focusHistory.noteActivated(this);
}
