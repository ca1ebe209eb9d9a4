/*
 * Draws a picture and turns mouse events into signals. The setters of PictureBox store state that
 * paintEvent() reads at the next repaint.
 */
#include "app/widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace plat {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held.
    setMouseTracking(true);
}

void PictureBox::setPicture(const QImage& image)
{
    m_image = image;
    if (m_autoSize)
        resize(m_image.size());
    update();
}

void PictureBox::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        resize(m_image.size());
}

void PictureBox::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    if (m_stretch)
        p.drawImage(rect(), m_image);
    else
        p.drawImage(QPoint(0, 0), m_image);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    Q_EMIT mouseReleased(e->position().toPoint(), e->button());
}

void PictureBox::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMoved(e->position().toPoint());
    QWidget::mouseMoveEvent(e);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends a release both before and after this event, so a double click also emits
    // mouseReleased twice.
    Q_EMIT doubleClicked();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // After a press here Qt delivers the release even when the pointer has left the label; that
    // does not count as a click.
    if (rect().contains(e->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(e);
}

void ClickLabel::mouseMoveEvent(QMouseEvent* e)
{
    Q_EMIT mouseMoved(e->position().toPoint());
    QLabel::mouseMoveEvent(e);
}

} // namespace plat
