#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

namespace plat {

// A picture drawn on its window, as the original picture control: it can take the size
// of its picture (autoSize), reports mouse releases, moves and double clicks with
// coordinates relative to the picture.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setPicture(const QImage& image); // resizes to the picture when autoSize is on
    const QImage& picture() const { return m_image; }
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }
    void setStretch(bool on); // draw the picture scaled to the control's size

Q_SIGNALS:
    void mouseReleased(QPoint pos, Qt::MouseButton button);
    void mouseMoved(QPoint pos);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QImage m_image;
    bool m_autoSize = false;
    bool m_stretch = false;
};

// A label that reports clicks and mouse moves, as the original label control did.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();
    void mouseMoved(QPoint pos);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

} // namespace plat
