#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The pictures of the demo book, drawn here: nothing in the book comes from elsewhere.
namespace demo {

// The start page's cover: a dial above the book's title.
QImage coverPicture();
// A chapter's illustration: a bar chart of quality indicators, different per chapter.
QImage chartPicture(int chapter, const QString& caption);
// A diagram: the caption in a box on top, the parts in boxes below, joined by arrows.
QImage diagramPicture(const QString& caption, const QStringList& parts);
// A review page's picture: a question mark on a card with the chapter's number.
QImage questionPicture(int chapter);
// "run.bmp": a runner in motion, 529 by 337.
QImage runPicture();
// One frame of the video: a dial sweeping and bars rising, at `second` into it.
QImage videoFrame(QSize size, double second, double length);

} // namespace demo
