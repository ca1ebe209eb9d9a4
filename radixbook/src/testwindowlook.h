#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

namespace plat {
class PictureBox;
}

// The parts both test windows are built from, so the two tests look alike.
namespace testlook {

// No border, no caption bar, covering the whole screen, in the given colour.
void prepareTestWindow(QWidget* window, const QColor& background);

QPushButton* startButton(QWidget* window); // "Начать", large and bold
QPushButton* nextButton(QWidget* window);  // "Далее", bold; Enter on it when focused presses it
// Radio buttons with large captions get a circle to match, easy to hit.
void enlargeIndicator(QWidget* button, int pixels);
QLabel* boldLabel(const QString& text, int pixelSize, QWidget* window);
// The question display: lines as they stand, read-only for the student.
QTextEdit* questionDisplay(int pixelSize, QWidget* window);
plat::PictureBox* decoration(const QImage& picture, QWidget* window);

// Rows: 0 the heading, 1 the display with the picture to its right (and the start button
// centred over both), 2 and 3 free for the window's own answer controls.
QGridLayout* testGrid(QWidget* window, QLabel* heading, QTextEdit* display, plat::PictureBox* picture,
                      QPushButton* start);

} // namespace testlook
