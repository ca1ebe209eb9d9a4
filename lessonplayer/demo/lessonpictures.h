#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

namespace demo {

// How a node stands out on a picture: an ordinary node, the one the text talks about,
// a node being added, a node being removed, a node only hinted at.
enum class NodeLook { Plain, Focus, Added, Removed, Faded };

// What the next cell of a node shows: the dot an arrow leaves from, the word nil, a
// crossed cell (nil without giving the word away), or nothing yet.
enum class NextCell { Link, Nil, Crossed, Empty };

// Where a drawn node lies: the whole box and its two cells.
struct NodeBox
{
    QRectF box;
    QRectF data;
    QRectF next;

    QPointF dot() const { return next.center(); }
    QPointF leftMiddle() const { return {box.left(), box.center().y()}; }
    QPointF topMiddle() const { return {box.center().x(), box.top()}; }
    QPointF bottomMiddle() const { return {box.center().x(), box.bottom()}; }
};

// One main picture of the lesson: the common background and title, and the pieces the
// list diagrams are made of. Every main picture has the same size, because the lesson
// window takes the size of its picture and the text boxes are placed over it.
class Slide
{
public:
    static constexpr int Width = 1000;
    static constexpr int Height = 640;

    explicit Slide(const QString& title);
    ~Slide();
    Slide(const Slide&) = delete;
    Slide& operator=(const Slide&) = delete;

    NodeBox node(QPointF topLeft, const QString& data, NodeLook look = NodeLook::Plain,
                 NextCell next = NextCell::Link, double scale = 1.0);
    // Nodes in a row, each linked to the next; the last one's next cell shows `last`.
    QList<NodeBox> chain(QPointF topLeft, const QStringList& values, double gap,
                         NextCell last = NextCell::Nil, double scale = 1.0,
                         const QList<NodeLook>& looks = {});
    // The arrow from a node's next cell to the left edge of another node.
    void link(const NodeBox& from, const NodeBox& to, bool dashed = false);

    // A pointer variable (head, p, q): a small box under its name, with a dot in it or
    // the word written in `content` (for example nil). Returns the box.
    QRectF pointer(QPointF topLeft, const QString& name, const QString& content = {});

    void arrow(QPointF from, QPointF to, const QColor& color, bool dashed = false);
    void curvedArrow(QPointF from, QPointF control1, QPointF control2, QPointF to, const QColor& color,
                     bool dashed = false);
    // A thick rounded frame that picks out a part of the diagram.
    void ring(const QRectF& rect, const QColor& color);
    // A circled step number beside an arrow.
    void step(QPointF centre, int number, const QColor& color);
    void text(const QRectF& rect, const QString& text, int pixelSize, const QColor& color, bool bold = false,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    // A dark panel with Pascal code at the top of `area`, as tall as its lines need; the
    // line numbered `highlight` (from 0) is marked.
    void code(const QRectF& area, const QStringList& lines, int highlight = -1);
    // A small card: a bold term over a line that explains it.
    void card(const QRectF& rect, const QString& term, const QString& meaning);
    // A rounded label that tells the student what to do (continue, answer).
    void hint(const QRectF& rect, const QString& text, const QColor& fill);

    // Ends the drawing and gives the finished picture.
    QImage finish();

    static QColor paper();
    static QColor ink();
    static QColor accent();
    static QColor good();
    static QColor bad();

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};

// The second picture that glides over the main one: a pointer badge "p" with a small
// arrow under it, on the main pictures' background so it shows no edge.
QImage pointerIcon(int size = 64);

} // namespace demo
