#include "helpwindow.h"

#include "program.h"
#include "questionfile.h"

#include "app/guard.h"
#include "text/encoding.h"
#include "text/rtf.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

TSpravka* Spravka = nullptr;

TSpravka::TSpravka(QWidget* parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("Spravka"));
    setWindowTitle(QStringLiteral("Справка"));
    // A fixed frame with only a close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(384, 414);
    if (QScreen* s = screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }

    // The strip above the text holds a heading.
    Heading = new QLabel(QStringLiteral("Как работать с учебником"), this);
    Heading->setObjectName(QStringLiteral("Heading"));
    QFont headingFont = font();
    headingFont.setPixelSize(18);
    headingFont.setBold(true);
    Heading->setFont(headingFont);
    Heading->setGeometry(40, 20, width() - 56, 40);

    // The text starts 40 pixels from the left and 72 from the top. It stays inside the
    // window and scrolls, so a help text of any length can be read to its end.
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("Текст справки"));
    QFont textFont = font();
    textFont.setPixelSize(13);
    RichEdit1->setFont(textFont);
    RichEdit1->setGeometry(40, 72, width() - 40 - 12, height() - 72 - 12);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, plat::guard([this] { Timer1Timer(); }));
}

void TSpravka::FormCreate()
{
    const QString name = QStringLiteral("Справка.txt");
    // One read into lines and back: the text is shown with the line breaks it was written
    // with, whichever of CR LF, LF or CR they were. An RTF help text shows formatted.
    const QStringList lines = questions::readTextLines(name, questions::FileKind::Help);
    const QString text = lines.join(u'\n');
    if (plat::rtf::isRtf(text))
        plat::rtf::read(text, RichEdit1->document());
    else
        RichEdit1->setPlainText(text);
}

void TSpravka::showEvent(QShowEvent* event)
{
    plat::Form::showEvent(event);
    if (!event->spontaneous()) plat::guarded([this] { FormShow(); });
}

void TSpravka::FormShow()
{
    if (!Timer1->isActive()) Timer1->start();
}

void TSpravka::Timer1Timer()
{
    // Under a modal message (the exit question, a grade) the help window must not take the
    // focus from the box the student has to answer.
    if (QApplication::activeModalWidget() || !isVisible()) return;
    if (!isActiveWindow()) {
        raise();
        activateWindow();
        if (!focusWidget()) RichEdit1->setFocus(Qt::ActiveWindowFocusReason);
    }
}

bool TSpravka::FormClose()
{
    Timer1->stop();
    program::handBackFocus(this);
    return true;
}

void TSpravka::FormActivate()
{
    program::noteActivated(this);
}
