/*
 * Makes the widgets of a test window and lays them out. Each maker gives its widget the window as
 * parent, so the window owns and deletes it, and fonts start from the window's own, with only size
 * and weight changed. testGrid comes last, because it arranges widgets that must already exist.
 */
#include "testwindowlook.h"

#include "app/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace testlook {

void prepareTestWindow(QWidget* window, const QColor& background)
{
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The full screen geometry, not the available one, so the window also covers the area of the
    // task bar. Without a screen the window keeps the size it has.
    if (QScreen* s = window->screen()) window->setGeometry(s->geometry());
}

QPushButton* startButton(QWidget* window)
{
    auto* button = new QPushButton(QStringLiteral("Начать"), window);
    button->setObjectName(QStringLiteral("startButton"));
    QFont f = window->font();
    f.setPixelSize(40);
    f.setBold(true);
    button->setFont(f);
    button->setMinimumSize(280, 90);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* nextButton(QWidget* window)
{
    auto* button = new QPushButton(QStringLiteral("Далее"), window);
    button->setObjectName(QStringLiteral("nextButton"));
    QFont f = window->font();
    f.setPixelSize(22);
    f.setBold(true);
    button->setFont(f);
    button->setMinimumSize(160, 50);
    button->setCursor(Qt::PointingHandCursor);
    // Enter on the focused button presses it. The windows are no dialogs, so this never
    // makes it a default button: Enter elsewhere, in the answer field say, is left alone.
    button->setAutoDefault(true);
    return button;
}

void enlargeIndicator(QWidget* button, int pixels)
{
    // Both places marked %1 take the same number, so 22 gives a circle 22 pixels wide and high.
    // This replaces any style sheet the button had before.
    button->setStyleSheet(
        QStringLiteral("QRadioButton::indicator { width: %1px; height: %1px; }").arg(pixels));
}

QLabel* boldLabel(const QString& text, int pixelSize, QWidget* window)
{
    auto* label = new QLabel(text, window);
    QFont f = window->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    return label;
}

QTextEdit* questionDisplay(int pixelSize, QWidget* window)
{
    auto* display = new QTextEdit(window);
    display->setObjectName(QStringLiteral("questionDisplay"));
    display->setAccessibleName(QStringLiteral("Вопрос"));
    display->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself and would drop selection by
    // keyboard.
    display->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    display->setAcceptRichText(false);
    QFont f = window->font();
    f.setPixelSize(pixelSize);
    display->setFont(f);
    return display;
}

plat::PictureBox* decoration(const QImage& picture, QWidget* window)
{
    auto* box = new plat::PictureBox(window);
    box->setObjectName(QStringLiteral("picture"));
    box->setAccessibleName(QStringLiteral("Рисунок"));
    box->setAutoSize(true);
    box->setPicture(picture);
    box->setFixedSize(picture.size());
    return box;
}

QGridLayout* testGrid(QWidget* window, QLabel* heading, QTextEdit* display, plat::PictureBox* picture,
                      QPushButton* start)
{
    // Passing the window installs the grid as its layout. A widget holds only one layout, so call
    // this once for each window.
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(48, 32, 48, 40);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(20);
    heading->setContentsMargins(0, 0, 0, 8);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(display, 1, 0);
    grid->addWidget(picture, 1, 1, Qt::AlignTop);
    // Shares row 1 with the display and the picture, so the grid does not keep them apart.
    // TestWindow creates the button before those two, which puts it below them in stacking order:
    // a visible display would cover it.
    grid->addWidget(start, 1, 0, 1, 2, Qt::AlignCenter);
    // Row 1 and column 0 take the spare space, so a larger screen enlarges the question display
    // and not the heading or the picture.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    return grid;
}

} // namespace testlook
